/*
 * Drives the world stack through its queue: replace, push and pop requests pile up until
 * SwapWorlds carries them out. Worlds and manager events write "name.event" strings into the
 * shared Calls() list, and the tests compare that list to pin the exact order of steps. The later
 * tests add file opening, first direct and then through background jobs, whose results reach the
 * manager only when the test thread calls ProcessFinishedJobs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "EcsTestSupport.h"

namespace
{
// A world that records its stack life cycle under its name, and optionally acts in its Initialize.
class StackWorld : public World
{
public:
    StackWorld(Application* pApplication, std::string sName, std::string sPath = "")
        : World(pApplication), m_sName(std::move(sName))
    {
        // The path is what GetLastPath reports and what OpenWorld compares with the world below,
        // so tests about either must pass one.
        m_sPath = std::move(sPath);
    }
    void Initialize() override
    {
        // The base runs first, so the hook below acts in a world that is already set up, while
        // SwapWorlds is still working through its requests.
        World::Initialize();
        Record(m_sName, "Initialize");
        if (m_OnInitialize)
            m_OnInitialize();
    }
    void Unload() override
    {
        // Recorded before the base tears the world down, so the entry marks the start of
        // unloading.
        Record(m_sName, "Unload");
        World::Unload();
    }

    std::string m_sName;
    std::function<void()> m_OnInitialize;
};

// Owns an application and uses its world manager. The worlds are made with plain new and handed
// over with the request; the manager frees them from then on.
class WorldManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives a single test, so entries of an earlier one must go first.
        Calls().clear();
        // The downcasts in both handlers hold because every world that reaches the stack in these
        // tests comes from MakeWorld.
        m_Manager.OnWorldAdded.Subscribe(
            Delegate<World*>([](World* p) { Record(static_cast<StackWorld*>(p)->m_sName, "Added"); }, this));
        m_Manager.OnWorldRemoved.Subscribe(
            Delegate<World*>([](World* p) { Record(static_cast<StackWorld*>(p)->m_sName, "Removed"); }, this));
    }

    StackWorld* MakeWorld(const std::string& sName, const std::string& sPath = "")
    {
        auto* pWorld = new StackWorld(&m_Application, sName, sPath);
        // The name is captured by value, as the handler outlives this call's parameters.
        pWorld->OnPause.Subscribe(Delegate<World*>([sName](World*) { Record(sName, "Pause"); }, this));
        pWorld->OnResume.Subscribe(Delegate<World*>([sName](World*) { Record(sName, "Resume"); }, this));
        return pWorld;
    }

    // As at shutdown: the worlds unload while the job manager still exists.
    void TearDown() override { m_Manager.ClearWorlds(); }

    Application m_Application;
    // Must stay declared after m_Application, because members are initialized in declaration order
    // and this reference is taken from it.
    WorldManager& m_Manager = m_Application.GetWorldManager();
};

TEST_F(WorldManagerTest, RequestsWaitForSwapWorldsAndRunInOrder)
{
    m_Manager.ReplaceWorld(MakeWorld("A", "A.wld"));
    EXPECT_EQ(m_Manager.GetCurrentWorld(), nullptr);
    m_Manager.SwapWorlds();
    m_Manager.PushWorld(MakeWorld("B", "B.wld"));
    m_Manager.SwapWorlds();
    // The last path is that of the world that was on top before the swap: A.wld after B is pushed,
    // B.wld after B is popped.
    EXPECT_EQ(m_Manager.GetLastPath(), "A.wld");
    // The id is read while A is still the previous world, so that the same group can be checked
    // again after the pop.
    const int32_t iGroupA = m_Manager.GetPreviousWorld()->GetJobGroup();
    EXPECT_TRUE(m_Application.GetJobManager().IsJobGroupPaused(iGroupA));
    m_Manager.PopWorld();
    m_Manager.SwapWorlds();
    EXPECT_EQ(m_Manager.GetLastPath(), "B.wld");
    EXPECT_FALSE(m_Application.GetJobManager().IsJobGroupPaused(iGroupA));
    // A is paused before B initializes, and it resumes only after B is unloaded. Coming back to
    // the top fires no second Added.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Initialize", "A.Added", "A.Pause", "B.Initialize", "B.Added",
                                                 "B.Removed", "B.Unload", "A.Resume"}));
}

TEST_F(WorldManagerTest, TwoReplacesInOneFrameBothRun)
{
    m_Manager.ReplaceWorld(MakeWorld("A"));
    m_Manager.ReplaceWorld(MakeWorld("B"));
    m_Manager.SwapWorlds();
    // Requests are not merged: A goes through its whole life within one swap before B initializes.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"A.Initialize", "A.Added", "A.Removed", "A.Unload", "B.Initialize",
                                                 "B.Added"}));
    EXPECT_EQ(m_Manager.GetWorlds().size(), 1u);
}

TEST_F(WorldManagerTest, ARequestQueuedByAWorldsInitializeRunsInTheSameSwap)
{
    StackWorld* pFirst = MakeWorld("A");
    // The request is queued while SwapWorlds is running A's own replace, so the swap has to go on
    // until the queue is empty instead of handling only what was there at its start.
    pFirst->m_OnInitialize = [this]() { m_Manager.ReplaceWorld(MakeWorld("B")); };
    m_Manager.ReplaceWorld(pFirst);
    m_Manager.SwapWorlds();
    EXPECT_FALSE(m_Manager.HasQueuedRequests());
    EXPECT_EQ(static_cast<StackWorld*>(m_Manager.GetCurrentWorld())->m_sName, "B");
}

TEST_F(WorldManagerTest, PopOnAnEmptyStackIsIgnoredAndPoppingTheLastWorldEmptiesIt)
{
    m_Manager.PopWorld();
    // With nothing on the stack the pop is dropped at once, not kept for a later swap, where it
    // could remove a world pushed in between.
    EXPECT_FALSE(m_Manager.HasQueuedRequests());
    m_Manager.ReplaceWorld(MakeWorld("A"));
    m_Manager.SwapWorlds();
    m_Manager.PopWorld();
    m_Manager.SwapWorlds();
    EXPECT_EQ(m_Manager.GetCurrentWorld(), nullptr);
}

TEST_F(WorldManagerTest, ClearWorldsRemovesTopFirstAndResumesNone)
{
    for (const char* szName : {"A", "B", "C"})
        m_Manager.PushWorld(MakeWorld(szName));
    m_Manager.SwapWorlds();
    // Drops the entries of the three pushes, so that only the clearing is compared.
    Calls().clear();
    m_Manager.ClearWorlds();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"C.Removed", "C.Unload", "B.Removed", "B.Unload", "A.Removed",
                                                 "A.Unload"}));
}

// The pause menu's push and the replace of a background open that completed in the same frame: the
// menu stays on top and the replace waits for the level it was meant for; a level cleared while
// covered frees the world that was to replace it.
TEST_F(WorldManagerTest, AReplaceForAWorldCoveredMeanwhileWaitsUntilItIsOnTopAgain)
{
    for (bool bPopTheMenu : {true, false})
    {
        Calls().clear();
        m_Manager.ReplaceWorld(MakeWorld("A", "Content/A.wld"));
        m_Manager.SwapWorlds();
        m_Manager.PushWorld(MakeWorld("B", "Content/B.wld"));
        // Aimed at A, which is on top when the request is made, but by the time it runs the push
        // of B has covered A.
        m_Manager.ReplaceWorld(MakeWorld("C", "Content/C.wld"));
        m_Manager.SwapWorlds();
        ASSERT_EQ(m_Manager.GetWorlds().size(), 2u);
        EXPECT_EQ(static_cast<StackWorld*>(m_Manager.GetCurrentWorld())->m_sName, "B");
        // The held replace no longer counts as queued, although C is still waiting for A.
        EXPECT_FALSE(m_Manager.HasQueuedRequests());
        if (!bPopTheMenu)
        {
            // C was never initialized here, so it leaves no entry in Calls(); that it is freed
            // shows only under a leak checker.
            m_Manager.ClearWorlds();
            continue;
        }
        Calls().clear();
        m_Manager.PopWorld();
        m_Manager.SwapWorlds();
        // The pop uncovers A, which resumes first; the held replace then runs in the same swap and
        // puts C in its place.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"B.Removed", "B.Unload", "A.Resume", "A.Removed", "A.Unload",
                                                     "C.Initialize", "C.Added"}));
        // Empties the stack, since the second pass starts from nothing again.
        m_Manager.ClearWorlds();
    }
}

// No swap happens, so both worlds are still mere requests when TearDown clears the manager, which
// has to free them. A leak checker is what would tell.
TEST_F(WorldManagerTest, DiscardedRequestsFreeTheirWorlds)
{
    m_Manager.ReplaceWorld(MakeWorld("A"));
    m_Manager.PushWorld(MakeWorld("B"));
}

TEST_F(WorldManagerTest, OpenWorldOfTheWorldBelowReturnsToIt)
{
    m_Manager.ReplaceWorld(MakeWorld("A", "Content/A.wld"));
    m_Manager.PushWorld(MakeWorld("B", "Content/B.wld"));
    m_Manager.SwapWorlds();
    Calls().clear();

    // The path matches the world under B, so the manager goes back to that one instead of reading
    // a file. The empty log below confirms it, as a failed read would have left an entry.
    m_Manager.GetCurrentWorld()->OpenWorld("Content/A.wld", false);
    m_Manager.SwapWorlds();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"B.Removed", "B.Unload", "A.Resume"}));
    EXPECT_TRUE(m_Application.GetLogger().GetEntries().empty());
}

TEST_F(WorldManagerTest, OpenWorldOfAnUnreadableFileLogsAndQueuesNothing)
{
    m_Manager.ReplaceWorld(MakeWorld("A", "Content/A.wld"));
    m_Manager.SwapWorlds();
    for (bool bReplace : {false, true})
    {
        m_Manager.GetCurrentWorld()->OpenWorld("Content/Missing.wld", bReplace);
        EXPECT_FALSE(m_Manager.HasQueuedRequests());
    }
    const auto& vEntries = m_Application.GetLogger().GetEntries();
    // One entry for each pass: the failure is reported the same way with and without replacing.
    ASSERT_EQ(vEntries.size(), 2u);
    EXPECT_EQ(vEntries[0]->m_Level, 2);
    EXPECT_EQ(vEntries[0]->m_sCategory, "World");
    EXPECT_EQ(vEntries[0]->m_sMessage, "Couldn't open world with path: Content/Missing.wld");
}

// The pause menu pushed while the world below still reads the next level in the background: the
// push does not wait for the read, and the read's replace does not take the menu's place; it waits
// until the level is on top again.
TEST_F(WorldManagerTest, APushDuringABackgroundOpenNeitherWaitsForTheReadNorLosesThePushedWorld)
{
    m_Manager.ReplaceWorld(MakeWorld("A", "Content/A.wld"));
    m_Manager.SwapWorlds();
    JobManager& jobManager = m_Application.GetJobManager();
    jobManager.Start();
    // The read lasts until the test ends it, ten seconds at most, so that a push that waits for it
    // fails instead of hanging.
    std::atomic<bool> readStarted{false};
    std::atomic<bool> readMayEnd{false};
    // The job belongs to A's own group, the one that the push pauses, so the pause meets a read in
    // progress. The first function runs on a worker, the second gets its result on the thread that
    // processes finished jobs.
    jobManager.GetJobGroup(m_Manager.GetCurrentWorld()->GetJobGroup())
        ->AddJob<World*>(
            [&]() -> World* {
                readStarted = true;
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!readMayEnd.load() && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return MakeWorld("C", "Content/C.wld");
            },
            [this](World* pOpened) { m_Manager.ReplaceWorld(pOpened); });
    // Without this wait the push could come before a worker has picked up the job, and the test
    // would show nothing about a running read.
    while (!readStarted.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    m_Manager.PushWorld(MakeWorld("B", "Content/B.wld"));
    const auto swapStart = std::chrono::steady_clock::now();
    m_Manager.SwapWorlds();
    // A push that waited would take about the ten seconds of the read's deadline, well past this
    // limit of five.
    EXPECT_LT(std::chrono::steady_clock::now() - swapStart, std::chrono::seconds(5)) << "the push waited for the read";
    readMayEnd = true;
    // Gives the worker, which polls every millisecond, time to see the flag and return C.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    jobManager.ProcessFinishedJobs();
    m_Manager.SwapWorlds();
    EXPECT_EQ(static_cast<StackWorld*>(m_Manager.GetCurrentWorld())->m_sName, "B");
    EXPECT_EQ(m_Manager.GetWorlds().size(), 2u);

    m_Manager.PopWorld();
    m_Manager.SwapWorlds();
    // Processed again after A is back on top, so the outcome is the same whether the result was
    // delivered while B covered A or only now: C replaces A, leaving one world.
    jobManager.ProcessFinishedJobs();
    m_Manager.SwapWorlds();
    jobManager.Stop();
    ASSERT_EQ(m_Manager.GetWorlds().size(), 1u);
    EXPECT_EQ(static_cast<StackWorld*>(m_Manager.GetCurrentWorld())->m_sName, "C");
}

TEST_F(WorldManagerTest, OpenWorldAsyncReadsOnAWorkerAndAFailureLeavesTheStackAlone)
{
    m_Manager.ReplaceWorld(MakeWorld("A", "Content/A.wld"));
    m_Manager.SwapWorlds();
    JobManager& jobManager = m_Application.GetJobManager();
    jobManager.Start();
    m_Manager.GetCurrentWorld()->OpenWorldAsync("Content/Missing.wld", false);

    Logger& logger = m_Application.GetLogger();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The test thread stands in for the main loop: it delivers finished jobs and dispatches queued
    // log entries until the failure shows up or the deadline passes.
    while (logger.GetEntries().empty() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        jobManager.ProcessFinishedJobs();
        logger.DispatchQueuedEntries();
    }
    // Stopped before the assertion, because a failing ASSERT leaves the test at once.
    jobManager.Stop();
    ASSERT_EQ(logger.GetEntries().size(), 1u);
    EXPECT_EQ(logger.GetEntries()[0]->m_sMessage, "Couldn't open world with path: Content/Missing.wld");
    EXPECT_FALSE(m_Manager.HasQueuedRequests());
    EXPECT_EQ(static_cast<StackWorld*>(m_Manager.GetCurrentWorld())->m_sName, "A");
}
} // namespace
