// World files: the chunked layout written and read back, the flat layout read, refused versions and
// malformed documents, and the places that read and write worlds (opening, the editor's default map
// and auto-save).

#include <rapidjson/document.h>

#include "WorldFixture.h"
#include "core/ecs/Chunk.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/serialization/JsonSerializer.h"
#include "editor/EditorCamera.h"
#include "editor/EditorWorld.h"
#include "resources/VoxModel.h"
#include "resources/VoxModelFrame.h"

namespace
{
// A valid chunked document of 3 x 3 chunks; chunk (1, 2) holds the camera and a linked pair, chunk
// (2, 0) an entity with id 41.
std::string ChunkedText(const std::string& sChunkData = "")
{
    std::string chunks;
    for (int i = 0; i < 9; ++i)
    {
        std::string roots;
        if (i == 5)
            roots = R"({"EntityType":"Camera","ID":30,"Name":"Eye","IsMainCamera":true},)"
                    R"({"EntityType":"DocLinkedEntity","ID":31,"Name":"A","Target":32},)"
                    R"({"EntityType":"Entity","ID":32,"Name":"B"})";
        if (i == 6)
            roots = R"({"EntityType":"Entity","ID":41,"Name":"Far"})";
        chunks += std::string(i ? "," : "") + "{\"RootEntities\":[" + roots + "]}";
    }
    const std::string chunkData = sChunkData.empty() ? R"("ChunkGrid":[3,3],"ChunkSize":[256,256],"CameraChunkIndex":[1,2],"Chunks":[)" + chunks + "]"
                                                     : sChunkData;
    return R"({"Version":1.1,"World":{"GroundTexture":"Ground.png","Physics":{"MaxParticles":1000,"VoxelSize":1,"GridSize":[768,128,768]},"ChunkData":{)" +
           chunkData + "}}}";
}

const char* FlatText = R"({"Version":1.02,"World":{"GroundTexture":"","Physics":{"MaxParticles":50,"VoxelSize":2,)"
                       R"("GridSize":[512.0,64,300.5]},"RootEntities":[{"EntityType":"DocLinkedEntity","ID":17,"Name":"A",)"
                       R"("Target":18,"Children":[{"EntityType":"Entity","ID":18,"Name":"Child"}]},)"
                       R"({"EntityType":"NoSuchClass","ID":90},{"EntityType":"Entity","ID":19,"Name":"C"}]}})";

class WorldFileTest : public WorldFixture
{
protected:
    // A world with a 3 x 3 chunk table, every chunk loaded, as the chunk streaming leaves a world.
    World* MakeChunkedWorld()
    {
        auto* pWorld = new World(&m_Application);
        pWorld->SetPhysicsSystem(
            new PhysicsSystem(pWorld, glm::vec3(768.0f, 128.0f, 768.0f), 1, 1000, glm::uvec3(256, 128, 256)));
        pWorld->SetAudioSystem(new AudioSystem(pWorld));
        std::unordered_map<int, Chunk*> mChunks;
        for (int x = 0; x < 3; ++x)
            for (int z = 0; z < 3; ++z)
            {
                auto* pChunk = new Chunk(pWorld, glm::ivec2(x, z));
                pChunk->SetLoaded(true);
                mChunks.emplace(x + 3 * z, pChunk);
            }
        pWorld->SetChunkSystem(new ChunkSystem(pWorld, std::move(mChunks), glm::uvec2(256), glm::uvec2(768)));
        pWorld->PreLoad();
        return pWorld;
    }

    bool Save(World* pWorld, const std::string& path)
    {
        int calls = 0;
        bool bResult = false;
        m_Serializer.SaveWorld(path, pWorld, [&](bool bSaved) {
            ++calls;
            bResult = bSaved;
        });
        EXPECT_EQ(calls, 1);
        return bResult;
    }

    rapidjson::Document Parse(const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        EXPECT_FALSE(document.HasParseError());
        return document;
    }

    // Nothing of a refused world was built.
    void ExpectNothingBuilt(const World& world, const std::string& context)
    {
        EXPECT_EQ(world.GetPhysicsSystem(), nullptr) << context;
        EXPECT_EQ(world.GetAudioSystem(), nullptr) << context;
        EXPECT_EQ(world.GetChunkSystem(), nullptr) << context;
        EXPECT_TRUE(world.GetPendingEntities().empty()) << context;
        EXPECT_TRUE(world.GetGroundTexture().empty()) << context;
    }
};

TEST_F(WorldFileTest, AWorldOfSeveralChunksIsSavedReopenedAndSavedAgainUnchanged)
{
    World* pWorld = MakeChunkedWorld();
    auto* pCamera = AddNamed<Camera>(*pWorld, "Eye", glm::vec3(300.0f, 5.0f, 600.0f));
    pWorld->SetMainCamera(pCamera);
    auto* pA = AddNamed<DocLinkedEntity>(*pWorld, "A", glm::vec3(260.0f, 0.0f, 700.0f));
    auto* pB = AddNamed(*pWorld, "B", glm::vec3(511.0f, 0.0f, 512.0f));
    pA->m_pTarget = pB;
    auto* pFar = AddNamed(*pWorld, "Far", glm::vec3(700.0f, 0.0f, 10.0f));
    AddNamed(*pWorld, "FarChild")->SetParent(pFar);
    AddNamed(*pWorld, "Outside", glm::vec3(-50.0f, 0.0f, 5000.0f));
    pWorld->PreTick();
    AddNamed(*pWorld, "NotYetActive");
    ASSERT_TRUE(Save(pWorld, "Worlds/Three.wld"));

    const std::string text = m_FileSystem.Contents("Worlds/Three.wld");
    const rapidjson::Document document = Parse(text);
    const rapidjson::Value& chunkData = document["World"]["ChunkData"];
    EXPECT_EQ(chunkData["ChunkGrid"][0].GetUint(), 3u);
    EXPECT_EQ(chunkData["ChunkSize"][1].GetUint(), 256u);
    EXPECT_EQ(chunkData["CameraChunkIndex"][0].GetUint(), 1u);
    EXPECT_EQ(chunkData["CameraChunkIndex"][1].GetUint(), 2u);
    ASSERT_EQ(chunkData["Chunks"].Size(), 9u);
    const auto names = [&](int element) {
        std::vector<std::string> vNames;
        for (const auto& entity : chunkData["Chunks"][element]["RootEntities"].GetArray())
            vNames.emplace_back(entity["Name"].GetString());
        return vNames;
    };
    // Element x * 3 + z is chunk (x, z); an entity outside the world goes to the chunk at its edge.
    EXPECT_EQ(names(5), (std::vector<std::string>{"Eye", "A", "B"}));
    EXPECT_EQ(names(6), (std::vector<std::string>{"Far"}));
    EXPECT_EQ(names(2), (std::vector<std::string>{"Outside"}));
    EXPECT_EQ(text.find("NotYetActive"), std::string::npos);

    World reopened(&m_Application);
    ASSERT_TRUE(reopened.PreLoad("Worlds/Three.wld"));
    EXPECT_EQ(reopened.GetPath(), "Worlds/Three.wld");
    EXPECT_EQ(reopened.GetPhysicsSystem()->GetGridSize(), glm::vec3(768.0f, 128.0f, 768.0f));
    EXPECT_EQ(reopened.GetChunkSystem()->GetWorldSize(), glm::uvec2(768));
    ASSERT_EQ(reopened.GetSystems().size(), 4u);
    EXPECT_EQ(reopened.GetSystems()[1], reopened.GetAudioSystem());
    // Only the camera's chunk is in the world at once; the others keep their documents.
    EXPECT_EQ(reopened.GetPendingEntities().size(), 3u);
    EXPECT_EQ(reopened.GetMainCamera()->GetName(), "Eye");
    EXPECT_EQ(reopened.GetChunkSystem()->GetChunks().at(2 + 3 * 0)->GetRootEntities().Size(), 1u);
    reopened.PreTick();
    auto* pReadA = static_cast<DocLinkedEntity*>(FindByName(reopened, "A"));
    ASSERT_NE(pReadA, nullptr);
    EXPECT_EQ(pReadA->m_pTarget, FindByName(reopened, "B"));
    ASSERT_TRUE(Save(&reopened, "Worlds/Again.wld"));
    EXPECT_EQ(m_FileSystem.Contents("Worlds/Again.wld"), text);

    delete pWorld;
}

TEST_F(WorldFileTest, AStaticEntityAcrossABorderIsWrittenIntoBothChunksAndReadBackOnce)
{
    VoxModel model("Across.vox");
    VoxModelFrame frame;
    frame.m_vSize = glm::vec3(8.0f, 4.0f, 4.0f);
    frame.m_pOwner = &model;
    World* pWorld = MakeChunkedWorld();
    AddNamed<Camera>(*pWorld, "Eye", glm::vec3(100.0f, 5.0f, 100.0f));
    AddNamed<Camera>(*pWorld, "Second Eye", glm::vec3(300.0f, 5.0f, 100.0f));
    Entity* pAcross = AddNamed(*pWorld, "Across", glm::vec3(255.0f, 2.0f, 8.0f));
    pAcross->SetStatic(true);
    pAcross->AddComponent<VoxRenderer>()->SetModelFrame(&frame, false);
    pWorld->PreTick();
    ASSERT_TRUE(Save(pWorld, "Worlds/Across.wld"));

    const rapidjson::Document document = Parse(m_FileSystem.Contents("Worlds/Across.wld"));
    const rapidjson::Value& chunkData = document["World"]["ChunkData"];
    const auto ids = [&](int element) {
        std::vector<std::string> vNames;
        for (const auto& entity : chunkData["Chunks"][element]["RootEntities"].GetArray())
            vNames.push_back(std::string(entity["Name"].GetString()) + " " + std::to_string(entity["ID"].GetUint64()));
        return vNames;
    };
    const std::string across = "Across " + std::to_string(pAcross->GetId());
    // Chunk (0, 0) is element 0, chunk (1, 0) element 3; the last camera in table order names the chunk.
    EXPECT_EQ(ids(0), (std::vector<std::string>{"Eye " + std::to_string(FindByName(*pWorld, "Eye")->GetId()), across}));
    EXPECT_EQ(ids(3), (std::vector<std::string>{"Second Eye " + std::to_string(FindByName(*pWorld, "Second Eye")->GetId()), across}));
    EXPECT_EQ(chunkData["CameraChunkIndex"][0].GetUint(), 1u);
    EXPECT_EQ(chunkData["CameraChunkIndex"][1].GetUint(), 0u);

    World reopened(&m_Application);
    ASSERT_TRUE(reopened.PreLoad("Worlds/Across.wld"));
    Chunk* pCameraChunk = reopened.GetChunkSystem()->GetChunk({1, 0});
    EXPECT_TRUE(pCameraChunk->IsLoaded());
    EXPECT_EQ(pCameraChunk->GetVoxels().size(), pCameraChunk->GetCellCount()) << "the camera's chunk is resident";
    reopened.GetChunkSystem()->GetChunk({0, 0})->LoadEntities(m_Serializer);
    reopened.PreTick();
    int iAcross = 0;
    for (const Entity* pEntity : reopened.GetEntities())
        iAcross += pEntity->GetName() == "Across" ? 1 : 0;
    EXPECT_EQ(iAcross, 1);
    EXPECT_EQ(reopened.GetEntities().size(), 3u);
    delete pWorld;
}

TEST_F(WorldFileTest, ReadingRaisesTheIdCounterPastEveryStoredId)
{
    m_FileSystem.SetContents("Chunked.wld", ChunkedText());
    World chunked(&m_Application);
    ASSERT_TRUE(m_Serializer.LoadWorld(&chunked, "Chunked.wld"));
    EXPECT_GE(Entity::PeekNextId(), 42u);
    EXPECT_EQ(chunked.GetPhysicsSystem()->GetGridSize(), glm::vec3(768.0f, 128.0f, 768.0f));
    EXPECT_EQ(chunked.GetGroundTexture(), "Ground.png");

    const std::string highFlat = std::string(FlatText).replace(std::string(FlatText).find("\"ID\":19"), 7, "\"ID\":4100000");
    m_FileSystem.SetContents("Flat.wld", highFlat);
    World flat(&m_Application);
    ASSERT_TRUE(m_Serializer.LoadWorld(&flat, "Flat.wld"));
    EXPECT_GE(Entity::PeekNextId(), 4100001u);
    const Entity made(nullptr);
    EXPECT_GT(made.GetId(), 4100000u);
}

TEST_F(WorldFileTest, TheFlatLayoutIsReadWithAllItsEntitiesAtOnce)
{
    for (const char* szVersion : {"1.02", "1", "0.5"})
    {
        std::string text = FlatText;
        text.replace(text.find("1.02"), 4, szVersion);
        World world(&m_Application);
        ASSERT_TRUE(m_Serializer.ReadWorld(&world, Parse(text))) << szVersion;
        // The voxel grid holds whole cells.
        EXPECT_EQ(world.GetPhysicsSystem()->GetGridSize(), glm::vec3(512.0f, 64.0f, 300.0f));
        EXPECT_EQ(world.GetPhysicsSystem()->GetVoxelSize(), 2u);
        EXPECT_EQ(world.GetPhysicsSystem()->GetChunkSize(), glm::uvec3(256, 128, 256));
        EXPECT_EQ(world.GetChunkSystem()->GetWorldSize(), glm::uvec2(512, 300));
        // The unregistered class is skipped; the child comes with its root.
        ASSERT_EQ(world.GetPendingEntities().size(), 3u);
        EXPECT_EQ(world.GetPendingEntities()[0]->GetId(), 17u);
        world.PreTick();
        EXPECT_EQ(static_cast<DocLinkedEntity*>(world.GetEntities()[0])->m_pTarget, world.GetEntities()[1]);
    }
}

TEST_F(WorldFileTest, MalformedWorldDocumentsAreRefusedWholeWithTheirReason)
{
    const std::string valid = ChunkedText();
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    struct Case
    {
        std::string sText;
        std::string sMessage;
    };
    const std::string refused = "World document refused: ";
    const std::vector<Case> cases = {
        {"{}", refused + "missing or malformed \"Version\""},
        {"[1.1]", refused + "missing or malformed \"Version\""},
        {replaced("\"Version\":1.1", "\"Version\":\"1.1\""), refused + "missing or malformed \"Version\""},
        {replaced("\"Version\":1.1", "\"Version\":1.05"), refused + "version 1.05 is not supported"},
        {replaced("\"Version\":1.1", "\"Version\":1.0999"), refused + "version 1.0999 is not supported"},
        {replaced("\"World\":", "\"Welt\":"), refused + "missing or malformed \"World\""},
        {replaced("\"Ground.png\"", "3"), refused + "missing or malformed \"GroundTexture\""},
        {replaced("\"Physics\":", "\"Physic\":"), refused + "missing or malformed \"Physics\""},
        {replaced("\"MaxParticles\":1000", "\"MaxParticles\":-1"), refused + "missing or malformed \"MaxParticles\""},
        {replaced("\"MaxParticles\":1000", "\"MaxParticles\":4000000000"), refused + "missing or malformed \"MaxParticles\""},
        {replaced("\"VoxelSize\":1", "\"VoxelSize\":0"), refused + "missing or malformed \"VoxelSize\""},
        {replaced("[768,128,768]", "[768,128]"), refused + "missing or malformed \"GridSize\""},
        {replaced("[768,128,768]", "[768,0,768]"), refused + "missing or malformed \"GridSize\""},
        {replaced("\"ChunkData\":", "\"Chunkdata\":"), refused + "missing or malformed \"ChunkData\""},
        {replaced("\"ChunkGrid\":[3,3]", "\"ChunkGrid\":[3]"), refused + "missing or malformed \"ChunkGrid\""},
        {replaced("\"ChunkGrid\":[3,3]", "\"ChunkGrid\":[0,3]"),
         refused + "\"ChunkGrid\" [0, 3] is outside 1 to 1024 chunks along an axis"},
        {replaced("\"ChunkGrid\":[3,3]", "\"ChunkGrid\":[4000000000,3]"),
         refused + "\"ChunkGrid\" [4000000000, 3] is outside 1 to 1024 chunks along an axis"},
        {replaced("\"ChunkSize\":[256,256]", "\"ChunkSize\":[256,0]"), refused + "missing or malformed \"ChunkSize\""},
        {replaced("\"ChunkSize\":[256,256]", "\"ChunkSize\":[1024,1024]"),
         refused + "the physics window of 3072 x 128 x 3072 voxels is too large"},
        {replaced("\"CameraChunkIndex\":[1,2]", "\"CameraChunkIndex\":[-1,2]"),
         refused + "missing or malformed \"CameraChunkIndex\""},
        {replaced("\"ChunkGrid\":[3,3]", "\"ChunkGrid\":[3,4]"), refused + "\"Chunks\" holds 9 elements, \"ChunkGrid\" needs 12"},
        {replaced("{\"RootEntities\":[]}", "{\"RootEntities\":{}}"), refused + "missing or malformed \"RootEntities\""},
        {replaced("{\"RootEntities\":[]}", "7"), refused + "missing or malformed \"RootEntities\""},
        {replaced("\"Chunks\":[", "\"Chunks\":7,\"Unused\":["),
         refused + "missing or malformed \"Chunks\""},
        {std::string(FlatText).replace(std::string(FlatText).find("RootEntities"), 12, "Roots"),
         refused + "missing or malformed \"RootEntities\""},
        {replaced("\"ID\":41", "\"ID\":18446744073709551615"),
         refused + "entity id 18446744073709551615 is above 4611686018427387904"},
        {std::string(FlatText).replace(std::string(FlatText).find("300.5"), 5, "0"),
         refused + "missing or malformed \"GridSize\""},
    };
    for (const Case& testCase : cases)
    {
        const size_t firstEntry = m_Application.GetLogger().GetEntries().size();
        m_FileSystem.SetContents("Bad.wld", testCase.sText);
        World world(&m_Application);
        EXPECT_FALSE(world.PreLoad("Bad.wld")) << testCase.sMessage;
        EXPECT_EQ(Logged("JsonSerializer", firstEntry), std::vector<std::string>{testCase.sMessage});
        ExpectNothingBuilt(world, testCase.sMessage);
    }
}

TEST_F(WorldFileTest, UnreadableWorldFilesAreRefused)
{
    const std::string valid = ChunkedText();
    struct Case
    {
        std::string sPath;
        std::string sText;
        std::vector<std::string> vMessages;
    };
    const std::vector<Case> cases = {
        {"Truncated.wld", valid.substr(0, valid.size() / 2),
         {"Failed to parse JSON in Truncated.wld: Missing a closing quotation mark in string. (offset 305)"}},
        {"Empty.wld", "", {"Failed to parse JSON in Empty.wld: The document is empty. (offset 0)"}},
        {"Text.wld", "\x89PNG", {"Failed to parse JSON in Text.wld: Invalid value. (offset 0)"}},
        {"Deep.wld", std::string(2000, '[') + std::string(2000, ']'),
         {"Document nested deeper than 512 levels refused: Deep.wld"}},
        // Refused by the path, before any reading: nothing is logged, the caller reports it.
        {"Upper.WLD", valid, {}},
        {"NoExtension", valid, {}},
    };
    for (const Case& testCase : cases)
    {
        const size_t firstEntry = m_Application.GetLogger().GetEntries().size();
        m_FileSystem.SetContents(testCase.sPath, testCase.sText);
        World world(&m_Application);
        EXPECT_FALSE(m_Serializer.LoadWorld(&world, testCase.sPath)) << testCase.sPath;
        EXPECT_EQ(Logged("JsonSerializer", firstEntry), testCase.vMessages) << testCase.sPath;
        ExpectNothingBuilt(world, testCase.sPath);
    }
    World world(&m_Application);
    EXPECT_FALSE(m_Serializer.LoadWorld(&world, "Missing.wld"));
}

TEST_F(WorldFileTest, ASaveThatFailsReportsFalseAndKeepsThePreviousFile)
{
    World* pWorld = MakeChunkedWorld();
    AddNamed(*pWorld, "First");
    pWorld->PreTick();
    EXPECT_FALSE(Save(pWorld, "Worlds/Upper.WLD"));
    EXPECT_FALSE(m_FileSystem.Exists("Worlds/Upper.WLD"));
    ASSERT_TRUE(Save(pWorld, "Worlds/Kept.wld"));
    const std::string previous = m_FileSystem.Contents("Worlds/Kept.wld");
    // Without a camera at the root the index is [0, 0].
    EXPECT_NE(previous.find("\"CameraChunkIndex\":[0,0]"), std::string::npos);
    AddNamed(*pWorld, "Second");
    pWorld->PreTick();
    m_FileSystem.m_bFailWrites = true;
    EXPECT_FALSE(Save(pWorld, "Worlds/Kept.wld"));
    m_FileSystem.m_bFailWrites = false;
    m_FileSystem.m_bFailOpensForWriting = true;
    EXPECT_FALSE(Save(pWorld, "Worlds/Kept.wld"));
    EXPECT_EQ(m_FileSystem.Contents("Worlds/Kept.wld"), previous);
    delete pWorld;
}

TEST_F(WorldFileTest, AFlatWorldIsSavedChunkedOnlyWhenTheChunkedReaderTakesItsShape)
{
    // 512 x 257 x 512 reads as a flat world; stored as 2 x 2 chunks its physics window would be
    // 768 x 257 x 768 voxels, beyond what the reader takes.
    std::string tall = FlatText;
    tall.replace(tall.find("[512.0,64,300.5]"), 16, "[512,257,512]");
    m_FileSystem.SetContents("Worlds/Tall.wld", tall);
    World world(&m_Application);
    ASSERT_TRUE(world.PreLoad("Worlds/Tall.wld"));
    world.PreTick();
    const size_t firstEntry = m_Application.GetLogger().GetEntries().size();
    EXPECT_FALSE(Save(&world, "Worlds/Tall.wld"));
    EXPECT_EQ(m_FileSystem.Contents("Worlds/Tall.wld"), tall);
    EXPECT_EQ(Logged("JsonSerializer", firstEntry),
              std::vector<std::string>{"World not saved, the file would be refused on reading (the physics window of "
                                       "768 x 257 x 768 voxels is too large): Worlds/Tall.wld"});

    m_FileSystem.SetContents("Worlds/Flat.wld", FlatText);
    World flat(&m_Application);
    ASSERT_TRUE(flat.PreLoad("Worlds/Flat.wld"));
    flat.PreTick();
    ASSERT_TRUE(Save(&flat, "Worlds/Flat.wld"));
    World reopened(&m_Application);
    EXPECT_TRUE(reopened.PreLoad("Worlds/Flat.wld"));
}

TEST_F(WorldFileTest, ANewWorldIsSavedAsOneChunk)
{
    auto* pWorld = new World(&m_Application);
    pWorld->Initialize();
    pWorld->PreTick();
    ASSERT_TRUE(Save(pWorld, "New.wld"));
    World reopened(&m_Application);
    ASSERT_TRUE(reopened.PreLoad("New.wld"));
    EXPECT_EQ(reopened.GetPhysicsSystem()->GetGridSize(), glm::vec3(256.0f, 128.0f, 256.0f));
    EXPECT_EQ(reopened.GetChunkSystem()->GetChunks().size(), 1u);
    ASSERT_EQ(reopened.GetPendingEntities().size(), 1u);
    EXPECT_EQ(reopened.GetMainCamera(), reopened.GetPendingEntities()[0]);
    pWorld->Unload();
    delete pWorld;
}

// ---- Opening worlds ------------------------------------------------------------------------------

class OpenWorldTest : public WorldFileTest
{
protected:
    void SetUp() override
    {
        m_FileSystem.SetContents("Worlds/A.wld", ChunkedText());
        m_FileSystem.SetContents("Worlds/B.wld", FlatText);
        auto* pFirst = new World(&m_Application);
        m_Manager.ReplaceWorld(pFirst);
        m_Manager.SwapWorlds();
    }

    WorldManager& m_Manager = m_Application.GetWorldManager();
};

TEST_F(OpenWorldTest, OpenWorldReplacesOrPushesTheWorldItRead)
{
    World* pFirst = m_Manager.GetCurrentWorld();
    pFirst->OpenWorld("Worlds/A.wld", false);
    m_Manager.SwapWorlds();
    ASSERT_EQ(m_Manager.GetWorlds().size(), 2u);
    World* pPushed = m_Manager.GetCurrentWorld();
    EXPECT_EQ(pPushed->GetPath(), "Worlds/A.wld");
    EXPECT_TRUE(pPushed->IsLoadedFromFile());
    EXPECT_EQ(pPushed->GetMainCamera()->GetName(), "Eye");
    pPushed->PreTick();
    EXPECT_NE(FindByName(*pPushed, "A"), nullptr);

    pPushed->OpenWorld("Worlds/B.wld", true);
    m_Manager.SwapWorlds();
    ASSERT_EQ(m_Manager.GetWorlds().size(), 2u);
    EXPECT_EQ(m_Manager.GetCurrentWorld()->GetPath(), "Worlds/B.wld");
    EXPECT_EQ(m_Manager.GetPreviousWorld(), pFirst);
    EXPECT_TRUE(Logged("World").empty());
}

// ---- The editor ------------------------------------------------------------------------------------

class EditorWorldTest : public WorldFileTest
{
protected:
    void InitializeEditor(const std::string& sDefaultMap)
    {
        m_FileSystem.SetContents("ProjectSettings.kmps",
                                 "{\"Type\":\"ProjectSettings\",\"Data\":{\"DefaultMap\":\"" + sDefaultMap + "\"}}");
        m_Application.GetEditor().Initialize(&m_Application);
        m_Application.GetWorldManager().SwapWorlds();
    }
};

TEST_F(EditorWorldTest, TheEditorPlacesItsDefaultMapAndAnEmptyWorldWhenTheMapCannotBeRead)
{
    m_FileSystem.SetContents("Worlds/A.wld", ChunkedText());
    InitializeEditor("Worlds/A.wld");
    auto* pWorld = dynamic_cast<EditorWorld*>(m_Application.GetWorldManager().GetCurrentWorld());
    ASSERT_NE(pWorld, nullptr);
    EXPECT_EQ(pWorld->GetPath(), "Worlds/A.wld");
    // The map's own camera is the game camera once active; the world is looked at through the editor
    // camera.
    pWorld->PreTick();
    ASSERT_NE(pWorld->FindGameCamera(), nullptr);
    EXPECT_EQ(pWorld->FindGameCamera()->GetName(), "Eye");
    EXPECT_EQ(pWorld->GetMainCamera(), pWorld->GetEditorCamera());
    EXPECT_TRUE(Logged("Editor").empty());

    m_FileSystem.SetContents("Worlds/Old.wld", ChunkedText().replace(11, 3, "1.05"));
    InitializeEditor("Worlds/Old.wld");
    pWorld = dynamic_cast<EditorWorld*>(m_Application.GetWorldManager().GetCurrentWorld());
    ASSERT_NE(pWorld, nullptr);
    EXPECT_TRUE(pWorld->GetPath().empty());
    EXPECT_EQ(pWorld->GetSystems().size(), 4u);
    EXPECT_EQ(Logged("Editor"),
              (std::vector<std::string>{"Can't load world file since its version is not supported, file path: "
                                        "Worlds/Old.wld"}));
}

TEST_F(EditorWorldTest, AutoSaveWritesBesideTheEditedWorldsPathAndLogsTheResult)
{
    m_FileSystem.SetContents("Content/Worlds.v2/A.wld", ChunkedText());
    InitializeEditor("Content/Worlds.v2/A.wld");
    Editor& editor = m_Application.GetEditor();
    editor.SetWorldPath("Content/Worlds.v2/A");
    m_Application.GetWorldManager().GetCurrentWorld()->PreTick();

    editor.m_eState = EPS_PLAYING;
    editor.AutoSaveWorld();
    EXPECT_FALSE(m_FileSystem.Exists("Content/Worlds.v2/A_AutoSave.wld"));
    editor.m_eState = EPS_EDITING;
    editor.AutoSaveWorld();
    ASSERT_TRUE(m_FileSystem.Exists("Content/Worlds.v2/A_AutoSave.wld"));
    m_FileSystem.m_bFailWrites = true;
    editor.AutoSaveWorld();
    EXPECT_EQ(Logged("Editor"), (std::vector<std::string>{"Auto-Save world successfully!", "Auto-Save world failed!"}));
    const auto& entries = m_Application.GetLogger().GetEntries();
    EXPECT_EQ(entries[entries.size() - 2]->m_Level, 0);
    EXPECT_EQ(entries.back()->m_Level, 2);

    World reread(&m_Application);
    EXPECT_TRUE(reread.PreLoad("Content/Worlds.v2/A_AutoSave.wld"));
}
} // namespace
