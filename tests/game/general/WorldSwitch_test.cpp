/*
 * Checks how the game moves from one world to another: directly, on a worker, by way of a loading
 * screen, or by ending the program. WriteWorld puts small world files into the harness's folder,
 * and each contains an entity whose name identifies it. A test then calls WorldSwitch::LoadWorld
 * and runs frames until the wanted path is on top.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/serialization/JsonSerializer.h"
#include "game/harness/GameHarness.h"
#include "general/WorldSwitch.h"

namespace
{
// Saves an empty world with one named entity under the path.
void WriteWorld(GameHarness& harness, const std::string& sPath, const std::string& sMarker)
{
    std::filesystem::create_directories((harness.GetFolder() / sPath).parent_path());
    World world(&harness.GetApplication());
    harness.Add<Entity>(world, sMarker);
    // The entity waits to be taken in until the world ticks. This world is never run, so the step
    // is done by hand before saving.
    world.PreTick();
    bool bSaved = false;
    harness.GetApplication().GetJsonSerializer().SaveWorld(sPath, &world, [&bSaved](bool bResult) { bSaved = bResult; });
    // In a helper, ASSERT_TRUE only leaves the helper: the failure is recorded, but the calling
    // test carries on.
    ASSERT_TRUE(bSaved) << sPath;
}

// Runs frames until the top world has the path. The read runs on a worker, which a busy machine can
// hold up for far longer than the frames take, so the budget is wall-clock time, not frames.
bool RunUntilTopIs(GameHarness& harness, const std::string& sPath)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (harness.GetTopWorld() && harness.GetTopWorld()->GetPath() == sPath)
            return true;
        harness.RunFrames(1);
        // Yields a little real time between frames, so the loop does not compete with the worker
        // that is reading the file.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

struct LoadCase
{
    const char* m_szLabel;
    bool m_bAsync;
};

TEST(WorldSwitchTest, LoadWorldReplacesTheTopWorldAtOnceOrOnAWorker)
{
    for (const LoadCase& testCase : {LoadCase{"at once", false}, LoadCase{"on a worker", true}})
    {
        SCOPED_TRACE(testCase.m_szLabel);
        GameHarness harness;
        WriteWorld(harness, "Content/Worlds/Level.wld", "Marker");
        World* pLevel = harness.StartLevel({});
        WorldSwitch::LoadWorld(pLevel, "Content/Worlds/Level.wld", testCase.m_bAsync, false);
        ASSERT_TRUE(RunUntilTopIs(harness, "Content/Worlds/Level.wld"));
        // A single world means that the level was replaced and not merely covered by the new one.
        EXPECT_EQ(harness.GetApplication().GetWorldManager().GetWorlds().size(), 1u);
        EXPECT_FALSE(harness.GetApplication().IsQuitRequested());
    }
}

TEST(WorldSwitchTest, BehindTheLoadingScreenTheTargetFollowsOnAWorkerAtFullView)
{
    GameHarness harness;
    WriteWorld(harness, WorldSwitch::kLoadingScreenPath, "Loading");
    WriteWorld(harness, "Content/Worlds/Level.wld", "Marker");
    World* pLevel = harness.StartLevel({});
    // The count before the switch is the baseline. Finding the same count at the end shows that
    // nothing is left listening for later worlds.
    const size_t uiSubscribers = harness.GetApplication().GetWorldManager().OnWorldAdded.GetSubscriberCount();
    WorldSwitch::LoadWorld(pLevel, "Content/Worlds/Level.wld", false, true);
    harness.RunFrames(1);
    ASSERT_NE(harness.GetTopWorld(), nullptr);
    EXPECT_EQ(harness.GetTopWorld()->GetPath(), WorldSwitch::kLoadingScreenPath);
    // The loading screen is fully visible after a single frame, unlike a played level, which fades
    // in from black.
    EXPECT_EQ(harness.GetFade(), 1.0f);
    ASSERT_TRUE(RunUntilTopIs(harness, "Content/Worlds/Level.wld"));
    // The marker shows that the world's contents were loaded, not just its path set.
    EXPECT_NE(harness.GetTopWorld()->FindEntity("Marker"), nullptr);
    EXPECT_EQ(harness.GetApplication().GetWorldManager().OnWorldAdded.GetSubscriberCount(), uiSubscribers)
        << "the deferred open removed itself";
}

TEST(WorldSwitchTest, AnEmptyPathEndsTheProgram)
{
    GameHarness harness;
    World* pLevel = harness.StartLevel({});
    WorldSwitch::LoadWorld(pLevel, "", false, false);
    EXPECT_TRUE(harness.GetApplication().IsQuitRequested());
}
} // namespace
