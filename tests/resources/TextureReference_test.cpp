#include <gtest/gtest.h>

#include "support/InMemoryFileSystem.h"
#include "core/Logger.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/TextureGpuBinding.h"
#include "resources/ResourceManager.h"

namespace
{
// Uploads what the file system holds as a texture manager would, and records the releases it is
// asked for; the one texture view every upload hands out is never looked into.
class UploadingRenderContext final : public RenderContext
{
public:
    explicit UploadingRenderContext(InMemoryFileSystem& fileSystem) : RenderContext(nullptr), m_FileSystem(fileSystem) {}

    void UploadTexture(TextureGpuBinding* pTexture) override
    {
        // The number is taken before the file is checked, so a failed upload uses one up too:
        // Red.png gets 0 and Broken.png 1.
        const uint32_t slot = m_uiNextSlot++;
        // Eight bytes is the least that counts as an image here: "an image" just passes, "short"
        // has five and leaves the binding untouched.
        if (!m_FileSystem.HasFile(pTexture->m_sPath) || m_FileSystem.GetFile(pTexture->m_sPath).size() < 8)
            return;
        pTexture->m_uiTextureSlot = slot;
        pTexture->m_pView = reinterpret_cast<TextureView*>(&m_iViewStandIn);
        pTexture->m_pGpuHandle = std::make_unique<uint64_t>(0x1000 + slot);
        pTexture->m_bLoaded = true;
    }
    void ReleaseTexture(TextureGpuBinding* pTexture) override
    {
        m_vReleasedSlots.push_back(pTexture->m_uiTextureSlot);
        pTexture->m_pView = nullptr;
    }

    std::vector<uint32_t> m_vReleasedSlots;

private:
    InMemoryFileSystem& m_FileSystem;
    int m_iViewStandIn = 0;
    uint32_t m_uiNextSlot = 0;
};

TEST(TextureReferenceTest, LoadedOnceUploadedAndReleasedOnceWhenItsLastReferenceGoes)
{
    InMemoryFileSystem fileSystem;
    fileSystem.SetFile("Content/Textures/Red.png", std::string("an image"));
    fileSystem.SetFile("Content/Textures/Broken.png", std::string("short"));
    UploadingRenderContext renderContext(fileSystem);
    Logger logger;
    // Declared last, so it is destroyed before the services it was given pointers to.
    ResourceManager manager(ResourceManager::Services{&logger, &fileSystem, &renderContext, nullptr});

    TextureReference* pRed = manager.GetTexture("Content/Textures/Red.png");
    ASSERT_TRUE(pRed->IsLoaded());
    ASSERT_NE(pRed->GetGPUDescriptorHandle(), nullptr);
    EXPECT_EQ(*pRed->GetGPUDescriptorHandle(), 0x1000u);
    // This lookup also takes a second reference, which is why two releases follow below.
    EXPECT_EQ(manager.GetTexture("Content/Textures/Red.png"), pRed);

    TextureReference* pBroken = manager.GetTexture("Content/Textures/Broken.png");
    EXPECT_FALSE(pBroken->IsLoaded());
    EXPECT_EQ(logger.GetEntries().size(), 1u);

    pRed->Release();
    EXPECT_TRUE(renderContext.m_vReleasedSlots.empty());
    // The last reference goes here, and only now is slot 0 recorded.
    pRed->Release();
    pBroken->Release();
    // Only the texture that has a GPU texture gives one back.
    EXPECT_EQ(renderContext.m_vReleasedSlots, (std::vector<uint32_t>{0}));
    EXPECT_EQ(manager.GetTextureCache().GetSize(), 0u);
}
} // namespace
