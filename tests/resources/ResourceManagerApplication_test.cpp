/*
 * Runs a real application with a headless render context and loads models through its own resource
 * manager. Model files written to disk before start-up and through the application's file system
 * afterwards both have to load, and shutdown has to leave the model and sound caches empty.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "VoxFileBuilder.h"
#include "core/application/Application.h"
#include "resources/VoxBlockWriter.h"
#include "support/HeadlessRendering.h"
#include "support/TempDirectory.h"

namespace
{
void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The application's own manager finds the file system and contexts that start-up creates after it,
// and shutdown empties its caches while they still exist.
TEST(ResourceManagerApplicationTest, LoadsThroughTheApplicationsServicesAndEmptiesAtShutdown)
{
    TempDirectory folder;
    // Two size and voxel chunk pairs make two frames; the side file's single entry names the sound
    // of the first.
    WriteFile("Walk.anim.vox", VoxFile(Concat({SizeChunk(2, 2, 2), VoxelChunk({{0, 0, 0, 1}}), SizeChunk(1, 1, 1),
                                               VoxelChunk({{0, 0, 0, 2}})})));
    WriteFile("Walk.anim.vox.cfg", Bytes{'S', 't', 'e', 'p', '.', 'o', 'g', 'g', ';'});
    Application application;
    SelectHeadlessRenderContext(application.GetSettings());
    application.StartUp();
    ResourceManager& manager = application.GetResourceManager();

    ::testing::internal::CaptureStdout();
    VoxModel* pModel = manager.GetVoxModel("Walk.anim.vox");
    // Written through the application's file system and read back by the manager, so both have to
    // agree on where a relative path leads.
    ASSERT_TRUE(WriteVoxBlockFile(application.GetFileSystem(), "Block.vox", {3, 2, 1}));
    VoxModel* pBlock = manager.GetVoxModel("Block.vox");
    ::testing::internal::GetCapturedStdout();

    ASSERT_TRUE(pModel->IsLoaded());
    EXPECT_EQ(pModel->GetFrames().size(), 2u);
    ASSERT_NE(pModel->GetFrames()[0].m_pFrameSound, nullptr);
    EXPECT_EQ(pModel->GetFrames()[0].m_pFrameSound->GetPath(), "Step.ogg");
    ASSERT_TRUE(pBlock->IsLoaded());
    EXPECT_EQ(pBlock->GetFrames()[0].m_vSize, glm::vec3(3, 2, 1));
    EXPECT_EQ(manager.GetSoundCache().GetSize(), 1u);

    // The manager reference stays valid because the application is still in scope, but the caches
    // have dropped their objects, so pModel and pBlock must not be used below.
    application.ShutDown();
    EXPECT_EQ(manager.GetModelCache().GetSize(), 0u);
    EXPECT_EQ(manager.GetSoundCache().GetSize(), 0u);
}
} // namespace
