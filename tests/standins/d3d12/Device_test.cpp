/*
 * Drives the dx interface as a small renderer would and judges it by pixels read back, fence
 * values, heap growth and result codes. The drawing tests record into the fixture's open list,
 * move the target to the copy-source state, call Flush and only then read the texture, because the
 * readback goes through the same queue. Shaders and their includes come from one folder below the
 * source tree. The last two tests do without the fixture and check that bad input is refused.
 */
#include <cstring>
#include <string>

#include "D3D12Fixture.h"
#include "standins/d3d12/Readback.h"
#include "standins/d3d12/ShaderCompiler.h"
#include "support/LiveHeap.h"

namespace
{
// Width and height of the target. MakeTarget, PixelAt and the viewport share it, so they must
// change together.
constexpr uint32_t kSize = 16;

// The texture starts in the render-target state, so it can be cleared or drawn to without a
// barrier but needs a transition before it is read back.
dx::Ref<dx::Resource> MakeTarget(dx::Device* pDevice)
{
    dx::Ref<dx::Resource> pTarget;
    dx::HeapProperties heap;
    EXPECT_EQ(pDevice->CreateCommittedResource(
                  heap, dx::ResourceDesc::Texture2D(dx::Format::R8G8B8A8Unorm, kSize, kSize, dx::kResourceFlagAllowRenderTarget),
                  dx::kStateRenderTarget, nullptr, pTarget.ReleaseAndGetAddressOf()),
              dx::kOk);
    return pTarget;
}

dx::Ref<dx::DescriptorHeap> MakeHeap(dx::Device* pDevice, dx::DescriptorHeapType type, uint32_t count, uint32_t flags)
{
    dx::Ref<dx::DescriptorHeap> pHeap;
    EXPECT_EQ(pDevice->CreateDescriptorHeap(type, count, flags, pHeap.ReleaseAndGetAddressOf()), dx::kOk);
    return pHeap;
}

uint32_t PixelAt(const std::vector<uint8_t>& pixels, uint32_t x, uint32_t y)
{
    uint32_t pixel = 0;
    // Rows are expected without padding, 64 bytes each. On a little-endian machine red lands in
    // the lowest byte, so a value reads as alpha, blue, green, red from the top. Copying the bytes
    // avoids an unaligned read.
    std::memcpy(&pixel, pixels.data() + (y * kSize + x) * 4, 4);
    return pixel;
}

// Include lookup the way the engine does it: every name below one folder.
class FolderInclude final : public dx::IncludeHandler
{
public:
    dx::Result Open(dx::IncludeType, const char* pName, const void*, const void** ppData, uint32_t* pBytes) override
    {
        FILE* pFile = std::fopen((std::string(KM_SOURCE_DIR "/tests/standins/d3d12/shaders/") + pName).c_str(), "rb");
        if (!pFile)
            return dx::kFail;
        // The caller gets a pointer into this member, not a copy, so the text has to outlive the
        // call. It is valid until the next Open replaces it.
        m_sText.clear();
        char buffer[512];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof(buffer), pFile)) > 0)
            m_sText.append(buffer, read);
        std::fclose(pFile);
        *ppData = m_sText.data();
        *pBytes = static_cast<uint32_t>(m_sText.size());
        return dx::kOk;
    }
    // Nothing to free, as the handler itself owns the text.
    dx::Result Close(const void*) override { return dx::kOk; }

private:
    std::string m_sText;
};

// Failure shows as an empty result rather than a code. The errors string is written only when the
// compiler hands back a message, so text from an earlier call stays in it otherwise.
dx::Ref<dx::Blob> Compile(const char* pName, const char* pTarget, dx::IncludeHandler* pInclude, std::string& errors)
{
    const std::string path = std::string(KM_SOURCE_DIR "/tests/standins/d3d12/shaders/") + pName;
    dx::Ref<dx::Blob> pCode;
    dx::Ref<dx::Blob> pErrors;
    dx::CompileFromFile(std::wstring(path.begin(), path.end()), pInclude, "main", pTarget, 0, 0,
                        pCode.ReleaseAndGetAddressOf(), pErrors.ReleaseAndGetAddressOf());
    if (pErrors)
        errors = static_cast<const char*>(pErrors->GetBufferPointer());
    return pCode;
}
} // namespace

TEST_F(D3D12Fixture, TheSoftwareDeviceCountsAsTheSoftwareAdapter)
{
    EXPECT_TRUE(m_pAdapter->GetDesc().m_uiFlags & dx::kAdapterFlagSoftware);
    EXPECT_FALSE(m_pAdapter->GetDesc().m_sDescription.empty());
    dx::Ref<dx::Adapter> pPastTheEnd;
    // Asking for an index past the last adapter must give kNotFound, the result that ends a loop
    // over adapters.
    EXPECT_EQ(m_pFactory->EnumAdapterByGpuPreference(64, dx::GpuPreference::HighPerformance,
                                                     pPastTheEnd.ReleaseAndGetAddressOf()),
              dx::kNotFound);
}

TEST_F(D3D12Fixture, ClearedTargetReadsBackExactly)
{
    dx::Ref<dx::Resource> pTarget = MakeTarget(m_pDevice.Get());
    dx::Ref<dx::DescriptorHeap> pRtv = MakeHeap(m_pDevice.Get(), dx::DescriptorHeapType::Rtv, 1, 0);
    m_pDevice->CreateRenderTargetView(pTarget.Get(), nullptr, pRtv->GetCPUDescriptorHandleForHeapStart());
    // 128 / 255 converts to exactly 128 in an 8-bit channel. The expected 0xff8000ff is then alpha
    // ff, blue 80, green 00 and red ff.
    const float colour[4] = {1.0f, 0.0f, 128.0f / 255.0f, 1.0f};
    m_pList->ClearRenderTargetView(pRtv->GetCPUDescriptorHandleForHeapStart(), colour, 0, nullptr);
    const dx::ResourceBarrier barrier =
        dx::ResourceBarrier::Transition(pTarget.Get(), dx::kStateRenderTarget, dx::kStateCopySource);
    m_pList->ResourceBarrier(1, &barrier);
    Flush();

    std::vector<uint8_t> pixels;
    ASSERT_EQ(dx::ReadbackTexture(m_pDevice.Get(), m_pQueue.Get(), pTarget.Get(), pixels), dx::kOk);
    ASSERT_EQ(pixels.size(), kSize * kSize * 4u);
    // Steps of five visit 0, 5, 10 and 15, so the corners and edges of the target are among the 16
    // pixels checked.
    for (uint32_t y = 0; y < kSize; y += 5)
        for (uint32_t x = 0; x < kSize; x += 5)
            EXPECT_EQ(PixelAt(pixels, x, y), 0xff8000ffu) << x << "," << y;
}

TEST_F(D3D12Fixture, FencesSignalFromTheQueueAndGoBackToZeroFromTheCpu)
{
    EXPECT_EQ(m_pFence->GetCompletedValue(), 0u);
    Flush();
    EXPECT_EQ(m_pFence->GetCompletedValue(), 1u);
    // A signal from the CPU may lower the value. The queue then has to be able to raise it again
    // from there.
    ASSERT_EQ(m_pFence->Signal(0), dx::kOk);
    EXPECT_EQ(m_pFence->GetCompletedValue(), 0u);

    dx::WaitEvent* pEvent = dx::CreateWaitEvent();
    ASSERT_NE(pEvent, nullptr);
    ASSERT_EQ(m_pQueue->Signal(m_pFence.Get(), 5), dx::kOk);
    ASSERT_EQ(m_pFence->SetEventOnCompletion(5, pEvent), dx::kOk);
    // The event may be closed only after this wait, since the fence still refers to it until then.
    pEvent->Wait();
    EXPECT_EQ(m_pFence->GetCompletedValue(), 5u);
    dx::CloseWaitEvent(pEvent);
}

TEST_F(D3D12Fixture, ResettingTheAllocatorReusesItsCommandBuffers)
{
    // The first 50 rounds let buffers that are kept for reuse reach their steady size before the
    // heap is measured.
    for (int frame = 0; frame < 50; ++frame)
        Flush();
    const size_t before = LiveHeapBytes();
    for (int frame = 0; frame < 2000; ++frame)
        Flush();
    // 64 KiB over 2000 rounds is about 32 bytes a round, so even a small allocation kept by each
    // reset would exceed it.
    EXPECT_LT(LiveHeapBytes(), before + 64 * 1024) << "memory grows with every reset of the list";
}

TEST_F(D3D12Fixture, DrawsWithRootConstantsStructuredBuffersAndIncludes)
{
    FolderInclude include;
    std::string errors;
    dx::Ref<dx::Blob> pVertex = Compile("Fill.vs.hlsl", "vs_5_1", nullptr, errors);
    ASSERT_TRUE(pVertex) << errors;
    // This shader has an include and so needs the handler; the vertex shader compiles without one.
    dx::Ref<dx::Blob> pPixel = Compile("Fill.ps.hlsl", "ps_5_1", &include, errors);
    ASSERT_TRUE(pPixel) << errors;

    dx::RootSignatureDesc rootDesc;
    dx::RootParameter constants;
    constants.m_Type = dx::RootParameterType::Constants32Bit;
    constants.m_uiNum32BitValues = 4;
    dx::RootParameter records;
    records.m_Type = dx::RootParameterType::Srv;
    // The position in this list is the root parameter index used when drawing: 0 for the
    // constants, 1 for the buffer.
    rootDesc.m_vParameters = {constants, records};
    dx::Ref<dx::Blob> pSerialized;
    ASSERT_EQ(dx::SerializeRootSignature(rootDesc, pSerialized.ReleaseAndGetAddressOf(), nullptr), dx::kOk);
    dx::Ref<dx::RootSignature> pRoot;
    ASSERT_EQ(m_pDevice->CreateRootSignature(0, pSerialized->GetBufferPointer(), pSerialized->GetBufferSize(),
                                             pRoot.ReleaseAndGetAddressOf()),
              dx::kOk);

    dx::GraphicsPipelineStateDesc desc;
    desc.m_pRootSignature = pRoot.Get();
    // The description only points into the compiled blobs, so they must live until the pipeline
    // has been created.
    desc.m_VS = {pVertex->GetBufferPointer(), pVertex->GetBufferSize()};
    desc.m_PS = {pPixel->GetBufferPointer(), pPixel->GetBufferSize()};
    // Without culling the winding of the triangle does not matter, and depth is off because no
    // depth view is bound.
    desc.m_RasterizerState.m_CullMode = dx::CullMode::None;
    desc.m_DepthStencilState.m_bDepthEnable = false;
    desc.m_uiNumRenderTargets = 1;
    desc.m_RTVFormats[0] = dx::Format::R8G8B8A8Unorm;
    dx::Ref<dx::PipelineState> pPipeline;
    ASSERT_EQ(m_pDevice->CreateGraphicsPipelineState(desc, pPipeline.ReleaseAndGetAddressOf()), dx::kOk);

    dx::Ref<dx::Resource> pBuffer;
    dx::HeapProperties upload;
    upload.m_Type = dx::HeapType::Upload;
    ASSERT_EQ(m_pDevice->CreateCommittedResource(upload, dx::ResourceDesc::Buffer(32), dx::kStateGenericRead, nullptr,
                                                 pBuffer.ReleaseAndGetAddressOf()),
              dx::kOk);
    void* pMapped = nullptr;
    ASSERT_EQ(pBuffer->Map(0, &pMapped), dx::kOk);
    // Two records of four floats fill the 32 bytes. The first is all zero and the second is opaque
    // green, so reading the wrong record would show in the pixel check.
    const float recordValues[8] = {0, 0, 0, 0, 0.0f, 1.0f, 0.0f, 1.0f};
    std::memcpy(pMapped, recordValues, sizeof(recordValues));

    dx::Ref<dx::Resource> pTarget = MakeTarget(m_pDevice.Get());
    dx::Ref<dx::DescriptorHeap> pRtv = MakeHeap(m_pDevice.Get(), dx::DescriptorHeapType::Rtv, 1, 0);
    const dx::CpuDescriptorHandle rtv = pRtv->GetCPUDescriptorHandleForHeapStart();
    m_pDevice->CreateRenderTargetView(pTarget.Get(), nullptr, rtv);

    m_pList->SetPipelineState(pPipeline.Get());
    // Has to come before the root arguments, because setting a different root signature discards
    // those already bound.
    m_pList->SetGraphicsRootSignature(pRoot.Get());
    const float fill[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    m_pList->SetGraphicsRoot32BitConstants(0, 4, fill, 0);
    m_pList->SetGraphicsRootShaderResourceView(1, pBuffer->GetGPUVirtualAddress());
    const dx::Viewport viewport{0, 0, kSize, kSize, 0, 1};
    const dx::Rect scissor{0, 0, kSize, kSize};
    m_pList->RSSetViewports(1, &viewport);
    m_pList->RSSetScissorRects(1, &scissor);
    m_pList->OMSetRenderTargets(1, &rtv, false, nullptr);
    m_pList->IASetPrimitiveTopology(dx::PrimitiveTopology::TriangleList);
    // No vertex buffer or input layout is given, so the vertex shader must produce the three
    // corners by itself.
    m_pList->DrawInstanced(3, 1, 0, 0);
    const dx::ResourceBarrier barrier =
        dx::ResourceBarrier::Transition(pTarget.Get(), dx::kStateRenderTarget, dx::kStateCopySource);
    m_pList->ResourceBarrier(1, &barrier);
    Flush();

    std::vector<uint8_t> pixels;
    ASSERT_EQ(dx::ReadbackTexture(m_pDevice.Get(), m_pQueue.Get(), pTarget.Get(), pixels), dx::kOk);
    // The blue fill of 0, 0, 1, 1 reads as 0xffff0000 because blue sits above green and red in the
    // pixel value.
    EXPECT_EQ(PixelAt(pixels, 3, 2), 0xffff0000u) << "top rows: the root constants";
    EXPECT_EQ(PixelAt(pixels, 12, 13), 0xff00ff00u) << "bottom rows: the structured buffer's second record";
}

TEST(ShaderCompiler, ReportsMissingFilesAndSyntaxErrors)
{
    std::string errors;
    EXPECT_FALSE(Compile("Missing.vs.hlsl", "vs_5_1", nullptr, errors));
    EXPECT_NE(errors.find("cannot open"), std::string::npos);
    // The pixel shader's include cannot be found without a handler.
    errors.clear();
    // The same shader compiles when it has a handler, so the missing include is what makes it fail
    // here.
    EXPECT_FALSE(Compile("Fill.ps.hlsl", "ps_5_1", nullptr, errors));
    EXPECT_FALSE(errors.empty());
}

TEST(RootSignature, HostileBlobsAreRefused)
{
    dx::Ref<dx::Factory> pFactory;
    dx::Ref<dx::Adapter> pAdapter;
    dx::Ref<dx::Device> pDevice;
    ASSERT_EQ(dx::CreateFactory(0, pFactory.ReleaseAndGetAddressOf()), dx::kOk);
    ASSERT_EQ(pFactory->EnumWarpAdapter(pAdapter.ReleaseAndGetAddressOf()), dx::kOk);
    ASSERT_EQ(dx::CreateDevice(pAdapter.Get(), dx::FeatureLevel::Level11_0, pDevice.ReleaseAndGetAddressOf()), dx::kOk);
    dx::RootSignatureDesc desc;
    desc.m_vParameters.resize(2);
    dx::Ref<dx::Blob> pBlob;
    ASSERT_EQ(dx::SerializeRootSignature(desc, pBlob.ReleaseAndGetAddressOf(), nullptr), dx::kOk);
    std::vector<uint8_t> bytes(static_cast<const uint8_t*>(pBlob->GetBufferPointer()),
                               static_cast<const uint8_t*>(pBlob->GetBufferPointer()) + pBlob->GetBufferSize());
    dx::Ref<dx::RootSignature> pRoot;
    // Tries lengths 0, 7, 14 and so on, each shorter than the whole blob, so the parser has to
    // check the size before it reads a field.
    for (size_t cut = 0; cut < bytes.size(); cut += 7)
        EXPECT_EQ(pDevice->CreateRootSignature(0, bytes.data(), cut, pRoot.ReleaseAndGetAddressOf()), dx::kInvalidArg);
    // The size passed stays correct this time, so the count itself has to be checked against the
    // bytes that are there.
    bytes[12] = 0xff; // a parameter count far beyond the blob
    EXPECT_EQ(pDevice->CreateRootSignature(0, bytes.data(), bytes.size(), pRoot.ReleaseAndGetAddressOf()),
              dx::kInvalidArg);
}
