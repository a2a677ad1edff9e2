/*
 * Checks how the world creation settings correct a typed chunk size, and that reflection gives the
 * same result as a direct call. The table test feeds the setter directly, while the second test
 * writes through the rttr properties and then resets the object.
 */
#include <gtest/gtest.h>

#include <vector>

#include <rttr/type>

#include "editor/WorldCreateConfig.h"

namespace
{
TEST(WorldCreateConfig, ChunkSizeIsOneOrAtLeastThreeAndStaysWithinItsBound)
{
    struct Row
    {
        uint32_t uiTyped;
        uint32_t uiStored;
    };
    // Zero is raised to 1, the gap at 2 is closed upwards to 3, and 17 is cut to 16. The largest
    // uint32_t ends at the same kind of bound without wrapping.
    const std::vector<Row> vRows{
        {0, 1}, {1, 1}, {2, 3}, {3, 3}, {5, 5}, {16, 16}, {17, 16}, {0xFFFFFFFFu, WorldCreateConfig::MaxWorldChunkSize},
    };
    for (const Row& row : vRows)
    {
        WorldCreateConfig config;
        config.SetWorldChunkSize(row.uiTyped);
        EXPECT_EQ(config.GetWorldChunkSize(), row.uiStored) << row.uiTyped;
    }
}

TEST(WorldCreateConfig, ReflectedFieldsSetThroughTheSettersAndResetToTheDefaults)
{
    const rttr::type type = rttr::type::get_by_name("WorldCreateConfig");
    ASSERT_TRUE(type.is_valid());
    rttr::variant made = type.create();
    ASSERT_TRUE(made.is_valid());
    WorldCreateConfig config;
    // Writing 2 and reading 3 shows that the property goes through the setter; a direct write to
    // the field would leave 2.
    EXPECT_TRUE(type.get_property("WorldChunkSize").set_value(config, uint32_t{2}));
    EXPECT_TRUE(type.get_property("MaxParticles").set_value(config, uint32_t{7}));
    EXPECT_EQ(config.GetWorldChunkSize(), 3u);
    EXPECT_EQ(config.GetMaxParticles(), 7u);
    for (const char* szName : {"WorldChunkSize", "MaxParticles"})
        EXPECT_EQ(type.get_property(szName).get_metadata("RttrAccessModifier").to_int(), 0) << szName;
    config.Reset();
    EXPECT_EQ(config.GetWorldChunkSize(), 1u);
    EXPECT_EQ(config.GetMaxParticles(), 150000u);
}
} // namespace
