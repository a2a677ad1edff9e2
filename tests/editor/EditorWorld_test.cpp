// The editor world: its systems for a chunk grid, ticking gated by the play state, and the camera
// brackets around saves.
#include <rapidjson/document.h>

#include "EditorHarness.h"
#include "core/ecs/Camera.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/serialization/JsonSerializer.h"
#include "editor/EditorCamera.h"

namespace
{
// Counts the entity hooks its world runs.
class CountingEntity final : public Entity
{
public:
    explicit CountingEntity(World* pWorld) : Entity(pWorld) {}

    void Awake() override { ++m_iAwakes; }
    void Tick(float deltaSeconds) override
    {
        // Tick is the one hook here that still runs the base version; the others only count.
        Entity::Tick(deltaSeconds);
        ++m_iTicks;
    }
    void FixedTick(const GameTimer&) override { ++m_iFixedTicks; }
    void PostFixedTick(const GameTimer&) override { ++m_iPostFixedTicks; }
    void PostTick(float) override { ++m_iPostTicks; }

    int m_iAwakes = 0;
    int m_iTicks = 0;
    int m_iFixedTicks = 0;
    int m_iPostFixedTicks = 0;
    int m_iPostTicks = 0;
};

class EditorWorldTest : public EditorHarness
{
protected:
    // The edit world of a new world with the grid, placed on the stack by the next frame.
    EditorWorld* NewWorld(uint32_t uiChunks)
    {
        GetEditor().NewWorld(false, uiChunks, uiChunks);
        RunFrames(1);
        // The world is fetched after the frame because NewWorld only requests it; before that
        // frame the previous edit world would be returned.
        return GetEditWorld();
    }

    // Looks through the pending entities as well as the listed ones, so an entity added since the
    // last frame is found too. Those already marked destroyed are skipped, and the world keeps
    // ownership of the results.
    std::vector<Entity*> FindAll(const World& world, const std::string& sName) const
    {
        std::vector<Entity*> vFound;
        for (const std::vector<Entity*>* pList : {&world.GetEntities(), &world.GetPendingEntities()})
            for (Entity* pEntity : *pList)
                if (pEntity->GetName() == sName && !pEntity->IsDestroyed())
                    vFound.push_back(pEntity);
        return vFound;
    }

    // The stored root entities of a world file, by name.
    std::vector<std::string> StoredNames(const std::string& sPath)
    {
        rapidjson::Document document;
        // A failed parse is reported with EXPECT because the ASSERT macros return without a value
        // and cannot be used in a function that returns one.
        EXPECT_TRUE(m_Application.GetJsonSerializer().ParseText(ReadFile(sPath), sPath, document));
        std::vector<std::string> vNames;
        // Walks the root entities chunk by chunk, so the names come in chunk order and children
        // are left out.
        for (const auto& chunk : document["World"]["ChunkData"]["Chunks"].GetArray())
            for (const auto& entity : chunk["RootEntities"].GetArray())
                vNames.emplace_back(entity["Name"].GetString());
        return vNames;
    }
};

TEST_F(EditorWorldTest, TheChunkGridGivesThePhysicsGridAndTheChunks)
{
    struct Case
    {
        uint32_t uiChunks;
        glm::vec3 grid;
    };
    // One chunk gives a physics grid 256 wide, while two and five chunks both give 768, which is
    // three chunks of 256. The height stays at 128.
    const Case cases[] = {{1, {256, 128, 256}}, {2, {768, 128, 768}}, {5, {768, 128, 768}}};
    for (const Case& c : cases)
    {
        EditorWorld* pWorld = NewWorld(c.uiChunks);
        ASSERT_EQ(GetWorlds().GetCurrentWorld(), pWorld);
        EXPECT_EQ(pWorld->GetPhysicsSystem()->GetGridSize(), c.grid) << c.uiChunks;
        EXPECT_EQ(pWorld->GetPhysicsSystem()->GetMaxParticles(), 150000u);
        const ChunkSystem* pChunks = pWorld->GetChunkSystem();
        // The world size follows the chunk count even where the physics grid does not: two chunks
        // give 512 against a grid of 768, five give 1280 against the same 768.
        EXPECT_EQ(pChunks->GetWorldSize(), glm::uvec2(256 * c.uiChunks));
        EXPECT_EQ(pChunks->GetChunks().size(), c.uiChunks * c.uiChunks);
        // Coordinates start at zero on both axes, and each chunk must report the position it is
        // looked up by.
        for (uint32_t x = 0; x < c.uiChunks; ++x)
            for (uint32_t z = 0; z < c.uiChunks; ++z)
            {
                const Chunk* pChunk = pChunks->GetChunk(glm::ivec2(x, z));
                ASSERT_NE(pChunk, nullptr);
                EXPECT_EQ(pChunk->GetCoordinates(), glm::ivec2(x, z));
            }
        // Script, physics, audio and chunk systems, in that order.
        ASSERT_EQ(pWorld->GetSystems().size(), 4u);
        EXPECT_EQ(pWorld->GetSystems()[1], pWorld->GetPhysicsSystem());
        EXPECT_EQ(pWorld->GetSystems()[3], pWorld->GetChunkSystem());
    }
}

TEST_F(EditorWorldTest, OnlyPlayingRunsTheEntitiesHooksWhileThePreTickAlwaysRuns)
{
    EditorWorld* pWorld = GetEditWorld();
    auto* pEntity = new CountingEntity(pWorld);
    pWorld->AddEntity(pEntity);
    for (const EditorPlayState state : {EPS_EDITING, EPS_PAUSED})
    {
        // The state is written directly instead of calling Play, so the entity under test stays in
        // the world being ticked and is not swapped for a copy.
        GetEditor().m_eState = state;
        RunFrames(3);
    }
    // Six frames have passed, three in each state, and the entity was woken exactly once although
    // none of its tick hooks ran.
    EXPECT_EQ(pEntity->m_iAwakes, 1);
    // The counters only go up, so a sum of zero means that each of them is zero.
    EXPECT_EQ(pEntity->m_iTicks + pEntity->m_iFixedTicks + pEntity->m_iPostFixedTicks + pEntity->m_iPostTicks, 0);

    // The editor's state alone, without a play copy: the world itself runs everything.
    GetEditor().m_eState = EPS_PLAYING;
    RunFrames(3);
    GetEditor().m_eState = EPS_EDITING;
    // Exactly the three playing frames are counted; the six earlier ones added nothing.
    EXPECT_EQ(pEntity->m_iTicks, 3);
    EXPECT_EQ(pEntity->m_iPostTicks, 3);
    // The test does not tie the number of fixed steps to the number of frames, so it asks only for
    // at least one and for a post hook to match each.
    EXPECT_GT(pEntity->m_iFixedTicks, 0);
    EXPECT_EQ(pEntity->m_iFixedTicks, pEntity->m_iPostFixedTicks);
    EXPECT_TRUE(pEntity->IsStarted());
}

TEST_F(EditorWorldTest, TheEditorCameraIsTheMainCameraOutsideTheListsAtTheDefaultPose)
{
    EditorWorld* pWorld = GetEditWorld();
    EditorCamera* pCamera = pWorld->GetEditorCamera();
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(pWorld->GetMainCamera(), pCamera);
    EXPECT_TRUE(pCamera->IsMainCamera());
    EXPECT_EQ(pCamera->GetName(), "Editor Camera");
    EXPECT_EQ(pCamera->GetTransform()->GetWorldPosition(), glm::vec3(128.0f, 256.0f, -192.0f));
    // Neither the name nor the id finds the camera, because it is kept outside the entity lists.
    // Code that walks those lists will not meet it.
    EXPECT_EQ(pWorld->FindEntity("Editor Camera"), nullptr);
    EXPECT_EQ(pWorld->FindEntityAll(pCamera->GetId()), nullptr);
    // The editor camera does not count as a game camera, and this world has no other.
    EXPECT_EQ(pWorld->FindGameCamera(), nullptr);
}

TEST_F(EditorWorldTest, ANewWorldIsSavedWithAPlayerCameraThatIsRemovedAfterEachSave)
{
    EditorWorld* pWorld = GetEditWorld();
    AddEntity(*pWorld, "Tree");
    RunFrames(1);
    // Two rounds show that the camera added for a save does not pile up: the second file must
    // again hold one Player Camera, not two.
    for (const char* path : {"Content/First.wld", "Content/Second.wld"})
    {
        GetEditor().AutoSaveWorld();
        // Gives each round's save a path of its own, replacing a file left there by an earlier
        // run.
        std::filesystem::copy_file(GetEditor().GetAutoSavePath(), path, std::filesystem::copy_options::overwrite_existing);
        // The editor camera must be back as soon as the save returns, before another frame runs.
        EXPECT_EQ(pWorld->GetMainCamera(), pWorld->GetEditorCamera());
        EXPECT_FALSE(pWorld->HasTemporaryCamera());
        RunFrames(1);
        EXPECT_TRUE(FindAll(*pWorld, "Player Camera").empty());
        std::vector<std::string> vStored = StoredNames(path);
        // Sorting makes the comparison independent of the order in which the entities were stored.
        std::sort(vStored.begin(), vStored.end());
        EXPECT_EQ(vStored, (std::vector<std::string>{"Player Camera", "Tree"})) << path;
    }

    // The file is read into a plain World, which brings no editor camera, so its main camera is
    // the one that was stored.
    World reread(&m_Application);
    ASSERT_TRUE(reread.PreLoad("Content/Second.wld"));
    Camera* pStored = reread.GetMainCamera();
    ASSERT_NE(pStored, nullptr);
    EXPECT_EQ(pStored->GetName(), "Player Camera");
    // The stored camera has the same position as the editor camera's default pose.
    EXPECT_EQ(pStored->GetTransform()->GetWorldPosition(), glm::vec3(128.0f, 256.0f, -192.0f));
    // The angle is compared with a tolerance because converting a rotation to Euler angles can
    // round.
    EXPECT_NEAR(pStored->GetTransform()->GetWorldEulerAngles().x, 45.0f, 1e-3f);
}

TEST_F(EditorWorldTest, AWorldWithItsOwnCameraKeepsItAndTheEditorCameraStartsAtIt)
{
    EditorWorld* pWorld = GetEditWorld();
    auto* pOwn = new Camera(pWorld);
    pOwn->SetName("Own Camera");
    // A position away from the default pose, so the check after reopening can tell which camera
    // the editor camera started from.
    pOwn->GetTransform()->SetPosition(glm::vec3(10.0f, 20.0f, 30.0f), false);
    pWorld->AddEntity(pOwn);
    RunFrames(1);
    GetEditor().AutoSaveWorld();
    RunFrames(1);
    // The save neither removed the user's camera nor added a second one beside it.
    EXPECT_EQ(FindAll(*pWorld, "Own Camera").size(), 1u);
    EXPECT_TRUE(FindAll(*pWorld, "Player Camera").empty());

    ASSERT_TRUE(GetEditor().OpenWorldFile(GetEditor().GetAutoSavePath()));
    RunFrames(1);
    EditorWorld* pOpened = GetEditWorld();
    ASSERT_NE(pOpened, pWorld);
    // The file brought a camera, so the opened world had no need to make one.
    EXPECT_FALSE(pOpened->HasTemporaryCamera());
    EXPECT_EQ(pOpened->GetMainCamera(), pOpened->GetEditorCamera());
    EXPECT_EQ(pOpened->GetEditorCamera()->GetTransform()->GetWorldPosition(), glm::vec3(10.0f, 20.0f, 30.0f));
    // The stored camera is still there for the game although the editor camera is the main one.
    ASSERT_NE(pOpened->FindGameCamera(), nullptr);
    EXPECT_EQ(pOpened->FindGameCamera()->GetName(), "Own Camera");
}

TEST_F(EditorWorldTest, UseEditorCameraRemovesOnlyTheCameraTheWorldMade)
{
    // The world had no camera when it was placed, and no save has run since; the user adds one.
    GetEditor().GetUserSettings().SetAutoSaveEnabled(false);
    EditorWorld* pWorld = NewWorld(1);
    ASSERT_TRUE(pWorld->HasTemporaryCamera());
    auto* pAdded = new Camera(pWorld);
    pAdded->SetName("Added Camera");
    pWorld->AddEntity(pAdded);
    RunFrames(1);

    // A camera the user added is taken before the world makes one.
    pWorld->UseGameCamera();
    EXPECT_EQ(pWorld->GetMainCamera(), pAdded);
    // Switching back must leave the added camera alone, even though the world was holding a
    // temporary camera when it was added.
    pWorld->UseEditorCamera();
    RunFrames(1);
    EXPECT_EQ(FindAll(*pWorld, "Added Camera").size(), 1u);
    EXPECT_FALSE(pAdded->IsDestroyed());
    EXPECT_EQ(pWorld->GetMainCamera(), pWorld->GetEditorCamera());
    EXPECT_FALSE(pAdded->IsMainCamera());

    // Once it is gone, the world makes its own again and removes only that one.
    pWorld->RemoveEntity(pAdded);
    RunFrames(1);
    pWorld->UseGameCamera();
    // Asserted before the name is read: with no game camera left, the world has to supply a new
    // one and not keep the editor's.
    ASSERT_NE(pWorld->GetMainCamera(), pWorld->GetEditorCamera());
    EXPECT_EQ(pWorld->GetMainCamera()->GetName(), "Player Camera");
    pWorld->UseEditorCamera();
    RunFrames(1);
    EXPECT_TRUE(FindAll(*pWorld, "Player Camera").empty());
}
} // namespace
