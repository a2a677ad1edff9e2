#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "core/Logger.h"
#include "core/platform/rendering/RenderContext.h"
#include "resources/ResourceManager.h"
#include "resources/TextureImage.h"

namespace
{
// Uploads what decodes, as a texture manager does, and counts the releases it is asked for.
class UploadingRenderContext final : public RenderContext
{
public:
    explicit UploadingRenderContext(FileSystem& fileSystem) : RenderContext(nullptr), m_FileSystem(fileSystem) {}

    bool Present() override { return true; }
    void UploadTexture(TextureReference* pTexture) override
    {
        const TextureImage image = TextureImage::LoadFile(m_FileSystem, nullptr, pTexture->GetPath());
        if (image.HasPixels())
            pTexture->SetGPUTexture(reinterpret_cast<DXView*>(&m_iViewStandIn), 0x1000 + m_uiNextSlot, m_uiNextSlot);
        ++m_uiNextSlot;
    }
    void ReleaseTexture(TextureReference* pTexture) override { m_vReleasedSlots.push_back(pTexture->GetSlot()); }

    std::vector<uint32_t> m_vReleasedSlots;

private:
    FileSystem& m_FileSystem;
    int m_iViewStandIn = 0;
    uint32_t m_uiNextSlot = 0;
};

// The smallest valid PNG: one opaque red pixel.
const std::vector<uint8_t> RED_PIXEL_PNG = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00, 0x0c, 0x49,
    0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d, 0xb0,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(TextureReferenceTest, LoadedOnceUploadedAndReleasedOnceWhenItsLastReferenceGoes)
{
    MemoryFileSystem fileSystem;
    fileSystem.SetFile("Content/Textures/Red.png", RED_PIXEL_PNG);
    fileSystem.SetFile("Content/Textures/Broken.png", std::string("not a png"));
    UploadingRenderContext renderContext(fileSystem);
    Logger logger;
    ResourceManager manager(ResourceManager::Services{&logger, &fileSystem, &renderContext, nullptr});

    TextureReference* pRed = manager.GetTexture("Content/Textures/Red.png");
    ASSERT_TRUE(pRed->IsLoaded());
    ASSERT_NE(pRed->GetGPUDescriptorHandle(), nullptr);
    EXPECT_EQ(*pRed->GetGPUDescriptorHandle(), 0x1000u);
    EXPECT_EQ(manager.GetTexture("Content/Textures/Red.png"), pRed);

    TextureReference* pBroken = manager.GetTexture("Content/Textures/Broken.png");
    EXPECT_FALSE(pBroken->IsLoaded());
    EXPECT_EQ(logger.GetEntries().size(), 1u);

    pRed->Release();
    EXPECT_TRUE(renderContext.m_vReleasedSlots.empty());
    pRed->Release();
    pBroken->Release();
    // Only the texture that has a GPU texture gives one back.
    EXPECT_EQ(renderContext.m_vReleasedSlots, (std::vector<uint32_t>{0}));
    EXPECT_EQ(manager.GetTextureCache().GetSize(), 0u);
}
} // namespace
