/*
 * Checks how log entries reach the store and its listeners. An entry logged on the thread that
 * made the logger is stored and announced at once, while one from another thread waits in a queue
 * until DispatchQueuedEntries runs. Listeners push into locals, so the tests can compare the order
 * of announcements and the thread they came on.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Logger.h"

TEST(Logger, ANewCategoryIsAnnouncedOnceBeforeItsFirstEntry)
{
    Logger logger;
    std::vector<std::string> announcements;
    logger.m_OnCategoryAdded.Subscribe(Delegate<std::string>(
        [&](std::string category) { announcements.push_back("category " + category); }, &announcements));
    logger.m_OnEntryAdded.Subscribe(Delegate<const LogEvent&, uint32_t>(
        [&](const LogEvent& entry, uint32_t index) {
            announcements.push_back("entry " + std::to_string(index) + " " + entry.m_sMessage);
        },
        &announcements));

    // Both entries share a category, so it is announced once, ahead of entry 0, and its index list
    // grows to 0 and 1.
    logger.Log(kLogError, "World", "first");
    logger.Log(7, "World", "second");
    EXPECT_EQ(announcements, (std::vector<std::string>{"category World", "entry 0 first", "entry 1 second"}));
    EXPECT_EQ(logger.GetCategories().at("World"), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(logger.GetEntries()[1]->m_Level, 7) << "levels outside 0 to 3 are stored unchanged";
}

TEST(Logger, EntriesFromWorkersReachTheStoreOnTheMainThread)
{
    Logger logger;
    std::vector<std::thread::id> announcingThreads;
    logger.m_OnEntryAdded.Subscribe(Delegate<const LogEvent&, uint32_t>(
        [&](const LogEvent&, uint32_t) { announcingThreads.push_back(std::this_thread::get_id()); }, &logger));

    std::thread worker([&]() {
        for (int entry = 0; entry < 100; ++entry)
            logger.Log(kLogError, "World", "Couldn't open world with path: x");
    });
    // Joining first means all 100 entries are queued before the store is inspected.
    worker.join();
    EXPECT_TRUE(logger.GetEntries().empty()) << "queued until the main thread takes them";

    logger.DispatchQueuedEntries();
    ASSERT_EQ(logger.GetEntries().size(), 100u);
    for (std::thread::id thread : announcingThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST(LogEvent, LevelNames)
{
    EXPECT_STREQ(GetLogLevelName(0), "MESSAGE");
    EXPECT_STREQ(GetLogLevelName(1), "WARNING");
    EXPECT_STREQ(GetLogLevelName(2), "ERROR");
    EXPECT_STREQ(GetLogLevelName(3), "CRASH");
}
