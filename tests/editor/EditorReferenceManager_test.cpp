/*
 * Checks how the reference manager sorts paths by extension, has the factory registered for that
 * extension make a reference, and lists the ones that loaded. Types are registered before files,
 * since a path finds its factory through its extension. Most tests use fake references from a
 * counting factory, so calls, lists and log messages can be checked without real assets. The last
 * one runs the real resource types over an in-memory file system, from loading to release.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "editor/EditorReferenceManager.h"
#include "resources/ReferenceObject.h"
#include "resources/ResourceManager.h"
#include "../resources/VoxFileBuilder.h"
#include "support/InMemoryFileSystem.h"

namespace
{
// Its load result is fixed at construction: the constructor sets the loaded flag and Load only
// reports it, whatever the path.
class FakeReference : public ReferenceObject
{
public:
    FakeReference(const std::string& path, bool bLoaded) : ReferenceObject(path) { m_bLoaded = bLoaded; }
    bool Load(const std::string&) override { return m_bLoaded; }
    void Unload() override {}
};

class EditorReferenceManagerTest : public ::testing::Test
{
protected:
    EditorReferenceManagerTest() { m_Manager.SetLogger(&m_Logger); }

    // A factory that makes a reference of each path it is called with, loaded unless the path says
    // "broken", and counts its calls.
    EditorReferenceManager::Factory CountingFactory()
    {
        return [this](const std::string& path) {
            ++m_iFactoryCalls;
            m_vMade.push_back(std::make_unique<FakeReference>(path, path.find("broken") == std::string::npos));
            // The manager gets a plain pointer while m_vMade keeps ownership, so a test can still
            // inspect a reference the manager has given back. The index in m_vMade is the order of
            // the factory calls.
            return m_vMade.back().get();
        };
    }

    // Also checks level and category of each entry, so a test that reads the messages covers those
    // too.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> vMessages;
        for (const auto& pEntry : m_Logger.GetEntries())
        {
            EXPECT_EQ(pEntry->m_Level, 1);
            EXPECT_EQ(pEntry->m_sCategory, "EDITOR");
            vMessages.push_back(pEntry->m_sMessage);
        }
        return vMessages;
    }

    // Gives 0 both for an extension without a list and for an empty list.
    size_t Listed(const std::string& extension) const
    {
        const EditorReferenceManager::ReferenceList* pList = m_Manager.GetReferences(extension);
        return pList ? pList->size() : 0;
    }

    // Declared before the manager that is given its address, so it is destroyed after it.
    Logger m_Logger;
    EditorReferenceManager m_Manager;
    std::vector<std::unique_ptr<FakeReference>> m_vMade;
    int m_iFactoryCalls = 0;
};

TEST_F(EditorReferenceManagerTest, ExtensionsRunFromTheFileNamesFirstDot)
{
    struct Row
    {
        std::string sPath;
        std::string sExtension;
    };
    // Dots in a folder name do not count: "Content/v1.2/tree" has no extension, while
    // "walk.anim.vox" gives ".anim.vox" and not ".vox".
    const std::vector<Row> vRows{
        {"Content/Models/tree.vox", ".vox"},
        {"Content/Anim/walk.anim.vox", ".anim.vox"},
        {"Content/v1.2/tree.vox", ".vox"},
        {"Content/Models/tree", ""},
        {"Content/v1.2/tree", ""},
    };
    for (const Row& row : vRows)
        EXPECT_EQ(m_Manager.GetExtension(row.sPath), row.sExtension) << row.sPath;
    // Two of the five rows have no dot in the file name, and each logs the message once.
    EXPECT_EQ(Messages(), std::vector<std::string>(2, "Editor Reference Manager, can't gain file extension of filepath"));
}

TEST_F(EditorReferenceManagerTest, FilesRegisterOnceUnderTheirExtensionAndBrokenOrUnknownOnesAreNotListed)
{
    m_Manager.RegisterType(".vox", CountingFactory());
    m_Manager.RegisterType(".anim.vox", CountingFactory());
    const std::vector<std::string> vScan{"Content/Models/tree.vox", "Content/Anim/walk.anim.vox",
                                         "Content/Models/broken.vox", "Content/readme.txt",
                                         "Content/v1.2/tree.vox", "Content/Makefile"};
    m_Manager.RegisterFiles(vScan);
    // Of the six paths, three end in ".vox" and one in ".anim.vox", which makes four calls;
    // "readme.txt" and "Makefile" match no registered type.
    EXPECT_EQ(m_iFactoryCalls, 4);
    EXPECT_EQ(Listed(".vox"), 2u);
    EXPECT_EQ(Listed(".anim.vox"), 1u);
    EXPECT_TRUE(m_Manager.HasFile("Content/Models/tree.vox"));
    EXPECT_FALSE(m_Manager.HasFile("Content/Models/broken.vox"));
    // The broken file's reference was given back, not kept.
    EXPECT_EQ(m_vMade[2]->GetPath(), "Content/Models/broken.vox");

    m_Manager.RegisterFiles(vScan);
    // The three listed files are skipped, so the count goes from 4 to 5.
    EXPECT_EQ(m_iFactoryCalls, 5) << "only the broken file is tried again";
    EXPECT_EQ(Listed(".vox"), 2u);
    EXPECT_FALSE(m_Manager.HasFile("Content/readme.txt"));
    // Relies on the HasFile call just above being the last thing that logged.
    EXPECT_EQ(Messages().back(), "Editor Reference Manager, has file check upon unsupported resource! ( Content/readme.txt )");
}

TEST_F(EditorReferenceManagerTest, ASecondRegistrationOfAnExtensionKeepsTheFirstFactoryAndItsList)
{
    m_Manager.RegisterType(".vox", CountingFactory());
    m_Manager.RegisterFiles({"Content/a.vox"});
    bool bSecondCalled = false;
    m_Manager.RegisterType(".vox", [&bSecondCalled](const std::string&) -> ReferenceObject* {
        bSecondCalled = true;
        return nullptr;
    });
    // Goes through the first factory and joins "a.vox" in the same list, which gives the 2 below.
    m_Manager.RegisterFiles({"Content/b.vox"});
    EXPECT_FALSE(bSecondCalled);
    EXPECT_EQ(Listed(".vox"), 2u);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Editor Reference Manager, register resource information already exists"});
}

TEST_F(EditorReferenceManagerTest, ResourceTypesLoadThroughTheCachesAndReleaseOnceAtTheEnd)
{
    InMemoryFileSystem fileSystem;
    // Only the logger and the file system are supplied; the other two services stay null.
    ResourceManager resources(ResourceManager::Services{&m_Logger, &fileSystem, nullptr, nullptr});
    fileSystem.SetFile("Content/Models/tree.vox", VoxFile(Concat({SizeChunk(1, 1, 1), VoxelChunk({{0, 0, 0, 1}})})));
    // The length is given because the text holds zero bytes; without it the string would end after
    // five characters. The data stops right after "MAIN", so it cannot load as a model.
    fileSystem.SetFile("Content/Models/broken.vox", std::string("VOX \x96\0\0\0MAIN", 12));
    m_Manager.RegisterResourceTypes(resources);
    for (const char* szExtension : {".vox", ".anim.vox", ".ogg", ".png"})
        EXPECT_NE(m_Manager.FindType(szExtension), nullptr) << szExtension;

    ::testing::internal::CaptureStdout();
    // Standard output is captured and dropped around the loading, so that nothing printed there
    // ends up in the test's own output.
    m_Manager.RegisterFiles({"Content/Models/tree.vox", "Content/Models/broken.vox"});
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(Listed(".vox"), 1u);
    ReferenceObject* pTree = m_Manager.GetReferences(".vox")->front();
    // One count, held through the manager: its single release below is enough for the cache to
    // lose the model.
    EXPECT_EQ(pTree->GetReferenceCount(), 1);
    m_Manager.ReleaseReferences();
    EXPECT_EQ(Listed(".vox"), 0u);
    // Looked up by path, as pTree may no longer point to a live object after the release.
    EXPECT_EQ(resources.GetModelCache().Find("Content/Models/tree.vox"), nullptr);
}
} // namespace
