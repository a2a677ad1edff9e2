#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "core/ecs/EntityIdSet.h"

// Consecutive ids (as entities get them), the id 0, ids that share their first slot, ids near the top
// of the range, repeats, and far more ids than the set was sized for, so that it grows several times.
TEST(EntityIdSet, HoldsExactlyTheIdsInsertedThroughGrowth)
{
    std::vector<uint64_t> vIds{0, 1, 2, 3, UINT64_MAX, UINT64_MAX - 1, 1ull << 62, 1ull << 32, 3, 0};
    for (uint64_t uiId = 100; uiId < 1100; ++uiId)
        vIds.push_back(uiId);
    for (uint64_t uiId = 1; uiId < 200; ++uiId)
        vIds.push_back(uiId << 40);

    EntityIdSet ids(4);
    std::set<uint64_t> expected;
    for (const uint64_t uiId : vIds)
    {
        ids.Insert(uiId);
        expected.insert(uiId);
        ASSERT_TRUE(ids.Contains(uiId)) << uiId;
    }
    for (const uint64_t uiId : expected)
        EXPECT_TRUE(ids.Contains(uiId)) << uiId;
    for (const uint64_t uiAbsent : std::vector<uint64_t>{4, 99, 1100, UINT64_MAX - 2, (1ull << 62) + 1, 200ull << 40})
        EXPECT_FALSE(ids.Contains(uiAbsent)) << uiAbsent;

    EntityIdSet empty(0);
    EXPECT_FALSE(empty.Contains(0));
    EXPECT_FALSE(empty.Contains(1));
}
