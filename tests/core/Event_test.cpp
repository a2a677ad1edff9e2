/*
 * Checks the owner-keyed delegate list: how ids derive from addresses, how many delegates one
 * removal takes, and what happens when handlers change the list during a call. Plain local
 * integers act as owners, since only their addresses matter. Handlers record into locals, which
 * the test then compares.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Event.h"

TEST(Delegate, OwnerIdIsFnv1aOfThePointerBytes)
{
    // FNV-1a of eight zero bytes.
    EXPECT_EQ(MakeOwnerId(nullptr), 0xa8c7f832281a39c5ull);
    int a = 0, b = 0;
    EXPECT_EQ(MakeOwnerId(&a), MakeOwnerId(&a));
    EXPECT_NE(MakeOwnerId(&a), MakeOwnerId(&b));
}

TEST(Event, UnsubscribeRemovesOnlyTheEarliestDelegateOfTheOwner)
{
    Event<int> event;
    std::vector<int> calls;
    int owner = 0;
    event.Subscribe(Delegate<int>([&](int) { calls.push_back(1); }, &owner));
    event.Subscribe(Delegate<int>([&](int) { calls.push_back(2); }, &owner));
    event.Unsubscribe(&owner);
    event.Invoke(0);
    EXPECT_EQ(calls, std::vector<int>{2});

    // Nothing is subscribed under this address, so the call must leave the remaining delegate
    // alone.
    int stranger = 0;
    event.Unsubscribe(&stranger);
    EXPECT_EQ(event.GetSubscriberCount(), 1u);
}

TEST(Event, InvokeWalksACopySoHandlersMayChangeTheList)
{
    Event<> event;
    int selfRemovingCalls = 0, lateCalls = 0, laterSiblingCalls = 0;
    int selfOwner = 0, lateOwner = 0, siblingOwner = 0;
    event.Subscribe(Delegate<>(
        [&]() {
            ++selfRemovingCalls;
            event.Unsubscribe(&selfOwner);
            event.Unsubscribe(&siblingOwner);
            event.Subscribe(Delegate<>([&]() { ++lateCalls; }, &lateOwner));
        },
        &selfOwner));
    event.Subscribe(Delegate<>([&]() { ++laterSiblingCalls; }, &siblingOwner));

    event.Invoke();
    // The sibling was unsubscribed during the walk but had not been reached: it still runs once.
    EXPECT_EQ(selfRemovingCalls, 1);
    EXPECT_EQ(laterSiblingCalls, 1);
    EXPECT_EQ(lateCalls, 0);

    // The second walk copies the changed list: the first two delegates are gone, and the one added
    // during the first walk now runs for the first time.
    event.Invoke();
    EXPECT_EQ(selfRemovingCalls, 1);
    EXPECT_EQ(laterSiblingCalls, 1);
    EXPECT_EQ(lateCalls, 1);
}

TEST(Event, InvokeWithoutDelegatesDoesNothing)
{
    Event<int> event;
    event.Invoke(3);
    EXPECT_EQ(event.GetSubscriberCount(), 0u);
}
