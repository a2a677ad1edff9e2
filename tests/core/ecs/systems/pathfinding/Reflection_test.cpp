/*
 * Checks the runtime type information that level files depend on. The first test looks types up by
 * name and compares their property lists and one enumeration with fixed lists, so a renamed,
 * added, removed or reordered property fails it. The second writes a property through reflection
 * on a live obstacle and reads the effect back through the ordinary getter.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <rttr/type>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/pathfinding/navigation/PathfindingObstacle.h"

namespace
{
// Level files name these types and properties; the misspelt labels are the ones files hold.
TEST(PathfindingReflection, TypesRegisterTheirPropertiesInOrderUnderTheNamesFilesUse)
{
    struct Expected
    {
        const char* szType;
        std::vector<std::string> vProperties;
    };
    // The lists are compared as whole vectors, so the order counts as much as the spelling.
    // Correcting a label here without the registration, or the reverse, breaks the match.
    const Expected types[] = {
        {"PathfindingChunkGrid",
         {"Center Entity", "Enable Vetical Grid Generation", "Grid Coarseness", "Density Exponent",
          "Max Agents Per Node", "Debug Draw Mode", "Rebuild Interval", "Group To Draw"}},
        {"PathfinderGroup", {"Path Smoothing"}},
        {"PathfinderGroupContinuumCrowds",
         {"Max Step Down Height", "Max Step Up Height", "Distance Importance", "Time Importance",
          "Discomfort Importance", "Separation Strength", "Separation Distance", "Separation Cofficient",
          "Cohesion Strength"}},
        {"Pathfinder",
         {"Pathfinder Group", "Min Velocity", "Max Velocity", "Can Move Diagonal", "Find Path", "Cohesion",
          "Apply Velocity"}},
        {"PathfinderGoal", {"Pathfinder Group", "Project Goal On Grid", "Potential"}},
        {"PathfindingObstacle", {"Box size", "Discomfort", "Is Inmovable"}},
    };
    for (const Expected& expected : types)
    {
        const rttr::type type = rttr::type::get_by_name(expected.szType);
        // An unknown name ends the test here, because an invalid type has no properties worth
        // comparing.
        ASSERT_TRUE(type.is_valid()) << expected.szType;
        std::vector<std::string> vOwn;
        // The declared_only filter leaves inherited properties out, so each list holds just what
        // the type itself registers.
        for (const rttr::property& property : type.get_properties(rttr::filter_item::instance_item |
                                                                   rttr::filter_item::public_access |
                                                                   rttr::filter_item::declared_only))
        {
            vOwn.push_back(property.get_name().to_string());
            // Every listed property must also carry the access modifier 0 in its metadata.
            EXPECT_EQ(property.get_metadata("RttrAccessModifier").to_int(), 0) << property.get_name();
        }
        EXPECT_EQ(vOwn, expected.vProperties) << expected.szType;
    }
    const rttr::enumeration modes = rttr::type::get_by_name("PathfindingGridRenderMode").get_enumeration();
    std::vector<std::string> vNames;
    for (const rttr::string_view& name : modes.get_names())
        vNames.push_back(name.to_string());
    EXPECT_EQ(vNames, (std::vector<std::string>{"None", "Only Center Chunk", "All Chunks"}));
}

TEST(PathfindingReflection, AnInmovableObstacleTakesTheLargestDiscomfortAndGivesItBackAsOne)
{
    Application application;
    World world(&application);
    Entity owner(&world);
    pathfinding::PathfindingObstacle obstacle(&owner);
    const rttr::property inmovable = rttr::type::get(obstacle).get_property("Is Inmovable");
    // A value other than 1 is set first, so the last check can tell a reset to 1 from a return to
    // the earlier value: 4 becomes the largest float, then 1, and the 4 is lost.
    obstacle.SetDiscomfort(4.0f);
    // set_value returns false when the value cannot be applied, which would make the checks after
    // it meaningless.
    ASSERT_TRUE(inmovable.set_value(obstacle, true));
    EXPECT_EQ(obstacle.GetDiscomfort(), std::numeric_limits<float>::max());
    EXPECT_TRUE(inmovable.get_value(obstacle).to_bool());
    ASSERT_TRUE(inmovable.set_value(obstacle, false));
    EXPECT_EQ(obstacle.GetDiscomfort(), 1.0f);
}
} // namespace
