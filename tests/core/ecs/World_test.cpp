/*
 * Follows a World from setup to unloading: which systems it creates and in what order, how
 * entities move from pending to active to removed, and how cameras, pausing and spawning behave.
 * New entities wait in a pending list until PreTick takes them in, which is why most tests run a
 * PreTick or a whole Frame before looking them up. The order of callbacks is checked through the
 * shared Calls() list, filled by the recording entity, component and system classes.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "EcsTestSupport.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/ecs/systems/ScriptSystem.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "humanoids/Player.h"
#include "humanoids/enemies/SpiderMonster.h"
#include "weapons/WeaponManager.h"

namespace
{
using WorldTest = EcsTest;

// Turns the system list into readable names for comparison. A render system in the list would come
// out as "Other", so the expected lists also prove that it is kept apart from the rest.
std::vector<std::string> SystemNames(const World& world)
{
    std::vector<std::string> vNames;
    for (const ComponentSystem* pSystem : world.GetSystems())
    {
        if (dynamic_cast<const ScriptSystem*>(pSystem))
            vNames.push_back("Script");
        else if (dynamic_cast<const PhysicsSystem*>(pSystem))
            vNames.push_back("Physics");
        else if (dynamic_cast<const AudioSystem*>(pSystem))
            vNames.push_back("Audio");
        else if (dynamic_cast<const ChunkSystem*>(pSystem))
            vNames.push_back("Chunk");
        else
            vNames.push_back("Other");
    }
    return vNames;
}

TEST_F(WorldTest, ANewWorldListsScriptPhysicsAudioChunkAndGetsAMainCamera)
{
    // Set before Initialize, which creates the render system that takes the texture over.
    m_World.SetGroundTexture("Content/Ground.png");
    m_World.Initialize();
    EXPECT_EQ(SystemNames(m_World), (std::vector<std::string>{"Script", "Physics", "Audio", "Chunk"}));
    ASSERT_NE(m_World.GetRenderSystem(), nullptr);
    EXPECT_EQ(m_World.GetSystem<PhysicsSystem>(), m_World.GetPhysicsSystem());
    EXPECT_EQ(m_World.GetPhysicsSystem()->GetGridSize(), glm::vec3(256.0f, 128.0f, 256.0f));
    EXPECT_EQ(m_World.GetPhysicsSystem()->GetMaxParticles(), 150000u);
    EXPECT_EQ(m_World.GetChunkSystem()->GetWorldSize(), glm::uvec2(256, 256));
    // The far corner of the ground layer: with a size of 256 the last index is 255, so this voxel
    // exists only if the chunks cover the whole grid.
    const Voxel* pGround = m_World.GetPhysicsSystem()->GetGrid().GetVoxel(255u, 0u, 255u);
    ASSERT_NE(pGround, nullptr) << "the grid addresses the chunk the chunk system loaded";
    EXPECT_TRUE(pGround->IsActive());
    EXPECT_EQ(m_World.GetRenderSystem()->GetFloorTexture(), "Content/Ground.png");
    EXPECT_NE(m_Application.GetJobManager().GetJobGroup(m_World.GetJobGroup()), nullptr);

    Camera* pCamera = m_World.GetMainCamera();
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pCamera->GetName(), "Main Camera");
    EXPECT_TRUE(pCamera->IsMainCamera());
    // Even the world's own camera starts as pending, though it is already the main camera.
    EXPECT_EQ(m_World.GetPendingEntities(), std::vector<Entity*>{pCamera});
    m_World.Unload();
    EXPECT_TRUE(m_World.GetSystems().empty());
    EXPECT_EQ(m_World.GetRenderSystem(), nullptr);
}

TEST_F(WorldTest, AFileWorldListsScriptAudioPhysicsChunk)
{
    // The systems are set as physics, chunk, audio, yet the list comes out as script, audio,
    // physics, chunk: the order is the world's own and not that of these calls. The script system
    // is added without being set.
    m_World.SetPhysicsSystem(new PhysicsSystem(&m_World, glm::vec3(64.0f), 1, 10, glm::uvec3(64)));
    m_World.SetChunkSystem(new ChunkSystem(&m_World, {}, glm::uvec2(64), glm::uvec2(64)));
    m_World.SetAudioSystem(new AudioSystem(&m_World));
    m_World.PreLoad();
    m_World.Initialize();
    EXPECT_TRUE(m_World.IsLoadedFromFile());
    EXPECT_EQ(SystemNames(m_World), (std::vector<std::string>{"Script", "Audio", "Physics", "Chunk"}));
    EXPECT_NE(m_World.GetRenderSystem(), nullptr);
    m_World.Unload();
}

TEST_F(WorldTest, AFailedReadFreesWhatTheReaderCreated)
{
    auto* pWorld = new World(&m_Application);
    pWorld->SetAudioSystem(new AudioSystem(pWorld));
    pWorld->AddEntity(new Entity(pWorld));
    // The world never gets as far as Initialize or Unload, so its destructor alone must free the
    // audio system and the pending entity. A leak checker is what would tell.
    EXPECT_FALSE(pWorld->PreLoad("Content/Missing.wld"));
    delete pWorld;
}

TEST_F(WorldTest, WithinAFrameEntitiesRunBeforeSystemsAndTheNewEntityIsSetUpInOrder)
{
    m_World.AddSystem(new RecordingSystem(&m_World, "System"));
    // Subscribed before the first PreTick, since Added fires when the entity leaves the pending
    // list, not when AddEntity is called.
    m_World.OnEntityAdded.Subscribe(Delegate<Entity*>([](Entity* p) { Record(p->GetName(), "Added"); }, this));
    RecordingEntity* pEntity = AddNamed<RecordingEntity>("E");
    pEntity->AddComponent<RecordingComponent>();

    m_World.PreTick();
    m_World.Tick(0.016f);
    m_World.FixedTick(m_Timer);
    m_World.PostFixedTick(m_Timer);
    m_World.PostTick(0.016f);
    m_World.OnDrawGizmos(0.016f);
    // The component is awake and announced to the systems before its entity's Awake, and it starts
    // before its entity's Start. In each later phase the entity comes before the system.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "E.Added", "E.Component.Awake", "System.OnComponentAdded", "E.Awake", "E.PreTick",
                           "E.Component.Start", "E.Start", "E.Tick", "System.Tick", "E.FixedTick", "System.FixedTick",
                           "E.PostFixedTick", "System.PostFixedTick", "E.PostTick", "System.PostTick",
                           "E.OnDrawGizmos", "System.OnDrawGizmos"}));

    // A component added to an active entity is awoken at the next pre-tick and started in that frame.
    Calls().clear();
    // A class of its own, with its own rttr type, so the entity ends up with two components of
    // different types.
    struct Late : RecordingComponent
    {
        using RecordingComponent::RecordingComponent;
        RTTR_ENABLE(RecordingComponent)
    };
    pEntity->AddComponent<Late>();
    m_World.PreTick();
    m_World.Tick(0.016f);
    // Only the new component goes through Awake and Start; the entity and its first component do
    // not repeat theirs.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"E.Component.Awake", "System.OnComponentAdded", "E.PreTick",
                                                 "E.Component.Start", "E.Tick", "System.Tick"}));

    Calls().clear();
    pEntity->Destroy();
    // One removal each for the first component and for Late, sent during Destroy itself and not at
    // the next frame.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"System.OnComponentRemoved", "System.OnComponentRemoved"}));
}

TEST_F(WorldTest, EntitiesBecomeFindableOnlyAtTheNextPreTick)
{
    Entity* pEntity = AddNamed("Crate");
    pEntity->AddTag("Loot");
    // FindEntity searches only active entities, by name or by id, while FindEntityAll includes the
    // pending ones.
    EXPECT_EQ(m_World.FindEntity("Crate"), nullptr);
    EXPECT_EQ(m_World.FindEntity(pEntity->GetId()), nullptr);
    EXPECT_EQ(m_World.FindEntityAll(pEntity->GetId()), pEntity);
    m_World.PreTick();
    EXPECT_EQ(m_World.FindEntity("Crate"), pEntity);
    EXPECT_EQ(m_World.FindEntity(pEntity->GetId()), pEntity);
    Entity* pSecond = AddNamed("Crate");
    m_World.PreTick();
    // Names need not be unique: every match is returned, in the order in which the entities were
    // added.
    EXPECT_EQ(m_World.FindEntities("Crate"), (std::vector<Entity*>{pEntity, pSecond}));
    EXPECT_EQ(m_World.FindEntitiesWithTag("Loot"), std::vector<Entity*>{pEntity});

    pEntity->Destroy();
    // No frame has run since Destroy, so the entity is still listed and its pointer is still
    // valid.
    EXPECT_EQ(m_World.FindEntity("Crate"), pEntity);
    EXPECT_EQ(m_World.FindEntityAll(pEntity->GetId()), pEntity);
}

TEST_F(WorldTest, AnEntityRemovedWhilePendingIsFreedWithoutEverBeingAdded)
{
    std::vector<std::string> vEvents;
    m_World.OnEntityAdded.Subscribe(Delegate<Entity*>([&](Entity*) { vEvents.push_back("Added"); }, this));
    m_World.OnEntityRemoved.Subscribe(Delegate<Entity*>([&](Entity*) { vEvents.push_back("Removed"); }, this));
    RecordingEntity* pEntity = AddNamed<RecordingEntity>("E");
    m_World.RemoveEntity(pEntity);
    // The repeated call must change nothing: a second Removed event would show in the list below.
    m_World.RemoveEntity(pEntity);
    Frame();
    EXPECT_EQ(vEvents, std::vector<std::string>{"Removed"});
    // The entity never became active, so none of its callbacks ran, not even Awake.
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(m_World.GetEntities().empty());
}

TEST_F(WorldTest, AnEntityAddedByAnAddedHandlerWaitsForTheNextPreTick)
{
    Entity* pLate = nullptr;
    m_World.OnEntityAdded.Subscribe(Delegate<Entity*>(
        [&](Entity*) {
            // Late raises the same event when its own turn comes, so without this check the
            // handler would add another entity at every PreTick.
            if (!pLate)
                pLate = AddNamed("Late");
        },
        this));
    AddNamed("First");
    m_World.PreTick();
    // Only First was taken in. An entity added during the pass stays out of it, so a handler
    // cannot lengthen the list being worked through.
    EXPECT_EQ(m_World.GetEntities().size(), 1u);
    EXPECT_EQ(m_World.GetPendingEntities(), std::vector<Entity*>{pLate});
    m_World.PreTick();
    EXPECT_EQ(m_World.FindEntity("Late"), pLate);
}

TEST_F(WorldTest, FindEntitiesOfTypeMatchesTheExactClassOnly)
{
    struct RedPlayer : Player
    {
        using Player::Player;
        // Gives the subclass its own rttr type. Without it get_type on such an object would answer
        // with a base class, and P2 would not put the exact match to the test.
        RTTR_ENABLE(Player)
    };
    Player* pPlayer = AddNamed<Player>("P1");
    AddNamed<RedPlayer>("P2");
    WeaponManager* pWeapons = AddNamed<WeaponManager>("Weapons");
    AddNamed("Plain");
    m_World.PreTick();
    EXPECT_EQ(m_World.FindEntitiesOfType<Player>(), std::vector<Player*>{pPlayer});
    EXPECT_EQ(m_World.FindEntitiesOfType<WeaponManager>(), std::vector<WeaponManager*>{pWeapons});
}

TEST_F(WorldTest, SpawnEntityCreatesTheReflectedClassWithItsTransform)
{
    // Built from Euler angles in radians, so this is a turn of one radian about the y axis.
    const glm::quat rotation(glm::vec3(0.0f, 1.0f, 0.0f));
    // The class is looked up by its registered name, which contains a space, and not by its C++
    // name.
    Entity* pSpawned = m_World.SpawnEntity(rttr::type::get_by_name("Spider Monster"), glm::vec3(1.0f, 2.0f, 3.0f), rotation,
                                           glm::vec3(2.0f));
    ASSERT_NE(pSpawned, nullptr);
    EXPECT_NE(dynamic_cast<SpiderMonster*>(pSpawned), nullptr);
    EXPECT_EQ(pSpawned->GetWorld(), &m_World);
    // Spawning also adds the entity to the world, where it waits for the next PreTick like any
    // other.
    EXPECT_EQ(m_World.GetPendingEntities(), std::vector<Entity*>{pSpawned});
    EXPECT_EQ(pSpawned->GetTransform()->GetWorldPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(pSpawned->GetTransform()->GetWorldRotation(), rotation);
    EXPECT_EQ(pSpawned->GetTransform()->GetWorldScale(), glm::vec3(2.0f));
}

TEST_F(WorldTest, SpawnEntityRefusesAClassThatIsNoEntity)
{
    // BoxCollider is a reflected type but not an entity: the call returns null, adds nothing and
    // leaves a single log entry. The quaternion takes w first, so it is the identity.
    EXPECT_EQ(m_World.SpawnEntity(rttr::type::get<BoxCollider>(), glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                  glm::vec3(1.0f)),
              nullptr);
    EXPECT_TRUE(m_World.GetPendingEntities().empty());
    const auto& vEntries = m_Application.GetLogger().GetEntries();
    ASSERT_EQ(vEntries.size(), 1u);
    EXPECT_EQ(vEntries[0]->m_Level, 1);
    EXPECT_EQ(vEntries[0]->m_sCategory, "World");
    EXPECT_EQ(vEntries[0]->m_sMessage, "Failed to spawn entity because its not base of Entity, Type: BoxCollider");
}

TEST_F(WorldTest, RemovingTheMainCameraClearsTheWorldsPointer)
{
    m_World.Initialize();
    // Brings the camera from pending to active, so that the removal of an active entity is tested.
    Frame();
    Camera* pCamera = m_World.GetMainCamera();
    ASSERT_NE(pCamera, nullptr);
    pCamera->Destroy();
    // Cleared within Destroy, before the frame that follows.
    EXPECT_EQ(m_World.GetMainCamera(), nullptr);
    Frame();
    // Resume marks the main camera as changed, so it has to cope with a world that has none.
    m_World.Resume();
    EXPECT_EQ(m_World.GetMainCamera(), nullptr);
    m_World.Unload();
}

TEST_F(WorldTest, MakingACameraMainClearsThePreviousOnesFlag)
{
    Camera* pFirst = AddNamed<Camera>("First");
    Camera* pSecond = AddNamed<Camera>("Second");
    // Both cameras are still pending, as no PreTick has run: becoming the main camera does not
    // depend on being active.
    m_World.SetMainCamera(pFirst);
    m_World.SetMainCamera(pSecond);
    EXPECT_FALSE(pFirst->IsMainCamera());
    EXPECT_TRUE(pSecond->IsMainCamera());
    EXPECT_EQ(m_World.GetMainCamera(), pSecond);
}

TEST_F(WorldTest, PauseAndResumeStopAndRestartTheJobGroupAndFireTheirEvents)
{
    m_World.Initialize();
    std::vector<std::string> vEvents;
    m_World.OnPause.Subscribe(Delegate<World*>([&](World*) { vEvents.push_back("Pause"); }, this));
    m_World.OnResume.Subscribe(Delegate<World*>([&](World*) { vEvents.push_back("Resume"); }, this));
    // Put both values into the state that Resume has to undo: the fade-out must end and the camera
    // must be marked as changed, so the checks below cannot pass on leftovers.
    m_World.GetRenderSystem()->m_bFadeOut = true;
    m_World.GetMainCamera()->SetChanged(false);

    m_World.Pause();
    EXPECT_TRUE(m_Application.GetJobManager().IsJobGroupPaused(m_World.GetJobGroup()));
    // A paused group is not handed out: the lookup gives null although the group still exists, and
    // only IsJobGroupPaused tells it from a removed one.
    EXPECT_EQ(m_Application.GetJobManager().GetJobGroup(m_World.GetJobGroup()), nullptr);
    m_World.Resume();
    EXPECT_FALSE(m_Application.GetJobManager().IsJobGroupPaused(m_World.GetJobGroup()));
    EXPECT_EQ(vEvents, (std::vector<std::string>{"Pause", "Resume"}));
    EXPECT_FALSE(m_World.GetRenderSystem()->m_bFadeOut);
    EXPECT_TRUE(m_World.GetMainCamera()->IsChanged());
    m_World.Unload();
}

TEST_F(WorldTest, UnloadTearsDownAndFreesEveryEntity)
{
    m_World.Initialize();
    Entity* pParent = AddNamed("Parent");
    AddNamed("Child")->SetParent(pParent);
    Frame();
    // Added after the frame, so it is still pending when the world unloads.
    AddNamed("Pending");
    int iRemoved = 0;
    m_World.OnEntityRemoved.Subscribe(Delegate<Entity*>([&](Entity*) { ++iRemoved; }, this));
    m_World.Unload();
    // Main camera, parent, child and the pending entity make four. The child counts once, although
    // its parent goes as well.
    EXPECT_EQ(iRemoved, 4);
    EXPECT_TRUE(m_World.GetEntities().empty());
    EXPECT_TRUE(m_World.GetPendingEntities().empty());
    EXPECT_TRUE(m_World.GetEntitiesToDelete().empty());
    // The world still knows its group id after unloading, but the job manager no longer has a
    // group under it.
    EXPECT_EQ(m_Application.GetJobManager().GetJobGroup(m_World.GetJobGroup()), nullptr);
}
} // namespace
