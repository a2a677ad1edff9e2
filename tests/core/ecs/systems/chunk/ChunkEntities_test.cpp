/*
 * Follows entities through the unloading and reloading of the chunk they stand in. The fixture
 * builds a world of two loaded chunks by hand, lets real job workers do the encoding and pumps
 * their completions on the test's thread. Unloading writes the chunk's root entities to the chunk
 * and removes them from the world, apart from those that must stay; DecodeForLoad and then
 * LoadEntities bring them back. Entities enter and leave the world's list in PreTick, so the tests
 * call it before they count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/application/Application.h"
#include "core/ecs/Chunk.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/threading/JobManager.h"
#include "resources/VoxModelFrame.h"

namespace
{
constexpr uint32_t kChunkSize = 16;

// Gives the test a way to set the world's job group, which the chunk's encode jobs run in.
class ChunkWorld : public World
{
public:
    using World::World;
    void CreateJobGroup() { m_iJobGroup = m_pServices->GetJobManager().CreateJobGroup(); }
};

// Two loaded chunks side by side along x, 16 x 8 x 16 cells each, with encode jobs on real workers.
class ChunkEntitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::unordered_map<int, Chunk*> mChunks;
        for (int x = 0; x < 2; ++x)
        {
            // The chunks lie in a single row, so the x coordinate alone serves as the key in the
            // map.
            auto* pChunk = new Chunk(&m_World, glm::ivec2(x, 0), glm::uvec3(kChunkSize, 8, kChunkSize), rapidjson::Value());
            pChunk->AllocateVoxels();
            // The voxels were allocated by hand, so the flags of a chunk that has been loaded are
            // set by hand too.
            pChunk->m_bNeverAllocated = false;
            pChunk->SetLoaded(true);
            m_vChunks.push_back(pChunk);
            mChunks.emplace(x, pChunk);
        }
        // The system takes over the map; the fixture keeps plain pointers to the same chunks for
        // the tests.
        m_World.SetChunkSystem(new ChunkSystem(&m_World, std::move(mChunks), glm::uvec2(kChunkSize),
                                               glm::uvec2(2 * kChunkSize, kChunkSize)));
        m_World.CreateJobGroup();
        m_Application.GetJobManager().Start();
    }

    // The job group goes while application and world still exist, as members are destroyed after
    // TearDown.
    void TearDown() override { m_Application.GetJobManager().RemoveJobGroup(m_World.GetJobGroup()); }

    Entity* Add(const glm::vec3& position)
    {
        auto* pEntity = new Entity(&m_World);
        pEntity->GetTransform()->SetPosition(position, false);
        m_World.AddEntity(pEntity);
        return pEntity;
    }

    // Unloads the chunk and waits for its encode to complete; false after about ten seconds.
    bool Unload(Chunk& chunk)
    {
        // The item lives on the stack, and the completion callback marks it done through its
        // pointer; the loop below waits for that mark.
        ChunkUpdateGroup::Item item{ChunkUpdateGroup::kUnload, false, &chunk, glm::ivec2(0)};
        int iCalls = 0;
        chunk.Unload(&item, [&](ChunkUpdateGroup::Item* pItem) {
            pItem->m_bDone = true;
            ++iCalls;
        });
        // A second request while the first is under way must be ignored. Were its callback also
        // run, the count would reach 2 and the helper would return false.
        chunk.Unload(&item, [&](ChunkUpdateGroup::Item*) { ++iCalls; });
        for (int attempt = 0; attempt < 2000 && !item.m_bDone; ++attempt)
        {
            // Completions run here, on the test's thread, so the flag and the counter need no
            // lock.
            m_Application.GetJobManager().ProcessFinishedJobs();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Carries out the removal of the unloaded entities before the caller counts.
        m_World.PreTick();
        return item.m_bDone && iCalls == 1 && !chunk.IsLoaded() && !chunk.m_bUnloading;
    }

    // Sorted, because a reload may put the entities back in another order.
    std::vector<uint64_t> SortedIds() const
    {
        std::vector<uint64_t> vIds;
        for (const Entity* pEntity : m_World.GetEntities())
            vIds.push_back(pEntity->GetId());
        std::sort(vIds.begin(), vIds.end());
        return vIds;
    }

    // Outlives the world, whose renderers show it.
    VoxModelFrame m_Frame;
    // Declared before the world, so it is destroyed after the world that uses it.
    Application m_Application;
    ChunkWorld m_World{&m_Application};
    std::vector<Chunk*> m_vChunks;
};
} // namespace

TEST_F(ChunkEntitiesTest, UnloadAndReloadKeepIdsAndCounts)
{
    // With chunks 16 wide, x = 3 and x = 5 fall in the first chunk and x = 20 in the second.
    // Together with the child that makes four entities.
    Entity* pRoot = Add({3.0f, 1.0f, 3.0f});
    auto* pChild = new Entity(&m_World);
    m_World.AddEntity(pChild);
    pChild->SetParent(pRoot);
    Add({5.0f, 1.0f, 9.0f})->SetPersistent(true);
    Add({20.0f, 1.0f, 3.0f});
    m_World.PreTick();
    const std::vector<uint64_t> vBefore = SortedIds();
    ASSERT_EQ(vBefore.size(), 4u);
    const uint64_t uiRoot = pRoot->GetId();
    const uint64_t uiChild = pChild->GetId();

    Chunk& chunk = *m_vChunks[0];
    ASSERT_TRUE(Unload(chunk));
    // The persistent root is written with the chunk as well, though it stays in the world; the
    // reload below has to recognise its id.
    EXPECT_EQ(chunk.GetRootEntities().Size(), 2u) << "the two roots standing in it, its child inside the root";
    EXPECT_EQ(m_World.GetEntities().size(), 2u) << "the persistent one and the one in the other chunk stay";
    EXPECT_TRUE(chunk.GetVoxels().empty());

    // The voxels are decoded before the entities are read, and PreTick then adds the entities to
    // the world.
    chunk.DecodeForLoad();
    chunk.LoadEntities(m_Application.GetJsonSerializer());
    m_World.PreTick();
    EXPECT_EQ(SortedIds(), vBefore) << "the persistent entity is not read a second time";
    // The entity is looked up by id, since the reload creates a new object and the old pointer is
    // no longer valid.
    Entity* pReloaded = m_World.FindEntity(uiRoot);
    ASSERT_NE(pReloaded, nullptr);
    ASSERT_EQ(pReloaded->GetChildren().size(), 1u);
    EXPECT_EQ(pReloaded->GetChildren()[0]->GetId(), uiChild);
    EXPECT_EQ(chunk.GetVoxels().size(), chunk.GetCellCount());
}

TEST_F(ChunkEntitiesTest, StaticEntityAcrossTheBorderStaysWhileTheOtherChunkIsLoaded)
{
    // The model is 8 wide, so at x = 15 it reaches over the border at x = 16, while at x = 4 it
    // stays inside the first chunk.
    m_Frame.m_vSize = glm::vec3(8.0f, 4.0f, 4.0f);
    const auto addStatic = [&](const glm::vec3& position) {
        Entity* pEntity = Add(position);
        pEntity->SetStatic(true);
        pEntity->AddComponent<VoxRenderer>()->SetModelFrame(&m_Frame, false);
        return pEntity;
    };
    Entity* pAcross = addStatic({15.0f, 2.0f, 8.0f});
    Entity* pInside = addStatic({4.0f, 2.0f, 8.0f});
    // A moving entity belongs to the chunk of its position alone.
    Add({17.0f, 2.0f, 8.0f});
    m_World.PreTick();

    Chunk::EntityMembership vFound;
    m_vChunks[0]->FindEntitiesInChunk(m_World.GetEntities(), vFound);
    // The flag is true when the entity lies wholly in the chunk. The moving one at x = 17 is
    // missing, though it is near the border.
    const Chunk::EntityMembership vExpected = {{pAcross, false}, {pInside, true}};
    EXPECT_EQ(vFound, vExpected);

    const uint64_t uiAcross = pAcross->GetId();
    ASSERT_TRUE(Unload(*m_vChunks[0]));
    EXPECT_EQ(m_World.FindEntity(uiAcross), pAcross);
    // Only the entity wholly inside was unloaded; the one across the border and the moving one
    // remain.
    EXPECT_EQ(m_World.GetEntities().size(), 2u);

    // Loading the chunk again keeps one entity per id.
    m_vChunks[0]->DecodeForLoad();
    m_vChunks[0]->LoadEntities(m_Application.GetJsonSerializer());
    m_World.PreTick();
    // The inner entity is back. The one across the border was still there, so it is the same
    // object and not a second copy.
    EXPECT_EQ(m_World.GetEntities().size(), 3u);
    EXPECT_EQ(m_World.FindEntity(uiAcross), pAcross);
}
