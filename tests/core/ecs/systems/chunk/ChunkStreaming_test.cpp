/*
 * Drives the streaming of chunks around a moving camera and checks the window of 3 x 3 chunks that
 * the physics grid and the colour volume cover. A camera crossing into another chunk makes the
 * chunk system queue an update group; its items unload, load or relink chunks through jobs, a
 * colour copy follows, and a commit moves the window's origin. The fixture's Step runs one fixed
 * tick and, if asked, the completions of finished jobs. Leaving the completions out holds a move
 * at a chosen stage, and Settle lets it run to its end. Most tests use a world of 5 x 5 chunks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/Logger.h"
#include "core/application/Application.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Chunk.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/threading/JobManager.h"
#include "support/FixedStepTimer.h"
#include "support/StreamingWorld.h"

namespace
{
// Chunks of 16 x 8 x 16 keep a 5 x 5 world quick to stream.
constexpr uint32_t kChunk = 16;
constexpr uint32_t kHeight = 8;

// Every texture is the same 2 x 2 image.
class CheckerContext final : public RenderContext
{
public:
    using RenderContext::RenderContext;
    // Four different colours, so a test can tell which row and column of the image a voxel shows.
    static constexpr uint32_t kPixels[4] = {0xFF0000AAu, 0xFF0000BBu, 0xFF0000CCu, 0xFF0000DDu};
    ImageRecord* LoadTexture(const std::string&) override
    {
        auto* pImage = new ImageRecord;
        pImage->m_uiWidth = 2;
        pImage->m_uiHeight = 2;
        // Each image gets its own copy of the pixels, so that no two records share an array.
        pImage->m_pPixels = new uint8_t[sizeof(kPixels)];
        std::memcpy(pImage->m_pPixels, kPixels, sizeof(kPixels));
        return pImage;
    }
};

using StreamingApplication = DeviceFreeApplication<CheckerContext>;

// The missing key names a chunk to leave out of the table, as x + count along x * z; -1 matches no
// chunk.
void BuildWorld(StreamingWorld& world, const glm::uvec2& chunks, const glm::vec3& cameraPosition, int iMissingKey = -1)
{
    world.Build(chunks, glm::uvec3(kChunk, kHeight, kChunk), cameraPosition, iMissingKey);
}

// The vector's y is the chunk's z coordinate. Chunk (2, 2) gives (2.5 * 16, 2, 2.5 * 16) = (40, 2,
// 40).
glm::vec3 CentreOfChunk(const glm::ivec2& chunk)
{
    return {(static_cast<float>(chunk.x) + 0.5f) * kChunk, 2.0f, (static_cast<float>(chunk.y) + 0.5f) * kChunk};
}

class ChunkStreamingTest : public ::testing::Test
{
protected:
    // The workers start before a test builds its world, so the first step can already hand them
    // jobs.
    void SetUp() override { m_Application.GetJobManager().Start(); }
    // The job group is removed while the application and the world are still alive.
    void TearDown() override { m_Application.GetJobManager().RemoveJobGroup(m_World.GetJobGroup()); }

    void Build(const glm::ivec2& cameraChunk, const glm::uvec2& chunks = glm::uvec2(5), int iMissingKey = -1)
    {
        BuildWorld(m_World, chunks, CentreOfChunk(cameraChunk), iMissingKey);
    }

    ChunkSystem& Chunks() { return *m_World.GetChunkSystem(); }
    VoxelGrid& Grid() { return m_World.GetPhysicsSystem()->GetGrid(); }
    // The colour volume's memory, which the tests read and write directly with the grid's cell
    // indices.
    uint32_t* Colors() { return m_Application.GetContext().GetColorCells(); }
    void MoveCamera(const glm::ivec2& chunk) { m_World.GetMainCamera()->GetTransform()->SetPosition(CentreOfChunk(chunk), false); }

    // One fixed step of the chunk system, then the jobs' completions.
    void Step(bool bComplete = true)
    {
        // PreTick comes first, so the fixed tick sees entities that were added or removed since
        // the last step.
        m_World.PreTick();
        Chunks().FixedTick(m_Timer);
        if (bComplete)
            m_Application.GetJobManager().ProcessFinishedJobs();
    }

    // Steps until no group is queued and no chunk has a job; false after about twenty seconds.
    bool Settle()
    {
        for (int attempt = 0; attempt < 4000; ++attempt)
        {
            Step();
            // An empty queue is not enough: a job may still hold a chunk after its group has been
            // dropped, so the chunks are asked too.
            const bool bBusy = std::any_of(Chunks().GetChunks().begin(), Chunks().GetChunks().end(),
                                           [](const auto& entry) { return entry.second->IsBusy(); });
            if (Chunks().GetUpdateGroups().empty() && !bBusy)
                return true;
            // Gives the workers time between the steps.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    bool WalkTo(const glm::ivec2& chunk)
    {
        // The walk is a jump to the chunk's centre; the caller picks neighbouring chunks when the
        // window should move one step at a time.
        MoveCamera(chunk);
        return Settle();
    }

    std::vector<glm::ivec2> LoadedChunks()
    {
        std::vector<glm::ivec2> vLoaded;
        // Goes through z outside and x inside, the same order as Window, so the two lists can be
        // compared directly. A chunk missing from the table counts as not loaded.
        for (uint32_t z = 0; z < 5; ++z)
            for (uint32_t x = 0; x < 5; ++x)
                if (const Chunk* pChunk = Chunks().GetChunk(glm::ivec2(x, z)); pChunk && pChunk->IsLoaded())
                    vLoaded.emplace_back(x, z);
        return vLoaded;
    }

    // The nine chunks of a window from its lowest corner, whose y is the chunk's z coordinate.
    static std::vector<glm::ivec2> Window(const glm::ivec2& corner)
    {
        std::vector<glm::ivec2> vWindow;
        for (int z = corner.y; z < corner.y + 3; ++z)
            for (int x = corner.x; x < corner.x + 3; ++x)
                vWindow.emplace_back(x, z);
        return vWindow;
    }

    std::vector<std::string> ChunkLogLines()
    {
        std::vector<std::string> vLines;
        for (const auto& pEntry : m_Application.GetLogger().GetEntries())
            if (pEntry->m_sCategory == "ChunkSystem")
                vLines.push_back(pEntry->m_sMessage);
        // Jobs finish in no fixed order, so the lines are sorted before they are compared.
        std::sort(vLines.begin(), vLines.end());
        return vLines;
    }

    // Steps the move until its colour copy was queued, leaving the copy's commit waiting.
    bool StepUntilTheCopyStarted()
    {
        for (int attempt = 0; attempt < 4000; ++attempt)
        {
            // Completions are left out of the step and run only after the check below. The loop
            // can therefore stop between the queuing of the copy and its commit.
            Step(false);
            const auto& lGroups = Chunks().GetUpdateGroups();
            if (!lGroups.empty() && lGroups.front().m_bCopyStarted)
                return true;
            // The copy has not been queued yet; the completions of the load and unload jobs have
            // to run before the group gets that far.
            m_Application.GetJobManager().ProcessFinishedJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // What the render system's floor and bakes would show for the window that Initialize loaded.
    void FillVolumeFromGrid()
    {
        const VoxelGrid& grid = Grid();
        for (uint32_t z = 0; z < grid.GetSizeZ(); ++z)
            for (uint32_t y = 0; y < grid.GetSizeY(); ++y)
                for (uint32_t x = 0; x < grid.GetSizeX(); ++x)
                    Colors()[grid.GetCellIndex(glm::ivec3(x, y, z))] = grid.GetVoxel(x, y, z)->GetColor();
    }

    // Every cell of the colour volume holds the colour of the grid's voxel there.
    int CountVolumeMismatches()
    {
        const VoxelGrid& grid = Grid();
        int iMismatches = 0;
        for (uint32_t z = 0; z < grid.GetSizeZ(); ++z)
            for (uint32_t y = 0; y < grid.GetSizeY(); ++y)
                for (uint32_t x = 0; x < grid.GetSizeX(); ++x)
                {
                    const Voxel* pVoxel = grid.GetVoxel(x, y, z);
                    // A cell in a slot without a chunk has no voxel, and its colour must be 0.
                    const uint32_t uiExpected = pVoxel ? pVoxel->GetColor() : 0u;
                    iMismatches += Colors()[grid.GetCellIndex(glm::ivec3(x, y, z))] != uiExpected ? 1 : 0;
                }
        return iMismatches;
    }

    FixedStepTimer m_Timer;
    // The world is declared after the application and so is destroyed before it.
    StreamingApplication m_Application;
    StreamingWorld m_World{&m_Application};
};

// The camera is given as a chunk, the expected corner in world units.
struct CornerCase
{
    glm::ivec2 camera;
    glm::vec3 corner;
};

TEST(ChunkWindowTest, TheCornerIsCentredOnTheCameraChunkAndPushedInwardAtTheEdges)
{
    StreamingApplication application;
    StreamingWorld world(&application);
    BuildWorld(world, glm::uvec2(5), CentreOfChunk({0, 0}));
    const ChunkSystem& chunks = *world.GetChunkSystem();
    // The corner chunk is the camera's chunk minus 1, kept within 0 to 2 so that three chunks fit
    // into five. Chunk 4 gives 3, held to 2, which is 2 * 16 = 32; chunk -3 gives 0.
    const CornerCase cases[] = {
        {{0, 0}, {0.0f, 0.0f, 0.0f}},
        {{2, 2}, {16.0f, 0.0f, 16.0f}},
        {{4, 4}, {32.0f, 0.0f, 32.0f}},
        {{4, 1}, {32.0f, 0.0f, 0.0f}},
        {{-3, 9}, {0.0f, 0.0f, 32.0f}},
    };
    for (const CornerCase& c : cases)
        EXPECT_EQ(chunks.GetWindowOrigin(CentreOfChunk(c.camera)), c.corner) << c.camera.x << ", " << c.camera.y;
    // Not a number falls to the first corner, and a value too large for an integer goes to the
    // last one.
    EXPECT_EQ(chunks.GetWindowOrigin(glm::vec3(std::nanf(""), 0.0f, 1e30f)), glm::vec3(0.0f, 0.0f, 32.0f));
    // There is no fixture here, so the test removes the job group itself before the world goes.
    application.GetJobManager().RemoveJobGroup(world.GetJobGroup());
}

TEST_F(ChunkStreamingTest, InitializeLoadsTheWindowAroundTheCameraAtOnce)
{
    Build({2, 2});
    // The camera's chunk 2 puts the window at chunks 1 to 3, so the origin is 1 * 16 on both axes.
    EXPECT_EQ(Grid().m_vOrigin, glm::vec3(16.0f, 0.0f, 16.0f));
    EXPECT_EQ(m_World.GetMainCamera()->GetVolumeOrigin(), glm::vec3(16.0f, 0.0f, 16.0f));
    EXPECT_EQ(LoadedChunks(), Window({1, 1}));
    // All nine slots have an array without a single step having been run: the first window is
    // loaded within the build.
    for (uint32_t slot = 0; slot < 9; ++slot)
        EXPECT_NE(Grid().GetChunkArray(slot), nullptr) << slot;
    // The window is 3 * 16 = 48 cells wide, so this is its last ground cell; the indices count
    // from the window's origin, not the world's.
    const Voxel* pGround = Grid().GetVoxel(47u, 0u, 47u);
    ASSERT_NE(pGround, nullptr);
    EXPECT_TRUE(pGround->IsActive());
    EXPECT_EQ(pGround->GetColor(), Chunk::kGroundColor);
    EXPECT_TRUE(Chunks().GetUpdateGroups().empty());
}

TEST_F(ChunkStreamingTest, CrossingIntoTheNextChunkQueuesOneGroupAndLogsEachChunk)
{
    Build({2, 2});
    MoveCamera({3, 2});
    // The completions are held back, so the group is still in the queue with its items to be read.
    Step(false);
    ASSERT_EQ(Chunks().GetUpdateGroups().size(), 1u);
    const ChunkUpdateGroup& group = Chunks().GetUpdateGroups().front();
    EXPECT_EQ(group.m_vTargetOrigin, glm::vec3(32.0f, 0.0f, 16.0f));
    // The key is that of the new corner chunk, (2, 1), in a row of five: 7.
    EXPECT_EQ(group.m_iKey, 2 + 5 * 1);
    std::unordered_map<int, int> mCounts;
    for (const ChunkUpdateGroup::Item& item : group.m_vItems)
    {
        ++mCounts[item.m_iType];
        const glm::ivec2 chunk = item.m_pChunk->GetCoordinates();
        // The camera moves by one chunk along x, so the column x = 1 leaves, x = 4 is loaded and
        // the columns 2 and 3 keep their voxels but change slots.
        if (item.m_iType == ChunkUpdateGroup::kUnload)
            EXPECT_EQ(chunk.x, 1);
        else
            EXPECT_EQ(item.m_vSlot, chunk - glm::ivec2(2, 1));
    }
    // Three leave, three enter, and the two columns that stay make 2 * 3 = 6 relinked chunks.
    EXPECT_EQ(mCounts[ChunkUpdateGroup::kUnload], 3);
    EXPECT_EQ(mCounts[ChunkUpdateGroup::kLoadAsJob], 3);
    EXPECT_EQ(mCounts[ChunkUpdateGroup::kRelink], 6);

    ASSERT_TRUE(Settle());
    EXPECT_EQ(ChunkLogLines(), (std::vector<std::string>{"Chunk loaded at X: 4 Y: 1", "Chunk loaded at X: 4 Y: 2",
                                                         "Chunk loaded at X: 4 Y: 3", "Chunk unloaded at X: 1 Y: 1",
                                                         "Chunk unloaded at X: 1 Y: 2", "Chunk unloaded at X: 1 Y: 3"}));
    EXPECT_EQ(Grid().m_vOrigin, glm::vec3(32.0f, 0.0f, 16.0f));
    EXPECT_EQ(m_World.GetMainCamera()->GetVolumeOrigin(), glm::vec3(32.0f, 0.0f, 16.0f));
    EXPECT_EQ(LoadedChunks(), Window({2, 1}));
    // A slot points at the chunk's own voxel array, with no copy between them, so an edit through
    // the grid is an edit of the chunk.
    EXPECT_EQ(Grid().GetChunkArray(0), Chunks().GetChunk({2, 1})->GetVoxels().data());
    // The chunk that left now holds its voxels in encoded form only.
    EXPECT_FALSE(Chunks().GetChunk({1, 2})->GetEncodedBytes().empty());
    EXPECT_TRUE(Chunks().GetChunk({1, 2})->GetVoxels().empty());
    EXPECT_EQ(CountVolumeMismatches(), 0);
}

TEST_F(ChunkStreamingTest, NoGroupIsMadeOutsideTheWorldOrInAWorldOfOneChunk)
{
    Build({2, 2});
    // The chunk index equal to the count along x lies outside the world, though its window would not.
    m_World.GetMainCamera()->GetTransform()->SetPosition(glm::vec3(5.0f * kChunk + 1.0f, 2.0f, 40.0f), false);
    Step();
    EXPECT_TRUE(Chunks().GetUpdateGroups().empty());
    // The window stays where it was instead of being pushed to the edge.
    EXPECT_EQ(Grid().m_vOrigin, glm::vec3(16.0f, 0.0f, 16.0f));
}

TEST(ChunkWindowTest, AWorldOfOneChunkNeverMovesItsWindow)
{
    StreamingApplication application;
    application.GetJobManager().Start();
    StreamingWorld world(&application);
    BuildWorld(world, glm::uvec2(1), CentreOfChunk({0, 0}));
    FixedStepTimer timer;
    // Both positions lie outside the single chunk, on either side of it; the origin must stay 0
    // and no group may be queued.
    for (const glm::vec3 position : {glm::vec3(40.0f, 0.0f, 3.0f), glm::vec3(-50.0f, 0.0f, 90.0f)})
    {
        world.GetMainCamera()->GetTransform()->SetPosition(position, false);
        world.GetChunkSystem()->FixedTick(timer);
        EXPECT_TRUE(world.GetChunkSystem()->GetUpdateGroups().empty());
        EXPECT_EQ(world.GetPhysicsSystem()->GetGrid().m_vOrigin, glm::vec3(0.0f));
    }
    application.GetJobManager().RemoveJobGroup(world.GetJobGroup());
}

TEST_F(ChunkStreamingTest, ReturningToAQueuedTargetDropsTheGroupsBehindIt)
{
    Build({2, 2});
    // The first move aims at the origin (32, 0, 16), the second at (32, 0, 32). No completions
    // run, so both groups wait in the queue.
    MoveCamera({3, 2});
    Step(false);
    MoveCamera({3, 3});
    Step(false);
    ASSERT_EQ(Chunks().GetUpdateGroups().size(), 2u);
    // This is the target of the group in front, so the one behind it is dropped and no third is
    // added.
    MoveCamera({3, 2});
    Step(false);
    ASSERT_EQ(Chunks().GetUpdateGroups().size(), 1u);
    EXPECT_EQ(Chunks().GetUpdateGroups().front().m_vTargetOrigin, glm::vec3(32.0f, 0.0f, 16.0f));
    // The dropped group had already marked chunks for its own window. The marks must be those of
    // the remaining target again: columns 2 to 4 and rows 1 to 3.
    for (const auto& [iKey, pChunk] : Chunks().GetChunks())
    {
        const glm::ivec2 chunk = pChunk->GetCoordinates();
        const bool bInWindow = chunk.x >= 2 && chunk.y >= 1 && chunk.y <= 3;
        EXPECT_EQ(pChunk->m_bInWindow, bInWindow) << chunk.x << ", " << chunk.y;
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(LoadedChunks(), Window({2, 1}));
}

TEST_F(ChunkStreamingTest, AWalkFromCornerToCornerAndBackKeepsEveryVoxelAndEntity)
{
    Build({0, 0});
    // A marker voxel and a moving entity in each loaded chunk, a static entity across a border.
    for (const glm::ivec2& chunk : Window({0, 0}))
    {
        // The window's origin is 0 here, so world cells and grid cells agree. The offsets set the
        // markers apart: chunk (1, 1) gets 16 + 3 + 1 = 20, 2 + 1 = 3 and 16 + 5 = 21.
        const glm::ivec3 cell(chunk.x * kChunk + 3 + chunk.y, 2 + chunk.x % 3, chunk.y * kChunk + 5);
        Voxel* pVoxel = Grid().GetVoxel(cell);
        ASSERT_NE(pVoxel, nullptr);
        // Active flag, colour and owner all get values that a fresh voxel lacks, so the loss of
        // one of them would be found.
        pVoxel->SetActive(true);
        pVoxel->SetColor(0xFF000000u | static_cast<uint32_t>(chunk.x * 16 + chunk.y));
        pVoxel->m_uiOwner = 7;
        auto* pEntity = new Entity(&m_World);
        pEntity->SetName("Walker " + std::to_string(chunk.x) + std::to_string(chunk.y));
        pEntity->GetTransform()->SetPosition(CentreOfChunk(chunk) + glm::vec3(1.0f, 0.0f, -2.0f), false);
        m_World.AddEntity(pEntity);
    }
    auto* pChild = new Entity(&m_World);
    m_World.AddEntity(pChild);
    m_World.PreTick();
    // The walkers join the world in the PreTick above, so the search by name comes after it.
    pChild->SetParent(m_World.FindEntity("Walker 11"));
    const uint64_t uiChild = pChild->GetId();
    std::unordered_map<int, Chunk::VoxelArray> mBefore;
    // The arrays are copied, because encoding frees the originals as the window moves on.
    for (const glm::ivec2& chunk : Window({0, 0}))
        mBefore[chunk.x + 5 * chunk.y] = Chunks().GetChunk(chunk)->GetVoxels();
    // Ids and names are kept rather than pointers: the reload makes new objects. Sorting removes
    // the influence of the order they return in.
    std::vector<std::pair<uint64_t, std::string>> vEntitiesBefore;
    for (const Entity* pEntity : m_World.GetEntities())
        vEntitiesBefore.emplace_back(pEntity->GetId(), pEntity->GetName());
    std::sort(vEntitiesBefore.begin(), vEntitiesBefore.end());

    for (int step = 1; step <= 4; ++step)
    {
        // The diagonal is walked as two moves, one along x and one along z, so the window shifts
        // along one axis at a time.
        ASSERT_TRUE(WalkTo({step, step - 1}));
        ASSERT_TRUE(WalkTo({step, step}));
    }
    // The camera stands in chunk (4, 4), and the window is held at the corner (2, 2).
    EXPECT_EQ(LoadedChunks(), Window({2, 2}));
    EXPECT_EQ(m_World.GetEntities().size(), 2u) << "the camera walks along; the walker of chunk (2, 2) is in the window";
    for (int step = 3; step >= 0; --step)
    {
        // The way back mirrors the way out, z first and then x.
        ASSERT_TRUE(WalkTo({step + 1, step}));
        ASSERT_TRUE(WalkTo({step, step}));
    }

    EXPECT_EQ(LoadedChunks(), Window({0, 0}));
    for (const auto& [iKey, vVoxels] : mBefore)
    {
        // The map is read by key, as the chunks are the same objects whose arrays have been freed
        // and filled again.
        const Chunk::VoxelArray& vAfter = Chunks().GetChunks().at(iKey)->GetVoxels();
        ASSERT_EQ(vAfter.size(), vVoxels.size());
        EXPECT_TRUE(std::equal(vAfter.begin(), vAfter.end(), vVoxels.begin(), [](const Voxel& a, const Voxel& b) {
            return a.IsActive() == b.IsActive() && a.GetColor() == b.GetColor() && a.m_uiOwner == b.m_uiOwner;
        })) << "chunk " << iKey;
    }
    std::vector<std::pair<uint64_t, std::string>> vEntitiesAfter;
    for (const Entity* pEntity : m_World.GetEntities())
        vEntitiesAfter.emplace_back(pEntity->GetId(), pEntity->GetName());
    std::sort(vEntitiesAfter.begin(), vEntitiesAfter.end());
    EXPECT_EQ(vEntitiesAfter, vEntitiesBefore);
    const Entity* pWalker = m_World.FindEntity("Walker 11");
    ASSERT_NE(pWalker, nullptr);
    ASSERT_EQ(pWalker->GetChildren().size(), 1u);
    // The child went out and came back inside its parent, with its id unchanged.
    EXPECT_EQ(pWalker->GetChildren()[0]->GetId(), uiChild);
    EXPECT_EQ(CountVolumeMismatches(), 0);
    // These chunks were outside the first window and were allocated when the walk reached them.
    for (const glm::ivec2 corner : {glm::ivec2(4, 4), glm::ivec2(4, 2), glm::ivec2(2, 4)})
        EXPECT_FALSE(Chunks().GetChunk(corner)->m_bNeverAllocated) << corner.x << ", " << corner.y;
}

TEST_F(ChunkStreamingTest, AnExplosionDuringAWindowMoveLeavesTheRightCells)
{
    Build({2, 2});
    // A block across chunk (1, 2), which leaves the window, and chunks (2, 2) and (3, 2), which move
    // to other slots; the explosion is in chunk (2, 2).
    const glm::vec3 centre(43.0f, 4.0f, 40.0f);
    // With chunks 16 wide, x from 28 to 31 is chunk 1, 32 to 47 chunk 2 and 48 to 59 chunk 3. All
    // of it is inside the first window, which covers 16 to 63.
    for (int z = 36; z < 44; ++z)
        for (int y = 1; y < 7; ++y)
            for (int x = 28; x < 60; ++x)
            {
                // The window does not start at 0, so each world position is turned into a grid
                // cell first.
                Voxel* pVoxel = Grid().GetVoxel(Grid().CellOf(glm::vec3(x, y, z)));
                ASSERT_NE(pVoxel, nullptr);
                pVoxel->SetActive(true);
                pVoxel->SetColor(0xFF0000FFu);
                // No render system runs here to carry the new colours into the volume, so the test
                // writes them itself.
                Colors()[Grid().GetCellIndex(Grid().CellOf(glm::vec3(x, y, z)))] = 0xFF0000FFu;
            }
    FillVolumeFromGrid();

    MoveCamera({3, 2});
    ASSERT_TRUE(StepUntilTheCopyStarted());
    // The copy may be running or done; its commit has not run, so the explosion lands in the old window.
    m_World.Explode(centre, 3.0f, 1.0f, 2.0f);
    // The commit comes after the explosion and must not bring back colours that were copied before
    // it.
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Grid().m_vOrigin, glm::vec3(32.0f, 0.0f, 16.0f));

    EXPECT_EQ(CountVolumeMismatches(), 0);
    int iRemoved = 0;
    for (int z = 36; z < 44; ++z)
        for (int y = 1; y < 7; ++y)
            for (int x = 28; x < 60; ++x)
            {
                const glm::ivec3 cell = Grid().CellOf(glm::vec3(x, y, z));
                const Voxel* pVoxel = Grid().GetVoxel(cell);
                // The new window starts at x = 32, so the grid has no voxel for these cells any
                // more.
                if (x < 32)
                {
                    EXPECT_EQ(pVoxel, nullptr) << "chunk (1, 2) left the window";
                    continue;
                }
                ASSERT_NE(pVoxel, nullptr);
                // The expected hole is a ball around the rounded centre, its edge included: a cell
                // at a distance of exactly 3 is removed.
                const glm::ivec3 centreCell(glm::round(centre));
                const bool bInside = glm::distance(glm::vec3(x, y, z), glm::vec3(centreCell)) <= 3.0f;
                EXPECT_EQ(pVoxel->IsActive(), !bInside) << x << ", " << y << ", " << z;
                iRemoved += bInside ? 1 : 0;
            }
    // Guards against a check that passes because nothing was removed. The ball has 123 cells, and
    // all but the topmost one, at y = 7, lie in the block.
    EXPECT_GT(iRemoved, 50);
}
TEST_F(ChunkStreamingTest, ASlotThatNoChunkFillsIsEmptyAfterAMove)
{
    // Chunk (4, 2) is missing from the table: the slot it would take must not keep the array of the
    // chunk that was there before.
    Build({2, 2}, glm::uvec2(5), 4 + 5 * 2);
    // The window's corner goes from chunk (1, 1) to (2, 1), so chunk (4, 2) would take slot (2,
    // 1), where chunk (3, 2) was.
    ASSERT_TRUE(WalkTo({3, 2}));
    EXPECT_EQ(Grid().GetChunkArray(2 + 3 * 1), nullptr);
    // Cell 40 is in the third slot along x and cell 20 in the second along z, the slot that
    // nothing fills.
    EXPECT_EQ(Grid().GetVoxel(40u, 0u, 20u), nullptr);
    // Chunk (3, 2) itself has moved one slot to the left and took its array along.
    EXPECT_EQ(Grid().GetChunkArray(1 + 3 * 1), Chunks().GetChunk({3, 2})->GetVoxels().data());
}

TEST_F(ChunkStreamingTest, AGroundImageSetWhileAChunkDecodesReachesItWhenTheJobIsDone)
{
    Build({2, 2});
    MoveCamera({3, 2});
    Step(false);
    // The completion has not been processed, so the chunk counts as being in its job even if the
    // worker is already done.
    ASSERT_TRUE(Chunks().GetChunk({4, 1})->m_bJobInFlight);
    // The decoding chunks' arrays belong to their jobs: the image waits for them.
    Chunks().SetGroundTexture("Checker.png");
    // The mark is what remains of the request until the job's end, when the ground is filled.
    EXPECT_TRUE(Chunks().GetChunk({4, 1})->m_bGroundChanged);
    ASSERT_TRUE(Settle());
    // Applied at once where no job held the array, after the job where one did; a chunk that never
    // had voxels keeps the mark until it is first loaded.
    for (const glm::ivec2 chunk : {glm::ivec2(4, 1), glm::ivec2(2, 2), glm::ivec2(1, 1)})
        EXPECT_FALSE(Chunks().GetChunk(chunk)->m_bGroundChanged) << chunk.x << ", " << chunk.y;
    // Chunk (0, 0) is in neither the old nor the new window.
    EXPECT_TRUE(Chunks().GetChunk({0, 0})->m_bGroundChanged);
    // Local (0, 0) shows the image's last row, first column; (1, 0) its neighbour.
    const Chunk::VoxelArray& vVoxels = Chunks().GetChunk({4, 1})->GetVoxels();
    // The image is flipped in z, so the row z = 0 shows the second image row, which starts at
    // pixel 2.
    EXPECT_EQ(vVoxels[0].GetColor(), CheckerContext::kPixels[2]);
    EXPECT_EQ(vVoxels[1].GetColor(), CheckerContext::kPixels[3]);
    // Cell 32 is the third slot along x, which holds chunk (4, 1) after the move; the grid must
    // show the same voxel as the chunk.
    EXPECT_EQ(Grid().GetVoxel(32u, 0u, 0u)->GetColor(), CheckerContext::kPixels[2]);
}
TEST_F(ChunkStreamingTest, AWorldPausedDuringTheColourCopyCopiesAgainBeforeItCommits)
{
    Build({2, 2});
    MoveCamera({3, 2});
    // The commit is still waiting here, so the pause falls between the copy and its use.
    ASSERT_TRUE(StepUntilTheCopyStarted());
    // A world pushed above makes the colour volume its own size, and the pop gives it back zeroed.
    m_World.Pause();
    // The change of size and back discards whatever the copy has written.
    m_Application.GetContext().ResizeWorldVolume(glm::uvec3(8, 8, 8));
    m_Application.GetContext().ResizeWorldVolume(Grid().GetSize());
    m_World.Resume();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Grid().m_vOrigin, glm::vec3(32.0f, 0.0f, 16.0f));
    EXPECT_EQ(LoadedChunks(), Window({2, 1}));
    // Ground voxels have a colour other than 0, so a commit over the zeroed volume without a new
    // copy would show up as mismatches.
    EXPECT_EQ(CountVolumeMismatches(), 0);
}
} // namespace
