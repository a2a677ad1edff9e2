/*
 * Checks how the resource manager shares, counts, lists and deletes its resources, with files in
 * memory and neither a render nor an audio context. A request returns the cached object for a
 * path, or creates it, and adds one reference; Release takes one away and the last one deletes the
 * object. The final two tests use ResourceMap directly, to reach rules that are easier to show
 * without a manager.
 */
#include <gtest/gtest.h>

#include "ResourceTestFixture.h"

namespace
{
using ResourceManagerTest = ResourceTestFixture;

Bytes OneVoxelFile()
{
    return VoxFile(Concat({SizeChunk(1, 1, 1), VoxelChunk({{0, 0, 0, 1}})}));
}

// Differs from the one-voxel file in its frame count, so a test can tell which of the two was
// read.
Bytes FramesFileWithTwo()
{
    return VoxFile(Concat({SizeChunk(1, 1, 1), VoxelChunk({{0, 0, 0, 1}}), SizeChunk(1, 1, 1), VoxelChunk({{0, 0, 0, 2}})}));
}

TEST_F(ResourceManagerTest, RequestsShareOneObjectUntilTheLastReleaseDeletesIt)
{
    VoxModel* pFirst = LoadModel(OneVoxelFile());
    // LoadModel stores its bytes under this same path by default, so this is a second request for
    // one resource.
    VoxModel* pSecond = m_Manager.GetVoxModel("Content/Models/Test.vox");
    ASSERT_EQ(pFirst, pSecond);
    EXPECT_EQ(pFirst->GetReferenceCount(), 2);

    pFirst->Release();
    EXPECT_EQ(m_Manager.GetModelCache().Find("Content/Models/Test.vox"), pSecond);
    EXPECT_EQ(pSecond->GetReferenceCount(), 1);
    pSecond->Release();
    EXPECT_EQ(m_Manager.GetModelCache().GetSize(), 0u);

    // A new request reads the file again: the changed file shows.
    m_FileSystem.SetFile("Content/Models/Test.vox", FramesFileWithTwo());
    VoxModel* pThird = m_Manager.GetVoxModel("Content/Models/Test.vox");
    EXPECT_EQ(pThird->GetReferenceCount(), 1);
    EXPECT_EQ(pThird->GetFrames().size(), 2u);
}

// A failed load still returns an object and keeps it in the cache, counted like any other. Since
// it is not loaded, each new request tries the file again and adds another warning.
TEST_F(ResourceManagerTest, FailedLoadStaysCachedAndIsTriedAndLoggedAgain)
{
    ::testing::internal::CaptureStdout();
    VoxModel* pFirst = m_Manager.GetVoxModel("Content/Models/Missing.vox");
    EXPECT_EQ(CountWarnings(), 1u);
    VoxModel* pSecond = m_Manager.GetVoxModel("Content/Models/Missing.vox");
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(pFirst, pSecond);
    EXPECT_EQ(pSecond->GetReferenceCount(), 2);
    EXPECT_EQ(CountWarnings(), 2u);
    EXPECT_EQ(m_Logger.GetEntries().back()->m_sCategory, "ResourceManager");

    // Once the file is there the cached object loads.
    m_FileSystem.SetFile("Content/Models/Missing.vox", OneVoxelFile());
    VoxModel* pThird = m_Manager.GetVoxModel("Content/Models/Missing.vox");
    EXPECT_TRUE(pThird->IsLoaded());
    // The failed requests counted too, so the successful third one brings the count to 3.
    EXPECT_EQ(pThird->GetReferenceCount(), 3);
    EXPECT_EQ(CountWarnings(), 2u);
}

// A missing audio context is not treated as an error: the sound comes back unloaded and silent in
// the log. Textures without a render context do log a warning, as the next test shows.
TEST_F(ResourceManagerTest, SoundsWithoutAudioContextComeBackUnloadedWithoutWarning)
{
    FMODSoundReference* pSound = m_Manager.GetSound("Content/Sounds/Theme_BGM.ogg");
    EXPECT_FALSE(pSound->IsLoaded());
    EXPECT_EQ(pSound->GetLength(), 0.0f);
    EXPECT_EQ(m_Manager.GetSound("Content/Sounds/Theme_BGM.ogg"), pSound);
    EXPECT_EQ(pSound->GetReferenceCount(), 2);
    EXPECT_TRUE(m_Logger.GetEntries().empty());
}

TEST_F(ResourceManagerTest, TexturesWithoutRenderContextFailWithTheirWarning)
{
    TextureReference* pTexture = m_Manager.GetTexture("Content/Textures/Ground.png");
    EXPECT_FALSE(pTexture->IsLoaded());
    EXPECT_EQ(pTexture->GetView(), nullptr);
    EXPECT_EQ(pTexture->GetGPUDescriptorHandle(), nullptr);
    EXPECT_EQ(LastLogMessage(), "Failed to load Texture resource! Resource doesn't exists or not readable at "
                                "location: Content/Textures/Ground.png");
}

TEST_F(ResourceManagerTest, EmptyingTheCachesDeletesWhateverTheCountAndModelsGiveTheirSoundsBackFirst)
{
    m_FileSystem.SetFile("Content/Models/Test.vox.cfg", "Content/Sounds/Step.ogg;");
    VoxModel* pModel = LoadModel(OneVoxelFile());
    // Raises the model's count to 2, so emptying the cache has to delete it although references
    // are still out.
    pModel->AddReference();
    m_Manager.GetSound("Content/Sounds/Step.ogg");
    m_Manager.GetTexture("Content/Textures/Ground.png");
    // One reference comes from the model's frame and one from the direct request above.
    ASSERT_EQ(m_Manager.GetSoundCache().Find("Content/Sounds/Step.ogg")->GetReferenceCount(), 2);

    // Models have to go before sounds, because a model being deleted releases its frame sounds and
    // needs them to be alive. The pointers obtained above are invalid after this call.
    m_Manager.DeleteAllCaches();
    EXPECT_EQ(m_Manager.GetModelCache().GetSize(), 0u);
    EXPECT_EQ(m_Manager.GetTextureCache().GetSize(), 0u);
    EXPECT_EQ(m_Manager.GetSoundCache().GetSize(), 0u);
}

TEST_F(ResourceManagerTest, ResourceNamesByTheSuffixFromTheFirstDot)
{
    ::testing::internal::CaptureStdout();
    // None of these files exist, but failed loads stay cached and are listed by path all the same.
    // The suffix starts at the first dot, so Door.anim.vox counts as "anim.vox" and not "vox", and
    // the leading "./" keeps Rock.vox out of the "vox" list.
    for (const char* pPath : {"Content/Models/Door.anim.vox", "Content/Models/Tree.vox", "./Content/Models/Rock.vox",
                              "Content/Models/Barrel.vox", "Content/Models/NoSuffix"})
        m_Manager.GetVoxModel(pPath);
    ::testing::internal::GetCapturedStdout();
    for (const char* pPath : {"Content/Sounds/Step.ogg", "Content/Sounds/Step.ogg.cfg"})
        m_Manager.GetSound(pPath);
    // A further suffix as in c.png.bak, or a different case as in d.PNG, keeps a path out of the
    // "png" list.
    for (const char* pPath : {"Content/Textures/b.png", "Content/Textures/a.png", "Content/Textures/c.png.bak",
                              "Content/Textures/d.PNG"})
        m_Manager.GetTexture(pPath);

    // The list is taken by value, so each call starts from the entries given to it and returns the
    // result.
    const auto names = [this](const std::string& extension, std::vector<std::string> list) {
        m_Manager.GetResourceNames(extension, list);
        return list;
    };
    using List = std::vector<std::string>;
    EXPECT_EQ(names("vox", {}), (List{"Content/Models/Barrel.vox", "Content/Models/Tree.vox"}));
    EXPECT_EQ(names("anim.vox", {}), (List{"Content/Models/Door.anim.vox"}));
    EXPECT_EQ(names("ogg", {}), (List{"Content/Sounds/Step.ogg"}));
    // Names are added to those already in the list and the whole list is then sorted, which puts
    // 0.png first and "zz" last.
    EXPECT_EQ(names("png", {"zz", "Content/Textures/0.png"}),
              (List{"Content/Textures/0.png", "Content/Textures/a.png", "Content/Textures/b.png", "zz"}));
    EXPECT_EQ(names("mp3", {"kept"}), (List{"kept"}));

    // World files come from the paths set here and not from a cache. They replace the caller's
    // list and keep the order in which they were set.
    m_Manager.SetWorldFilePaths({"Content/Worlds/b.wld", "Content/Worlds/a.wld"});
    EXPECT_EQ(names("wld", {"replaced"}), (List{"Content/Worlds/b.wld", "Content/Worlds/a.wld"}));
}

// The stray object has the path of the cached one but is a different object, and the other has a
// path the cache does not know. Release must compare the pointer as well as the path, or the stray
// would cost the cached model its reference.
TEST(ResourceMapTest, ReleaseOfAnObjectTheCacheDoesNotHoldIsIgnored)
{
    ResourceMap<VoxModel> cache;
    VoxModel* pCached = cache.GetOrCreate("Content/Models/Test.vox");
    VoxModel stray("Content/Models/Test.vox");
    VoxModel other("Content/Models/Other.vox");
    cache.Release(&stray);
    cache.Release(&other);
    EXPECT_EQ(cache.Find("Content/Models/Test.vox"), pCached);
    EXPECT_EQ(pCached->GetReferenceCount(), 1);
    EXPECT_EQ(stray.GetReferenceCount(), 1);
}

TEST(ResourceMapTest, EmptyExtensionListsEveryPathAndALeadingDotIsKept)
{
    ResourceMap<VoxModel> cache;
    cache.GetOrCreate("a.vox");
    cache.GetOrCreate("b");
    std::vector<std::string> all;
    cache.ListByExtension("", all);
    // Sorted here so that the check does not depend on the order in which the map lists its paths.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<std::string>{"a.vox", "b"}));
    std::vector<std::string> dotted;
    cache.ListByExtension(".vox", dotted);
    EXPECT_EQ(dotted, (std::vector<std::string>{"a.vox"}));
}
} // namespace
