/*
 * Runs the Direct3D 12 back end on a software device and checks what arrives in upload memory,
 * textures and the back buffer. Data goes in through a DXBuffer, the texture manager or the
 * context's submit calls, an engine executes the work, and the test compares mapped bytes or an
 * image read back. Fences steer all this: an engine counts the value it last signalled and is idle
 * once its fence has completed that value. Tests that need a busy engine therefore set the fence
 * back by hand and later signal it forward again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/application/Application.h"
#include "core/platform/rendering/TextureGpuBinding.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "standins/d3d12/Readback.h"

namespace
{
// The back end on the software device with no window: it presents offscreen.
struct DX12Fixture : ::testing::Test
{
    void SetUp() override
    {
        // The size must be in the settings before Initialize, which creates the offscreen window
        // area from it.
        m_Application.GetSettings().m_InitialWindowSize = {64, 32};
        m_pContext = new DX12RenderContext(&m_Application);
        m_pContext->Initialize();
    }
    // The context holds the application's address, so it is deleted here, before the fixture's
    // members are destroyed.
    void TearDown() override { delete m_pContext; }

    Application m_Application;
    DX12RenderContext* m_pContext = nullptr;
};
} // namespace

TEST_F(DX12Fixture, InitialisesTheEnginesBuffersAndSoftwareAdapter)
{
    for (const char* pName : {"Copy", "Direct", "Texture", "VDirect", "Compute"})
        EXPECT_NE(m_pContext->GetEngine(pName), nullptr) << pName;
    for (const char* pName : {"Camera Data", "AABB Data", "Bake Command Data", "Sprite Data", "Debug Lines"})
        EXPECT_NE(m_pContext->GetBuffer(pName), nullptr) << pName;
    EXPECT_NE(m_Application.GetSettings().m_sAdapterName, L"Unknown");
    EXPECT_EQ(m_pContext->GetWindowSize(), glm::uvec2(64, 32));
}

TEST_F(DX12Fixture, EngineFenceRules)
{
    DXCommandEngine* pEngine = m_pContext->GetEngine("Texture");
    // Nothing has been submitted yet, so this wait has to return without a signal to wait for.
    pEngine->WaitForGPU();
    EXPECT_TRUE(pEngine->IsIdle()) << "a fresh engine";
    pEngine->FlushBarriers();

    pEngine->Reset();
    pEngine->Begin();
    pEngine->Begin();
    EXPECT_TRUE(pEngine->IsRecording()) << "the second Begin changes nothing";
    pEngine->Execute();
    EXPECT_FALSE(pEngine->IsRecording());
    // Two Begins and one Execute signal once, so the value is 1.
    EXPECT_EQ(pEngine->GetFenceValue(), 1u);
    // Both sides go back to 0, the value the engine counts and the one the fence has completed. If
    // one of them kept its old value, the comparison behind IsIdle would no longer be meaningful.
    pEngine->ResetFence();
    EXPECT_EQ(pEngine->GetFenceValue(), 0u);
    EXPECT_EQ(pEngine->GetFence()->GetCompletedValue(), 0u);
    EXPECT_TRUE(pEngine->IsIdle());

    // Work still in flight when the engine goes away is waited for.
    DXCommandEngine* pTemporary = new DXCommandEngine(m_pContext, {EngineType::Direct, "Temporary"});
    pTemporary->Begin();
    pTemporary->Execute();
    // This reference keeps the fence alive after the engine is deleted, so its completed value can
    // still be read. Reaching at least 1 shows that the destructor waited for the submitted work.
    dx::Ref<dx::Fence> pFence(pTemporary->GetFence());
    delete pTemporary;
    EXPECT_GE(pFence->GetCompletedValue(), 1u);
}

TEST_F(DX12Fixture, UploadReusesItsBlockUntilTheSizeChanges)
{
    DXBuffer* pBuffer = m_pContext->GetBuffer("Sprite Data");
    SpriteRecord sprites[2];
    pBuffer->Reset();
    pBuffer->SetData(sprites, sizeof(SpriteRecord), 2);
    pBuffer->Upload();
    // The address of the first upload is the reference: a second upload of the same size has to
    // land in the same block.
    const dx::GpuVirtualAddress first = pBuffer->GetGpuAddress();
    ASSERT_NE(first, 0u);
    pBuffer->Reset();
    pBuffer->SetData(sprites, sizeof(SpriteRecord), 2);
    pBuffer->Upload();
    EXPECT_EQ(pBuffer->GetGpuAddress(), first);
    pBuffer->Reset();
    // One record instead of two is a new size, so the block is given back and a new one is taken.
    pBuffer->SetData(sprites, sizeof(SpriteRecord), 1);
    pBuffer->Upload();
    EXPECT_EQ(pBuffer->GetGpuAddress(), first) << "the page went back to the free queue and is reused";
    EXPECT_EQ(pBuffer->GetUploadBuffer().GetPageCount(), 1u);
    EXPECT_EQ(std::memcmp(pBuffer->GetCpuAddress(), &sprites[0], sizeof(SpriteRecord)), 0);
}

TEST_F(DX12Fixture, ABlockLargerThanAPageGetsAPageOfItsOwnWhichSmallerBlocksReuse)
{
    DXBuffer* pBuffer = m_pContext->GetBuffer("Sprite Data");
    // One page counted in words plus 1000 more, so the data is 4000 bytes larger than a page.
    // Below, each word holds its own index, which makes a shortened or shifted copy visible.
    const size_t count = DXUploadBuffer::kPageSize / sizeof(uint32_t) + 1000;
    std::vector<uint32_t> vWords(count);
    for (size_t index = 0; index < count; ++index)
        vWords[index] = static_cast<uint32_t>(index);
    pBuffer->Reset();
    pBuffer->SetData(vWords.data(), sizeof(uint32_t), static_cast<uint32_t>(count));
    pBuffer->Upload();
    ASSERT_NE(pBuffer->GetGpuAddress(), 0u);
    EXPECT_EQ(std::memcmp(pBuffer->GetCpuAddress(), vWords.data(), count * sizeof(uint32_t)), 0);
    EXPECT_EQ(pBuffer->GetUploadBuffer().GetPageCount(), 1u);

    pBuffer->Reset();
    // 16 words are 64 bytes; a page count of 2 here would mean the large page was not taken up
    // again.
    pBuffer->SetData(vWords.data(), sizeof(uint32_t), 16);
    pBuffer->Upload();
    EXPECT_EQ(pBuffer->GetUploadBuffer().GetPageCount(), 1u) << "the large page holds the small block too";
}

TEST_F(DX12Fixture, TextureSlotsRunOutAndAreReusedLowestFirst)
{
    DXTextureManager* pTextures = static_cast<DXTextureManager*>(m_pContext->GetTextureManager());
    CommandEngine* pEngine = m_pContext->GetEngine("Texture");
    const uint8_t pixel[4] = {255, 0, 0, 255};
    // Slots are handed out ascending from 0 to 255; when they have run out, the result is
    // 0xFFFFFFFF and not a slot.
    for (uint32_t slot = 0; slot < 256; ++slot)
        ASSERT_EQ(pTextures->CreateTexture(pEngine, "Texture", pixel, 1, 1), slot);
    EXPECT_EQ(pTextures->CreateTexture(pEngine, "Texture", pixel, 1, 1), 0xFFFFFFFFu) << "the 257th";

    TextureGpuBinding released;
    released.m_bLoaded = true;
    released.m_uiTextureSlot = 9;
    released.m_pView = pTextures->GetView(9);
    released.m_pGpuHandle = std::make_unique<uint64_t>(1);
    TextureGpuBinding other = {"", true, 4, pTextures->GetView(4), nullptr};
    // Slot 9 is released before slot 4, yet 4 is handed out first below. Releasing also empties
    // the binding, so it no longer names a slot that a new texture may own.
    pTextures->ReleaseTexture(&released);
    pTextures->ReleaseTexture(&other);
    EXPECT_EQ(released.m_uiTextureSlot, 0xFFFFFFFFu);
    EXPECT_EQ(released.m_pView, nullptr);
    EXPECT_EQ(released.m_pGpuHandle, nullptr);
    EXPECT_EQ(pTextures->GetView(9), nullptr);
    EXPECT_EQ(pTextures->CreateTexture(pEngine, "Texture", pixel, 1, 1), 4u);
    EXPECT_EQ(pTextures->CreateTexture(pEngine, "Texture", pixel, 1, 1), 9u);
}

TEST_F(DX12Fixture, CreatingAndReleasingTexturesKeepsDeviceMemoryFlat)
{
    DXTextureManager* pTextures = static_cast<DXTextureManager*>(m_pContext->GetTextureManager());
    CommandEngine* pEngine = m_pContext->GetEngine("Texture");
    const uint32_t side = 512;
    const std::vector<uint8_t> pixels(static_cast<size_t>(side) * side * 4, 200);
    auto cycle = [&] {
        TextureGpuBinding texture;
        texture.m_bLoaded = true;
        texture.m_uiTextureSlot = pTextures->CreateTexture(pEngine, "Cycle", pixels.data(), side, side);
        // ASSERT_LT returns from the lambda alone, not from the test, and needs the lambda to
        // return void. The next lambda returns a value and so uses EXPECT_EQ.
        ASSERT_LT(texture.m_uiTextureSlot, DXTextureManager::kSlotCount);
        pTextures->ReleaseTexture(&texture);
    };
    auto usage = [this] {
        dx::VideoMemoryInfo info;
        EXPECT_EQ(m_pContext->GetAdapter()->QueryVideoMemoryInfo(0, &info), dx::kOk);
        return info.m_uiCurrentUsage;
    };
    // One cycle runs before measuring, so that memory the first texture allocates and keeps is
    // already counted. The pixels take 512 * 512 * 4 bytes, 1 MiB, so keeping one texture or
    // staging buffer a round would add about 10 MiB over the ten rounds.
    cycle();
    const uint64_t before = usage();
    for (int round = 0; round < 10; ++round)
        cycle();
    EXPECT_EQ(usage(), before) << "each upload's staging buffer outlives its copy";
}

TEST_F(DX12Fixture, TextureUploadKeepsItsPixelsThroughThePaddedRows)
{
    DXTextureManager* pTextures = static_cast<DXTextureManager*>(m_pContext->GetTextureManager());
    std::vector<uint8_t> pixels(300 * 2 * 4);
    // The pattern repeats every 256 bytes. A row is 1200 bytes, which is no multiple of 256, so
    // the two rows differ and a wrong row offset shows.
    for (size_t index = 0; index < pixels.size(); ++index)
        pixels[index] = static_cast<uint8_t>(index * 7);
    // A source row has 1200 bytes, but GetUploadRowPixels widens 300 pixels to 512, or 2048 bytes.
    // Rows must be copied one by one; a single block copy would put the second row in the wrong
    // place.
    const uint32_t slot = pTextures->CreateTexture(m_pContext->GetEngine("Texture"), "Wide", pixels.data(), 300, 2);
    DXView* pView = AsDXView(pTextures->GetView(slot));
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetState(), dx::kStatePixelShaderResource);
    std::vector<uint8_t> readBack;
    ASSERT_EQ(dx::ReadbackTexture(m_pContext->GetDevice(), m_pContext->GetEngine("Texture")->GetQueue(),
                                  pView->GetResource(), readBack),
              dx::kOk);
    EXPECT_EQ(readBack, pixels);
}

TEST_F(DX12Fixture, StructuredBufferCopiesAndViews)
{
    StructuredBufferDesc desc;
    desc.m_uiUsage = 1;
    desc.m_bTwoCopies = true;
    desc.m_uiElementCount = 8;
    desc.m_uiElementSize = 4;
    DXStructuredBuffer buffer(m_pContext, desc, true);
    ASSERT_TRUE(buffer.IsMapped());
    // Element 7 is the last of the 8 in the second copy. It survives a Resize to the same size,
    // which returns false, and reads 0 after the growth to 16 elements.
    static_cast<uint32_t*>(buffer.GetCopy(1))[7] = 5;
    EXPECT_FALSE(buffer.Resize(8, 4));
    EXPECT_EQ(static_cast<uint32_t*>(buffer.GetCopy(1))[7], 5u);
    EXPECT_TRUE(buffer.Resize(16, 4));
    EXPECT_EQ(static_cast<uint32_t*>(buffer.GetCopy(1))[7], 0u);
    EXPECT_NE(buffer.GetResource(0), buffer.GetResource(1));
}

TEST_F(DX12Fixture, AnEmptyFramePresentsAClearedBackBuffer)
{
    // Taken before Present, which moves on to the next back buffer; the image just drawn is the
    // one at this index.
    const uint32_t before = m_pContext->GetBackBufferIndex();
    ASSERT_TRUE(m_pContext->Present());
    EXPECT_NE(m_pContext->GetBackBufferIndex(), before);
    // The drawing must have finished before the image is read back.
    m_pContext->WaitForGPU();
    std::vector<uint8_t> pixels;
    ASSERT_EQ(dx::ReadbackTexture(m_pContext->GetDevice(), m_pContext->GetEngine("Direct")->GetQueue(),
                                  m_pContext->GetBackBuffer(before), pixels),
              dx::kOk);
    ASSERT_EQ(pixels.size(), 64u * 32u * 4u);
    // Steps from pixel to pixel, 4 bytes each, and looks at the alpha byte.
    for (size_t index = 0; index < pixels.size(); index += 4)
        ASSERT_EQ(pixels[index + 3], 255u) << index;
    EXPECT_EQ(pixels[0], 0u);

    EXPECT_TRUE(m_pContext->Resize(80, 40));
    EXPECT_FALSE(m_pContext->Resize(80, 40));
    EXPECT_EQ(m_pContext->GetBackBuffer(0)->GetDesc().m_uiWidth, 80u);
    EXPECT_TRUE(m_pContext->Present());
}

TEST_F(DX12Fixture, VolumeChangesSurviveABusyVoxelImage)
{
    m_pContext->ResizeWorldVolume({8, 8, 8});
    m_pContext->SetColorVolumeChanged(true);
    DXCommandEngine* pVDirect = m_pContext->GetEngine("VDirect");
    // Keep the voxel queue busy: its fence value is ahead of what the fence will ever reach.
    pVDirect->Signal();
    // Lets the real signal arrive first. Otherwise it could land after the fence is set back to 0
    // and make the queue look idle again.
    pVDirect->WaitForGPU();
    pVDirect->GetFence()->Signal(0);
    m_pContext->Present();
    EXPECT_TRUE(m_pContext->IsColorVolumeChanged()) << "not uploaded, so not lowered";
    EXPECT_FALSE(m_pContext->GetColorVolumeChanges().IsEmpty()) << "the occupancy has not taken the changes";
    // Completing the expected value by hand frees the queue, so the next Present can take the
    // changes kept from the skipped upload.
    pVDirect->GetFence()->Signal(pVDirect->GetFenceValue());
    m_pContext->Present();
    EXPECT_FALSE(m_pContext->IsColorVolumeChanged());
    EXPECT_TRUE(m_pContext->GetColorVolumeChanges().IsEmpty());
}

TEST_F(DX12Fixture, ABusyDirectEngineSkipsTheFrameBeforeUploadMemoryIsRewritten)
{
    SpriteRecord first;
    first.m_uiTextureSlot = 1;
    m_pContext->SubmitSprite(first);
    ASSERT_TRUE(m_pContext->Present());
    m_pContext->WaitForGPU();
    DXBuffer* pSprites = m_pContext->GetBuffer("Sprite Data");
    // A copy of the bytes, because the address is mapped memory that an upload can rewrite in
    // place; comparing through the pointer would compare the memory with itself.
    std::vector<uint8_t> uploaded(pSprites->GetCpuAddress(), pSprites->GetCpuAddress() + sizeof(SpriteRecord));

    // Both queues look busy: their fences stay behind the values the engines wait for.
    DXCommandEngine* pEngines[] = {m_pContext->GetEngine("VDirect"), m_pContext->GetEngine("Direct")};
    for (DXCommandEngine* pEngine : pEngines)
    {
        pEngine->Signal();
        pEngine->WaitForGPU();
        pEngine->GetFence()->Signal(0);
    }
    m_pContext->ClearSprites();
    SpriteRecord second;
    // A different slot from the first sprite's, so the new bytes can be told from the old.
    second.m_uiTextureSlot = 2;
    m_pContext->SubmitSprite(second);
    // The busy check has to come before the upload, since a frame still being drawn may read the
    // sprite memory. Present returns false and the first sprite's bytes stay.
    EXPECT_FALSE(m_pContext->Present());
    EXPECT_EQ(std::vector<uint8_t>(pSprites->GetCpuAddress(), pSprites->GetCpuAddress() + sizeof(SpriteRecord)),
              uploaded);

    for (DXCommandEngine* pEngine : pEngines)
        pEngine->GetFence()->Signal(pEngine->GetFenceValue());
    // The second sprite is still in the list after the skipped frame, so it is uploaded now
    // without being submitted again.
    EXPECT_TRUE(m_pContext->Present());
    m_pContext->WaitForGPU();
    EXPECT_EQ(std::memcmp(pSprites->GetCpuAddress(), &second, sizeof(SpriteRecord)), 0);
}

TEST_F(DX12Fixture, DebugLinesBeyondTheUploadBufferAreDroppedWithOneWarning)
{
    // A line needs two vertices, hence the division by 2; the result is the number of whole lines
    // that fit in one page.
    const uint32_t fitting = static_cast<uint32_t>(DXUploadBuffer::kPageSize / sizeof(DebugLineVertex) / 2);
    const DebugLine line{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0xffffffffu};
    for (uint32_t index = 0; index < fitting + 10; ++index)
        m_pContext->DrawDebugLine(line);
    // Adds 1 for each log entry that is a warning in this category.
    auto warnings = [this] {
        size_t count = 0;
        for (const auto& pEntry : m_Application.GetLogger().GetEntries())
            count += pEntry->m_Level == kLogWarning && pEntry->m_sCategory == "RenderContext";
        return count;
    };
    EXPECT_TRUE(m_pContext->Present());
    // A frame is skipped while the screen's previous one is still drawn.
    m_pContext->WaitForGPU();
    // No Clear was called, so the lines are still listed and overflow again in this second frame.
    EXPECT_TRUE(m_pContext->Present());
    // Instances here are vertices, two to a line: the ten extra lines are dropped whole and the
    // rest are drawn.
    EXPECT_EQ(m_pContext->GetBuffer("Debug Lines")->GetInstanceCount(), fitting * 2);
    EXPECT_EQ(warnings(), 1u) << "one warning while the lines keep overflowing";
}
