// Entity trees as JSON objects and prefab files: what a tree keeps through writing and reading, how
// ids are remapped per read, how references are connected at the pre-tick, and what malformed input
// leaves behind.
#include <rapidjson/document.h>

#include "WorldFixture.h"
#include "core/serialization/JsonSerializer.h"

namespace
{
// Adds helpers for building a tree with references in several directions, turning it into text and
// checking it after a read. The tests compare trees through these helpers, so BuildLinkedTree and
// ExpectLinkedWithin must be changed together.
class EntityDocumentTest : public WorldFixture
{
protected:
    // A root with two children that reference each other, the root and a component of the root.
    DocLinkedEntity* BuildLinkedTree(World& world)
    {
        auto* pRoot = AddNamed<DocLinkedEntity>(world, "Root");
        auto* pLeft = AddNamed<DocBuiltInEntity>(world, "Left");
        auto* pRight = AddNamed<DocLinkedEntity>(world, "Right");
        // The order of the SetParent calls decides the order of the children: Left becomes child 0
        // and Right child 1, which the checks rely on.
        pLeft->SetParent(pRoot);
        pRight->SetParent(pRoot);
        pRoot->SetStatic(true);
        pRoot->AddTag("Tower");
        pRoot->m_pTarget = pRight;
        // The null element checks that an empty reference keeps its place in the list instead of
        // being dropped.
        pRoot->m_vLinks = {pLeft, pRight, nullptr};
        pRoot->m_vProbes = {pLeft->m_pProbe};
        pRight->m_pTarget = pRoot;
        pRight->m_pProbeTarget = pLeft->m_pProbe;
        pLeft->m_pProbe->m_iLevel = 9;
        pLeft->m_pProbe->m_pPartner = pRight;
        pLeft->m_pProbe->m_pPartnerTransform = pRoot->GetTransform();
        // The pre-tick makes the new entities active before a test writes them out.
        world.PreTick();
        return pRoot;
    }

    // The values are allocated from the document that receives them, so they live as long as it
    // does while the text is made.
    std::string EntityText(Entity* pEntity)
    {
        rapidjson::Document document;
        m_Serializer.WriteEntity(pEntity, document, document.GetAllocator());
        return JsonSerializer::ToCompactText(document);
    }

    rapidjson::Document Parse(const std::string& text)
    {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        // A function that returns a value cannot use ASSERT, so a parse failure is noted and the
        // document is returned all the same.
        EXPECT_FALSE(document.HasParseError()) << text;
        return document;
    }

    // Checks that the tree below pRoot is linked within itself as BuildLinkedTree made it.
    void ExpectLinkedWithin(DocLinkedEntity* pRoot)
    {
        // The size is asserted first because the next lines index both children. An ASSERT here
        // leaves only this helper; the calling test goes on.
        ASSERT_EQ(pRoot->GetChildren().size(), 2u);
        auto* pLeft = dynamic_cast<DocBuiltInEntity*>(pRoot->GetChildren()[0]);
        auto* pRight = dynamic_cast<DocLinkedEntity*>(pRoot->GetChildren()[1]);
        ASSERT_TRUE(pLeft && pRight);
        EXPECT_EQ(pRoot->m_pTarget, pRight);
        // Pointers are compared, not names or ids, so a link into the original tree or into
        // another copy would fail.
        EXPECT_EQ(pRoot->m_vLinks, (std::vector<Entity*>{pLeft, pRight, nullptr}));
        EXPECT_EQ(pRoot->m_vProbes, (std::vector<DocProbe*>{pLeft->m_pProbe}));
        EXPECT_EQ(pRight->m_pTarget, pRoot);
        EXPECT_EQ(pRight->m_pProbeTarget, pLeft->m_pProbe);
        EXPECT_EQ(pLeft->m_pProbe->m_pPartner, pRight);
        EXPECT_EQ(pLeft->m_pProbe->m_pPartnerTransform, pRoot->GetTransform());
        EXPECT_EQ(pLeft->m_pProbe->m_iLevel, 9);
    }
};

TEST_F(EntityDocumentTest, ATreeReadBackWithoutRemappingKeepsIdsValuesComponentsAndReferences)
{
    DocLinkedEntity* pRoot = BuildLinkedTree(m_World);
    const std::string text = EntityText(pRoot);
    const rapidjson::Document document = Parse(text);
    ASSERT_TRUE(document["Components"].IsArray());
    EXPECT_STREQ(document["Components"][0]["ComponentType"].GetString(), "Transform");
    // A component reference stores its owner's id.
    EXPECT_EQ(document["Children"][0]["Components"][1]["Partner Transform"].GetInt64(),
              static_cast<int64_t>(pRoot->GetId()));

    // The copy goes into a world of its own, where the original ids can be kept without meeting
    // the entities they came from.
    World copy(&m_Application);
    // The third argument turns id remapping off here, so the ids in the text are taken over
    // unchanged.
    Entity* pRead = m_Serializer.ReadEntity(document, &copy, false, nullptr);
    ASSERT_NE(pRead, nullptr);
    JsonSerializer::AddEntityToWorld(&copy, pRead);
    // Adding the root brings its two children along, which makes three pending entities.
    EXPECT_EQ(copy.GetPendingEntities().size(), 3u);
    EXPECT_EQ(pRead->GetId(), pRoot->GetId());
    EXPECT_TRUE(pRead->IsStatic());
    EXPECT_TRUE(pRead->HasTag("Tower"));
    // References connect only at the pre-tick, once their targets are active.
    EXPECT_EQ(static_cast<DocLinkedEntity*>(pRead)->m_pTarget, nullptr);
    copy.PreTick();
    ExpectLinkedWithin(static_cast<DocLinkedEntity*>(pRead));
    EXPECT_TRUE(copy.GetPendingReferences().empty());
    // Writing the copy again must give the same text character for character, which also covers
    // values not checked one by one above.
    EXPECT_EQ(EntityText(pRead), text);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(EntityDocumentTest, AComponentTheConstructorAddedTakesTheStoredValuesAndRemappingGivesAFreshId)
{
    auto* pEntity = AddNamed<DocBuiltInEntity>(m_World, "Built", glm::vec3(1.0f, 2.0f, 3.0f));
    pEntity->m_pProbe->m_iLevel = 5;
    m_World.PreTick();
    const rapidjson::Document document = Parse(EntityText(pEntity));

    World copy(&m_Application);
    auto* pRead = static_cast<DocBuiltInEntity*>(m_Serializer.ReadEntity(document, &copy, true, nullptr));
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->m_pProbe->m_iLevel, 5);
    EXPECT_EQ(pRead->GetTransform()->GetWorldPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_NE(pRead->GetId(), pEntity->GetId());
    // The constructor has already added a probe. The stored probe fills that one in, so one
    // pending component is left and not two.
    EXPECT_EQ(pRead->GetPendingComponents().size(), 1u);
    JsonSerializer::AddEntityToWorld(&copy, pRead);
}

TEST_F(EntityDocumentTest, APrefabLoadedTwiceInOneFrameGivesTwoTreesEachLinkedWithinItself)
{
    DocLinkedEntity* pRoot = BuildLinkedTree(m_World);
    ASSERT_TRUE(m_Serializer.SavePrefab("Tower.prefab", pRoot));
    // With a start position of 0, rfind can match only at the beginning, so this checks that the
    // file starts with the prefab object and its entity type.
    EXPECT_EQ(m_FileSystem.Contents("Tower.prefab").rfind("{\"Prefab\":{\"EntityType\":\"DocLinkedEntity\"", 0), 0u);

    World world(&m_Application);
    auto* pFirst = static_cast<DocLinkedEntity*>(m_Serializer.LoadPrefab("Tower.prefab", &world));
    // Both loads wait for the same pre-tick while their file holds identical ids. Only ids
    // remapped separately for each read keep the references of one tree from connecting to the
    // other.
    auto* pSecond = static_cast<DocLinkedEntity*>(m_Serializer.LoadPrefab("Tower.prefab", &world));
    ASSERT_TRUE(pFirst && pSecond);
    world.PreTick();
    // The third load happens when two copies are already active, so its references must not be
    // drawn to those either.
    auto* pThird = static_cast<DocLinkedEntity*>(m_Serializer.LoadPrefab("Tower.prefab", &world));
    ASSERT_NE(pThird, nullptr);
    world.PreTick();

    EXPECT_NE(pFirst->GetId(), pRoot->GetId());
    EXPECT_NE(pFirst->GetId(), pSecond->GetId());
    ExpectLinkedWithin(pFirst);
    ExpectLinkedWithin(pSecond);
    ExpectLinkedWithin(pThird);
    // Three trees of three entities each.
    EXPECT_EQ(world.GetEntities().size(), 9u);
    EXPECT_TRUE(Logged().empty());
}

TEST_F(EntityDocumentTest, APrefabReferenceOutsideThePrefabConnectsToTheWorldsEntity)
{
    auto* pOutside = AddNamed(m_World, "Outside");
    auto* pLinked = AddNamed<DocLinkedEntity>(m_World, "Linked");
    pLinked->m_pTarget = pOutside;
    m_World.PreTick();
    ASSERT_TRUE(m_Serializer.SavePrefab("Linked.prefab", pLinked));

    // The target's id does not occur among the entities of the prefab, so it is not remapped and
    // still names the entity in this world.
    auto* pCopy = static_cast<DocLinkedEntity*>(m_Serializer.LoadPrefab("Linked.prefab", &m_World));
    ASSERT_NE(pCopy, nullptr);
    m_World.PreTick();
    EXPECT_EQ(pCopy->m_pTarget, pOutside);
}

TEST_F(EntityDocumentTest, ResolutionReportsWhatCannotBeDeliveredAndSkipsWhatIsGone)
{
    auto* pPlain = AddNamed(m_World, "Plain");
    auto* pCamera = AddNamed<Camera>(m_World, "Camera");
    m_World.PreTick();
    struct Case
    {
        const char* szName;
        std::string sMembers;
        std::vector<std::string> vMessages;
    };
    const std::string plainId = std::to_string(pPlain->GetId());
    const std::string cameraId = std::to_string(pCamera->GetId());
    // Only a target entity of the wrong class gives a message. An unknown id, a missing component
    // and the value -1 leave the reference null without one.
    const std::vector<Case> cases = {
        {"a camera reference naming a plain entity", "\"Camera Target\":" + plainId,
         {"Could not connect entity or component"}},
        {"a camera reference naming a camera", "\"Camera Target\":" + cameraId, {}},
        {"a component reference to an entity without that component", "\"Probe Target\":" + plainId, {}},
        {"no reference", "\"Target\":-1", {}},
        {"an id no entity has", "\"Target\":999999999", {}},
        {"an element of a component list", "\"Probes\":[" + plainId + "]", {}},
    };
    for (const Case& testCase : cases)
    {
        // Marks the end of the log so far, so that Logged returns just the messages of this case.
        const size_t firstEntry = m_Application.GetLogger().GetEntries().size();
        const rapidjson::Document document = Parse("{\"EntityType\":\"DocLinkedEntity\"," + testCase.sMembers + "}");
        Entity* pRead = m_Serializer.ReadEntity(document, &m_World, true, nullptr);
        ASSERT_NE(pRead, nullptr) << testCase.szName;
        JsonSerializer::AddEntityToWorld(&m_World, pRead);
        m_World.PreTick();
        EXPECT_EQ(Logged("JsonSerializer", firstEntry), testCase.vMessages) << testCase.szName;
        auto* pLinked = static_cast<DocLinkedEntity*>(pRead);
        EXPECT_EQ(pLinked->m_pTarget, nullptr) << testCase.szName;
        EXPECT_EQ(pLinked->m_pProbeTarget, nullptr) << testCase.szName;
    }
    // Plain and Camera are entities 0 and 1 and each case adds one, so the second case, which
    // names the camera, is at index 3.
    EXPECT_EQ(static_cast<DocLinkedEntity*>(m_World.GetEntities()[3])->m_pCameraTarget, pCamera);
}

TEST_F(EntityDocumentTest, AnElementBeyondAShortenedListIsReportedAndHoldersGoneBeforeThePreTickAreSkipped)
{
    auto* pTarget = AddNamed(m_World, "Target");
    m_World.PreTick();
    const std::string id = std::to_string(pTarget->GetId());
    // Reads with remapping and adds the entity, but leaves the pre-tick to the test. That gap is
    // where the lists are shortened and the holders destroyed.
    const auto readAndAdd = [&](const std::string& text) {
        const rapidjson::Document document = Parse(text);
        Entity* pEntity = m_Serializer.ReadEntity(document, &m_World, true, nullptr);
        JsonSerializer::AddEntityToWorld(&m_World, pEntity);
        return pEntity;
    };
    const std::string probeText =
        "{\"EntityType\":\"Entity\",\"Components\":[{\"ComponentType\":\"DocProbe\",\"Partner\":" + id + "}]}";

    // The list is shortened between reading and resolution.
    auto* pShortened =
        static_cast<DocLinkedEntity*>(readAndAdd("{\"EntityType\":\"DocLinkedEntity\",\"Links\":[-1," + id + "]}"));
    // The reference to Target belongs to index 1. After the resize only index 0 is left, so
    // resolving it must report the problem and not write past the end.
    pShortened->m_vLinks.resize(1);
    // An entity holder and the owner of a component holder are destroyed, and freed, before the
    // pre-tick that resolves their records.
    readAndAdd("{\"EntityType\":\"DocLinkedEntity\",\"Target\":" + id + "}")->Destroy();
    readAndAdd(probeText)->Destroy();
    // Read after the two destroyed holders, so its connection proves that skipping their records
    // does not stop the ones behind them.
    Entity* pKept = readAndAdd(probeText);
    m_World.PreTick();

    // One message for the shortened list; the two destroyed holders are passed over silently.
    EXPECT_EQ(Logged(), (std::vector<std::string>{"Could not insert entity or component"}));
    EXPECT_EQ(pShortened->m_vLinks, (std::vector<Entity*>{nullptr}));
    ASSERT_NE(pKept->GetComponent<DocProbe>(), nullptr);
    EXPECT_EQ(pKept->GetComponent<DocProbe>()->m_pPartner, pTarget);
    EXPECT_TRUE(m_World.GetPendingReferences().empty());
}

TEST_F(EntityDocumentTest, MalformedEntityObjectsAreSkippedWithTheirMessage)
{
    struct Case
    {
        const char* szText;
        bool bEntity;
        std::vector<std::string> vMessages;
    };
    // An unknown entity class gives no message from the serializer, and its children are not
    // visited, or the empty child would have produced one. The unknown component "Nope" is silent
    // in the same way. In the last case "Components" is an object instead of an array and is
    // ignored, and the bad child 7 does not keep the entity from being read.
    const std::vector<Case> cases = {
        {"{}", false, {"Skipped an entity object without \"EntityType\""}},
        {"[1, 2]", false, {"Skipped an entity object without \"EntityType\""}},
        {"{\"EntityType\": 7}", false, {"Skipped an entity object without \"EntityType\""}},
        {"{\"EntityType\": \"NoSuchEntity\", \"Children\": [{}]}", false, {}},
        {"{\"EntityType\": \"Transform\"}", false, {"Skipped an entity whose class is no entity class: Transform"}},
        {"{\"EntityType\": \"Entity\", \"Components\": [{\"Enabled\": false}, 3, {\"ComponentType\": \"Nope\"}]}",
         true,
         {"Skipped a component object without \"ComponentType\"", "Skipped a component object without \"ComponentType\""}},
        {"{\"EntityType\": \"Entity\", \"Components\": [{\"ComponentType\": \"Camera\"}]}", true,
         {"Skipped a component whose class is no component class: Camera"}},
        {"{\"EntityType\": \"Entity\", \"Components\": {}, \"Children\": [7, {\"EntityType\": \"Entity\"}], \"ID\": -4}",
         true,
         {"Skipped an entity object without \"EntityType\""}},
    };
    for (const Case& testCase : cases)
    {
        const size_t firstEntry = m_Application.GetLogger().GetEntries().size();
        const rapidjson::Document document = Parse(testCase.szText);
        Entity* pEntity = m_Serializer.ReadEntity(document, &m_World, false, nullptr);
        EXPECT_EQ(pEntity != nullptr, testCase.bEntity) << testCase.szText;
        EXPECT_EQ(Logged("JsonSerializer", firstEntry), testCase.vMessages) << testCase.szText;
        // For the refused cases this passes null, which AddEntityToWorld has to accept.
        JsonSerializer::AddEntityToWorld(&m_World, pEntity);
    }
}

TEST_F(EntityDocumentTest, PrefabFilesAreRefusedWithoutHarm)
{
    auto* pEntity = AddNamed(m_World, "Saved");
    m_World.PreTick();
    // The ending is compared with its case and must close the name, so "Tower.Prefab" and
    // "Tower.prefab.bak" are both refused.
    for (const char* szPath : {"Tower.Prefab", "Tower", "Tower.prefab.bak"})
    {
        EXPECT_FALSE(m_Serializer.SavePrefab(szPath, pEntity)) << szPath;
        // The content is a valid prefab, so the refusal can come only from the file name.
        m_FileSystem.SetContents(szPath, "{\"Prefab\":{\"EntityType\":\"Entity\"}}");
        EXPECT_EQ(m_Serializer.LoadPrefab(szPath, &m_World), nullptr) << szPath;
    }
    EXPECT_EQ(m_Serializer.LoadPrefab("Missing.prefab", &m_World), nullptr);

    // 600 nested arrays exceed the limit of 512 levels, although the text itself is well-formed
    // JSON.
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    struct Case
    {
        std::string sText;
        std::string sMessage;
    };
    // The offsets come from the parser. The cut-off text is 28 characters long and fails at its
    // end; "not json" fails at offset 1, where the "o" does not continue the word null.
    const std::vector<Case> cases = {
        {"", "Failed to parse JSON in Bad.prefab: The document is empty. (offset 0)"},
        {"{\"Prefab\":{\"EntityType\":\"Ent", "Failed to parse JSON in Bad.prefab: Missing a closing quotation mark in string. (offset 28)"},
        {"not json", "Failed to parse JSON in Bad.prefab: Invalid value. (offset 1)"},
        {"{\"prefab\":{}}", "Prefab document refused, it holds no \"Prefab\" entity object: Bad.prefab"},
        {"{\"Prefab\":[]}", "Prefab document refused, it holds no \"Prefab\" entity object: Bad.prefab"},
        {"{\"Prefab\":{\"EntityType\":\"Nothing\"}}", "Prefab document refused, its entity class is not registered: Bad.prefab"},
        {"{\"Prefab\":" + deep + "}", "Document nested deeper than 512 levels refused: Bad.prefab"},
    };
    for (const Case& testCase : cases)
    {
        const size_t firstEntry = m_Application.GetLogger().GetEntries().size();
        m_FileSystem.SetContents("Bad.prefab", testCase.sText);
        EXPECT_EQ(m_Serializer.LoadPrefab("Bad.prefab", &m_World), nullptr) << testCase.sText.substr(0, 40);
        EXPECT_EQ(Logged("JsonSerializer", firstEntry), std::vector<std::string>{testCase.sMessage});
    }
    // None of the refused files may have left an entity waiting in the world.
    EXPECT_TRUE(m_World.GetPendingEntities().empty());

    // A failed save reports it and keeps the previous file.
    ASSERT_TRUE(m_Serializer.SavePrefab("Kept.prefab", pEntity));
    const std::string previous = m_FileSystem.Contents("Kept.prefab");
    // The new name makes the text of a second save differ from the first, so an overwritten file
    // would be noticed.
    pEntity->SetName("Changed");
    m_FileSystem.m_bFailWrites = true;
    EXPECT_FALSE(m_Serializer.SavePrefab("Kept.prefab", pEntity));
    // Write failures are switched off again so that the next save gets as far as the rename and
    // fails there.
    m_FileSystem.m_bFailWrites = false;
    m_FileSystem.m_bFailRenames = true;
    EXPECT_FALSE(m_Serializer.SavePrefab("Kept.prefab", pEntity));
    EXPECT_EQ(m_FileSystem.Contents("Kept.prefab"), previous);
}

TEST_F(EntityDocumentTest, TheFirstMainCameraReachedBecomesTheWorldsMainCamera)
{
    const rapidjson::Document document = Parse(
        "{\"EntityType\":\"Camera\",\"Name\":\"Outer\",\"IsMainCamera\":true,"
        "\"Children\":[{\"EntityType\":\"Camera\",\"Name\":\"Inner\",\"IsMainCamera\":true}]}");
    Entity* pOuter = m_Serializer.ReadEntity(document, &m_World, true, nullptr);
    JsonSerializer::AddEntityToWorld(&m_World, pOuter);
    // The parent is reached before its child, so Outer wins. Inner keeps its own flag, although it
    // is not the world's main camera.
    EXPECT_EQ(m_World.GetMainCamera(), pOuter);
    EXPECT_TRUE(static_cast<Camera*>(pOuter->GetChildren()[0])->IsMainCamera());
}

TEST_F(EntityDocumentTest, TheHighestIdIsSearchedThroughAllChildren)
{
    EXPECT_EQ(JsonSerializer::GetHighestEntityID(Parse("[]")), 0u);
    // 41 lies one level below the entity with id 4. The id stored as a string and the bare number
    // 7 are passed over, and the search goes on to 12 behind them.
    EXPECT_EQ(JsonSerializer::GetHighestEntityID(
                  Parse("[{\"ID\":4,\"Children\":[{\"ID\":41,\"Children\":[]}]},{\"ID\":\"9\"},7,{\"ID\":12}]")),
              41u);
}
} // namespace
