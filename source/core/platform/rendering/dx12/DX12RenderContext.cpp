/*
 * Runs the Direct3D 12 back end: start-up creates the device, engines, swap chain and passes, and
 * each Present then renders and shows a frame. Two engines share the drawing. "VDirect" draws
 * particles and voxels at its own pace, while "Direct" composes the screen from the latest
 * finished voxel image, the UI, the debug lines and ImGui. Whenever "VDirect" is found idle, its
 * image is swapped into the texture the screen samples, the model and camera buffers are refilled,
 * and the next image is started after the screen.
 */
#include "core/platform/rendering/dx12/DX12RenderContext.h"

#include <cmath>
#include <cstring>

#include <imgui.h>
#include <imgui_internal.h>

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/Logger.h"
#include "core/Settings.h"
#include "core/platform/Platform.h"
#include "core/platform/GameTimer.h"
#include "core/platform/rendering/dx12/DXImContext.h"
#include "core/platform/rendering/RenderPass.h"
#include "core/platform/rendering/VoxelDepthSource.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/DXHelper.h"
#include "core/platform/rendering/dx12/DXShaderCompiler.h"
#include "core/platform/rendering/dx12/passes/DebugPass.h"
#include "core/platform/rendering/dx12/passes/ParticlePass.h"
#include "core/platform/rendering/dx12/passes/PostProcessingPass.h"
#include "core/platform/rendering/dx12/passes/UIPass.h"
#include "core/platform/rendering/dx12/passes/VoxelPass.h"
#include "core/platform/rendering/dx12/managers/DXModelManager.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"
#include "core/platform/rendering/dx12/objects/DXView.h"
#include "core/platform/rendering/Sampler.h"
#include "core/platform/rendering/Shader.h"
#include "core/platform/window/WindowContext.h"
#include "standins/profiler/Profiler.h"
#include "standins/win32/Debug.h"
#include "standins/win32/Window.h"

namespace
{
// GetHardwareAdapter relies on this never returning: past its last check it dereferences the
// adapter without testing it again.
[[noreturn]] void FailStartUp(const char* pMessage)
{
    win32::OutputDebugString(std::string(pMessage) + "\n");
    win32::DebugBreak();
}

// Looks up without inserting, which operator[] would do. An unknown name gives null, and the frame
// code uses that to leave out a pass that is not there.
template <typename T>
T* Find(const std::unordered_map<std::string, T*>& map, const std::string& sName)
{
    auto found = map.find(sName);
    return found == map.end() ? nullptr : found->second;
}
} // namespace

DX12RenderContext::DX12RenderContext(Platform* pPlatform) : RenderContext(pPlatform) {}

DX12RenderContext::~DX12RenderContext()
{
    // The engines drain their queues before anything they may still use goes away.
    for (auto& [name, pEngine] : m_mEngines)
        delete pEngine;
    m_mEngines.clear();
    m_pBackBuffers[0].Reset();
    m_pBackBuffers[1].Reset();
    m_pBackBufferViews.Reset();
    m_pSwapChain.Reset();
    // Passes go before the buffers, samplers and shaders, which their descriptions hold as raw
    // pointers.
    for (auto& [name, pPass] : m_mPasses)
        delete pPass;
    m_mPasses.clear();
    delete m_pModelManager;
    m_pModelManager = nullptr;
    delete m_pTextureManager;
    m_pTextureManager = nullptr;
    for (StructuredBuffer* pBuffer : m_vStructuredBuffers)
        delete pBuffer;
    m_vStructuredBuffers.clear();
    for (auto& [name, pBuffer] : m_mBuffers)
        delete pBuffer;
    m_mBuffers.clear();
    for (Sampler* pSampler : m_vSamplers)
        delete pSampler;
    m_vSamplers.clear();
    for (Shader* pShader : m_vShaders)
        delete pShader;
    m_vShaders.clear();
}

// The cast is unchecked. It holds because Initialize puts nothing but DXCommandEngine objects into
// the map.
DXCommandEngine* DX12RenderContext::GetEngine(const std::string& sName) const
{
    return static_cast<DXCommandEngine*>(Find(m_mEngines, sName));
}

DXBuffer* DX12RenderContext::GetBuffer(const std::string& sName) const
{
    return static_cast<DXBuffer*>(Find(m_mBuffers, sName));
}

// The index depends on CreatePasses pushing the colour volume first and the particles second;
// until both are there the result is null.
DXStructuredBuffer* DX12RenderContext::GetParticleBuffer() const
{
    return m_vStructuredBuffers.size() > 1 ? static_cast<DXStructuredBuffer*>(m_vStructuredBuffers[1]) : nullptr;
}

// Holds uiCount particles of 16 bytes, the element size CreatePasses gives the buffer, so 1000
// particles take 16000 bytes. A new size may move the cells, so the caller has to use the returned
// address and drop an older one.
void* DX12RenderContext::ResizeParticleBuffer(uint32_t uiCount)
{
    DXStructuredBuffer* pParticles = GetParticleBuffer();
    if (!pParticles)
        return nullptr;
    pParticles->Resize(uiCount, 16);
    return pParticles->GetCopy(0);
}

RenderPass* DX12RenderContext::GetPass(const std::string& sName) const { return Find(m_mPasses, sName); }

dx::Resource* DX12RenderContext::GetBackBuffer(uint32_t uiIndex) const
{
    return uiIndex < 2 ? m_pBackBuffers[uiIndex].Get() : nullptr;
}

// Walks the adapters in high-performance order, skips software ones and takes the first on which a
// feature level 11_0 device can be created; the null output makes that call a trial that keeps no
// device. If none qualifies, the WARP software adapter is used, and without that start-up ends.
// The result carries a reference that the caller must take over.
dx::Adapter* DX12RenderContext::GetHardwareAdapter()
{
    dx::Ref<dx::Adapter> pChosen;
    for (uint32_t index = 0;; ++index)
    {
        dx::Ref<dx::Adapter> pAdapter;
        if (m_pFactory->EnumAdapterByGpuPreference(index, dx::GpuPreference::HighPerformance,
                                                   pAdapter.ReleaseAndGetAddressOf()) == dx::kNotFound)
            break;
        if (pAdapter->GetDesc().m_uiFlags & dx::kAdapterFlagSoftware)
            continue;
        if (dx::Succeeded(dx::CreateDevice(pAdapter.Get(), dx::FeatureLevel::Level11_0, nullptr)))
        {
            pChosen = pAdapter;
            break;
        }
    }
    if (!pChosen)
    {
        if (dx::Failed(m_pFactory->EnumWarpAdapter(pChosen.ReleaseAndGetAddressOf())))
            FailStartUp("WARP12 not available. Enable the 'Graphics Tools' optional feature");
        win32::OutputDebugString("Direct3D Adapter - WARP12\n");
        if (!pChosen)
            FailStartUp("No Direct3D 12 device found");
    }
    if (m_pSettings)
        m_pSettings->m_sAdapterName = pChosen->GetDesc().m_sDescription;
    dx::Adapter* pAdapter = pChosen.Get();
    // pChosen drops its own reference on return. This one keeps the adapter alive until Initialize
    // takes it over with Attach, which adds none.
    pAdapter->AddRef();
    return pAdapter;
}

// The order matters: the factory finds the adapter, the adapter gives the device, the engines need
// the device, and the swap chain needs the queue of "Direct". The passes come last, since they are
// built from all of these.
void DX12RenderContext::Initialize()
{
    RenderContext::Initialize();
    if (m_pPlatform)
        m_pSettings = &m_pPlatform->GetSettings();
    WindowContext* pWindow = m_pPlatform ? m_pPlatform->GetWindowContext() : nullptr;
    if (pWindow && pWindow->GetHandle())
        m_pWindowHandle = win32::GetDesktopWindowOf(*static_cast<win32::HWND*>(pWindow->GetHandle()));
    CheckHResult(dx::CreateFactory(0, m_pFactory.ReleaseAndGetAddressOf()));
    // Settles tearing once. The setting is lowered when the factory does not support it, because
    // the swap-chain flags here and in Resize and the flag in Present all read it and have to
    // agree.
    if (m_pSettings && m_pSettings->m_bAllowTearing)
    {
        int32_t bAllowed = 0;
        if (dx::Failed(m_pFactory->CheckFeatureSupport(dx::Feature::PresentAllowTearing, &bAllowed, 4)) || !bAllowed)
            m_pSettings->m_bAllowTearing = false;
    }
    m_pAdapter.Attach(GetHardwareAdapter());
    CheckHResult(dx::CreateDevice(m_pAdapter.Get(), dx::FeatureLevel::Level11_0, m_pDevice.ReleaseAndGetAddressOf()));

    // "VDirect" is a direct engine apart from "Direct", so that RenderFrame can ask whether the
    // voxel image is finished without regard to the screen's own work.
    const EngineDesc engines[] = {{EngineType::Copy, "Copy"},
                                  {EngineType::Direct, "Direct"},
                                  {EngineType::Direct, "Texture"},
                                  {EngineType::Direct, "VDirect"},
                                  {EngineType::Compute, "Compute"}};
    for (const EngineDesc& desc : engines)
        m_mEngines[desc.m_sName] = new DXCommandEngine(this, desc);

    const bool bTearing = m_pSettings && m_pSettings->m_bAllowTearing;
    dx::SwapChainDesc swapDesc;
    // The cast truncates, as it does in Resize: a width of 1281 at a scale of 0.5 gives 640.
    swapDesc.m_uiWidth = static_cast<uint32_t>(static_cast<float>(m_uiWidth) * m_fResolutionScale);
    swapDesc.m_uiHeight = static_cast<uint32_t>(static_cast<float>(m_uiHeight) * m_fResolutionScale);
    swapDesc.m_Format = dx::Format::R8G8B8A8Unorm;
    swapDesc.m_uiBufferCount = 2;
    swapDesc.m_SwapEffect = dx::SwapEffect::FlipDiscard;
    swapDesc.m_uiFlags = bTearing ? dx::kSwapChainFlagAllowTearing : 0u;
    dx::SwapChainFullscreenDesc fullscreen;
    // In Direct3D 12 a swap chain is created on a command queue instead of a device, so the
    // engines must exist by now.
    CheckHResult(m_pFactory->CreateSwapChainForWindow(GetEngine("Direct")->GetQueue(), m_pWindowHandle, swapDesc,
                                                      &fullscreen, m_pSwapChain.ReleaseAndGetAddressOf()));

    m_pTextureManager = new DXTextureManager(this);
    m_pModelManager = new DXModelManager(this);
    CheckHResult(m_pFactory->MakeWindowAssociation(m_pWindowHandle, dx::kWindowAssociationNoAltEnter));
    m_uiBackBufferIndex = m_pSwapChain->GetCurrentBackBufferIndex();
    CheckHResult(m_pDevice->CreateDescriptorHeap(dx::DescriptorHeapType::Rtv, 2, 0, m_pBackBufferViews.ReleaseAndGetAddressOf()));
    // The pass map is still empty here, so this sets only the context's own buffers, states and
    // views. Resize runs the same function with the passes in place.
    TakeBackBuffers();

    CreatePasses();
    if (m_pSettings && m_pSettings->IsFullscreen())
        SetFullscreen(true);
}

// Builds the shared buffers and samplers first, then the passes in the order their inputs require:
// the voxel pass takes the particle pass's target, and post processing takes the targets of the
// voxel, UI and debug passes.
void DX12RenderContext::CreatePasses()
{
    const char* const names[] = {"Camera Data", "AABB Data", "Bake Command Data", "Sprite Data", "Debug Lines"};
    const BufferKind kinds[] = {BufferKind::Constant, BufferKind::Structured, BufferKind::Constant,
                                BufferKind::Structured, BufferKind::Structured};
    for (size_t index = 0; index < 5; ++index)
    {
        BufferDesc desc;
        desc.m_Kind = kinds[index];
        desc.m_sName = names[index];
        m_mBuffers[names[index]] = new DXBuffer(this, desc);
    }
    m_vSamplers.push_back(new Sampler(this, SamplerFilter::Linear, SamplerAddressMode::Wrap));
    m_vSamplers.push_back(new Sampler(this, SamplerFilter::Point, SamplerAddressMode::Wrap));
    StructuredBufferDesc volume;
    volume.m_uiUsage = 1;
    volume.m_uiElementSize = 4;
    volume.m_bTwoCopies = true;
    // The shaders read the words whole and unpack them: the graphics layer's shader compiler gives
    // typed storage buffers no format of their own, so the view's format must be 32-bit words.
    volume.m_Format = dx::Format::R32Uint;
    volume.m_sName = "Voxel Data Mapper";
    auto* pColorVolume = new DXStructuredBuffer(this, volume, false);
    m_pColorVolume = pColorVolume;
    m_vStructuredBuffers.push_back(pColorVolume);
    AddColorVolumeListener();
    StructuredBufferDesc particles;
    particles.m_uiElementSize = 16;
    particles.m_Format = dx::Format::Unknown;
    particles.m_sName = "Particle Mapper";
    DXStructuredBuffer* pParticles = new DXStructuredBuffer(this, particles, false);
    m_vStructuredBuffers.push_back(pParticles);

    Sampler* pLinear = m_vSamplers[0];
    Sampler* pPoint = m_vSamplers[1];
    DXBuffer* pCameraData = GetBuffer("Camera Data");
    const std::string shaders = "Engine/Assets/Shaders/";
    // Each shader is stored in m_vShaders, which the destructor deletes; the passes receive plain
    // pointers and must not free them.
    auto compile = [this, &shaders](const std::string& sName, ShaderType type) {
        m_vShaders.push_back(CompileShader(shaders + sName, type));
        return m_vShaders.back();
    };

    Shader* pVertex = compile("Particles.vs", ShaderType::Vertex);
    Shader* pPixel = compile("Particles.ps", ShaderType::Pixel);
    auto* pParticlePass = new ParticlePass(this, pVertex, pPixel, pPoint, pCameraData, pParticles);
    m_mPasses["Particles"] = pParticlePass;
    m_pParticlePass = pParticlePass;

    // Shadows are selected by shader file, and without settings they are on. All three voxel pixel
    // shaders have to come from the same side of this choice.
    const bool bShadows = !m_pSettings || m_pSettings->IsShadowsEnabled();
    pVertex = compile("VoxelRenderer.vs", ShaderType::Vertex);
    pPixel = compile(bShadows ? "VoxelRenderer.ps" : "VoxelRenderer.ShadowLess.ps", ShaderType::Pixel);
    Shader* pNoParticles =
        compile(bShadows ? "VoxelRenderer.NoParticles.ps" : "VoxelRenderer.ShadowLess.NoParticles.ps", ShaderType::Pixel);
    Shader* pFaceDepth = compile(bShadows ? "VoxelRenderer.FaceDepth.NoParticles.ps"
                                          : "VoxelRenderer.ShadowLess.FaceDepth.NoParticles.ps",
                                 ShaderType::Pixel);
    Shader* pScreen = compile("ScreenQuad.vs", ShaderType::Vertex);
    const VoxelBackgroundShaders background{pScreen, compile("VoxelSky.ps", ShaderType::Pixel)};
    auto* pVoxelPass = new VoxelPass(this, pVertex, {pPixel, pNoParticles, pFaceDepth}, background, bShadows, pPoint,
                                     pColorVolume, pCameraData, GetBuffer("AABB Data"), pParticlePass->GetRenderTarget(0));
    m_mPasses["Voxel"] = pVoxelPass;

    pVertex = compile("Debug.vs", ShaderType::Vertex);
    pPixel = compile("Debug.ps", ShaderType::Pixel);
    auto* pDebugPass = new DebugPass(this, pVertex, pPixel, pCameraData, GetBuffer("Debug Lines"));
    m_mPasses["Debug Renderer"] = pDebugPass;

    pVertex = compile("UIRenderer.vs", ShaderType::Vertex);
    pPixel = compile("UIRenderer.ps", ShaderType::Pixel);
    auto* pUIPass = new UIPass(this, pVertex, pPixel, pLinear, pCameraData, GetBuffer("Sprite Data"));
    m_mPasses["UI Renderer"] = pUIPass;

    // The screen samples the voxel image of the frame after the one the voxel pass draws into.
    pVoxelPass->NextFrame();
    // These calls assume a pass that alternates between two frames: the first NextFrame steps to
    // the other target, whose view is taken here, and the second steps back to where the pass
    // started.
    DXView* pVoxelImage = pVoxelPass->GetRenderTarget(0);
    pVoxelPass->NextFrame();
    pPixel = compile("PostProcessing.Debug.ps", ShaderType::Pixel);
    Shader* pVoxelImageOnly = compile("PostProcessing.ps", ShaderType::Pixel);
    Shader* pAllLayersScreenSized = compile("PostProcessing.Debug.ScreenSized.ps", ShaderType::Pixel);
    Shader* pVoxelImageOnlyScreenSized = compile("PostProcessing.ScreenSized.ps", ShaderType::Pixel);
    m_mPasses["Post Processing"] = new PostProcessingPass(
        this, pScreen, {pPixel, pVoxelImageOnly, pAllLayersScreenSized, pVoxelImageOnlyScreenSized}, pLinear, pCameraData,
        {pVoxelImage, pUIPass->GetRenderTarget(0), pDebugPass->GetRenderTarget(0)});

    WarmUpPasses();
}

void DX12RenderContext::WarmUpPasses()
{
    // The software driver compiles a pipeline's code on its first draw; one draw of every pass here
    // keeps that out of the first frames. Nothing is visible yet: the camera data is all zero.
    DXCommandEngine* pDirect = GetEngine("Direct");
    PrepareEngine(pDirect);
    for (const char* pName : {"Particles", "Voxel", "Debug Renderer", "UI Renderer", "Post Processing"})
        if (auto* pPass = static_cast<DXRenderPass*>(Find(m_mPasses, std::string(pName))))
            pPass->WarmUp(pDirect);
    pDirect->Execute();
    // Waiting here means that the first frame does not find "Direct" busy with the warm-up and
    // skip its screen.
    pDirect->WaitForGPU();
}

// Also true when the newest image is empty but the shown one is not: the empty image must still be
// swapped in, or the old content would stay on the screen.
bool DX12RenderContext::HasVoxelImageToShow(const RenderPass* pVoxel) const
{
    return pVoxel && (pVoxel->HasDrawn() || m_bShownVoxelImageDrawn);
}

// A pass that still reports drawn content gets another image even when no particles or models are
// left, so that the old content is replaced. Work stops once neither pass reports any and both
// counts are zero. The model count is the one set by UploadVoxelModels, which therefore has to run
// first.
bool DX12RenderContext::HasVoxelImageWork(const RenderPass* pParticles, const RenderPass* pVoxel,
                                          const DXBuffer* pModelData) const
{
    return (pParticles && (pParticles->HasDrawn() || m_uiParticleCount > 0)) ||
           (pVoxel && (pVoxel->HasDrawn() || pModelData->GetInstanceCount() > 0));
}

// Exchanges the textures behind two views and leaves the views in place, because post processing
// was given one of them in CreatePasses and goes on sampling it. If the pass drew into view A and
// the screen reads view B, then B holds the new image afterwards and A the old one, which the next
// image overwrites. Neither engine may be using the two textures: RenderFrame calls this with
// "VDirect" idle and after waiting for "Direct".
void DX12RenderContext::ShowVoxelImage(RenderPass* pVoxel)
{
    m_bShownVoxelImageDrawn = pVoxel->HasDrawn();
    DXView* pRendered = AsDXView(pVoxel->GetRenderTarget(0));
    pVoxel->NextFrame();
    DXView* pShown = AsDXView(pVoxel->GetRenderTarget(0));
    pVoxel->NextFrame();
    if (pRendered && pShown)
        pShown->SwapResource(*pRendered);
}

// Fetches both swap-chain buffers and rebuilds what hangs on them: the tracked states, the
// render-target views and the views of passes that draw into the swap chain. It has to run again
// after each ResizeBuffers, which replaces the buffers.
void DX12RenderContext::TakeBackBuffers()
{
    for (uint32_t index = 0; index < 2; ++index)
    {
        // An empty entry makes ComposeScreen render into this buffer even when the frame shows
        // only sky.
        m_BufferSkyFades[index].reset();
        CheckHResult(m_pSwapChain->GetBuffer(index, m_pBackBuffers[index].ReleaseAndGetAddressOf()));
        m_BackBufferStates[index] = dx::kStatePresent;
        // Descriptors lie a device-dependent increment apart, so buffer 0 uses the heap's start
        // and buffer 1 the start plus one increment.
        const dx::CpuDescriptorHandle handle{m_pBackBufferViews->GetCPUDescriptorHandleForHeapStart().m_uiPtr +
                                             index * m_pDevice->GetDescriptorHandleIncrementSize(dx::DescriptorHeapType::Rtv)};
        m_pDevice->CreateRenderTargetView(m_pBackBuffers[index].Get(), nullptr, handle);
        for (auto& [name, pPass] : m_mPasses)
            if (DXView* pView = AsDXView(pPass->GetSwapChainTarget(index)))
            {
                pView->SetResource(m_pBackBuffers[index].Get());
                pView->Register(pPass, index, ViewKind::RenderTarget);
            }
    }
}

// Opens a new recording. Direct3D 12 does not allow a command allocator to be reset while the GPU
// still executes from it, so DrawVoxelImage and ComposeScreen come here only after the engine was
// found idle.
void DX12RenderContext::PrepareEngine(DXCommandEngine* pEngine)
{
    if (pEngine->GetFenceValue() > 0)
        pEngine->ResetFence();
    pEngine->Reset();
    pEngine->Begin();
}

// Works in two stages: a changed volume takes a snapshot of the models, then the snapshot is
// ordered for the current camera and compared with what was last uploaded. Between volume changes
// the boxes come from the snapshot, whatever m_vVoxelModels holds by then. The voxel pass reads
// this buffer, so "VDirect" must be idle.
void DX12RenderContext::UploadVoxelModels(DXBuffer* pAABBData, VoxelPass* pVoxelPass)
{
    bool bChanged = false;
    if (m_bColorVolumeChanged)
    {
        m_vVolumeModels = m_vVoxelModels;
        // Lowered only here: a change made while the voxel image was busy is uploaded with the
        // next voxel image instead of being dropped.
        m_bColorVolumeChanged = false;
        bChanged = true;
    }
    // Which boxes may be drawn at their faces' depth depends on where the camera is, so the order
    // is worked out for every voxel image; the buffer is rewritten only when the order changes. The
    // shaders take a camera for orthographic by its projection scale of 0.
    const glm::vec3 camera = glm::vec3(m_CameraBlock.m_CameraPosition) - glm::vec3(m_CameraBlock.m_VolumeOrigin);
    const bool bOrthographic = m_CameraBlock.m_bOrthographic || m_CameraBlock.m_fProjectionYScale == 0.0f;
    // With half extents of 4 and the camera 5 cells from the centre on each axis, a box is near (5
    // < 6) but not inside (5 is not below 3.99), so it joins the leading group that takes its
    // hit's depth. At 7 cells on one axis it is drawn at its face's depth.
    const uint32_t hitDepthCount = OrderByDepthSource(m_vVolumeModels, camera, bOrthographic, m_vOrderedModels);
    // The count is compared as well as the bytes, because the border between the groups can move
    // while the order stays: records A, B look the same with one or two hit-depth boxes. Sizes are
    // tested before memcmp, so it never reads past the shorter list, and empty lists do not reach
    // it. The records have no padding, so equal members mean equal bytes.
    const bool bReordered =
        hitDepthCount != m_uiHitDepthModelCount || m_vOrderedModels.size() != m_vUploadedModels.size() ||
        (!m_vOrderedModels.empty() && std::memcmp(m_vOrderedModels.data(), m_vUploadedModels.data(),
                                                  m_vOrderedModels.size() * sizeof(VoxelModelRecord)) != 0);
    if (!bChanged && !bReordered)
        return;
    // Swapping keeps the memory of both lists. The old upload becomes the scratch list that
    // OrderByDepthSource clears and refills for the next image.
    m_vUploadedModels.swap(m_vOrderedModels);
    m_uiHitDepthModelCount = hitDepthCount;
    pAABBData->Reset();
    pAABBData->SetData(m_vUploadedModels.data(), sizeof(VoxelModelRecord), static_cast<uint32_t>(m_vUploadedModels.size()));
    pAABBData->Upload();
    if (pVoxelPass)
        pVoxelPass->SetHitDepthBoxCount(hitDepthCount);
}

// Appends the values one by one, so their order and types are the layout the shaders read, and a
// value inserted here shifts those behind it. It runs after UploadVoxelModels and UpdateOccupancy,
// since it takes the uploaded model count and the occupied box from them.
void DX12RenderContext::FillCameraData(DXBuffer* pCameraData, const BrickOccupancy* pOccupancy)
{
    const CameraBlock& camera = m_CameraBlock;
    const float s = m_fResolutionScale;
    // The scale is applied twice, with a truncation after each step: a width of 1001 at 0.5 gives
    // 500, then 250.
    const float renderWidth = static_cast<float>(
        static_cast<uint32_t>(static_cast<float>(static_cast<uint32_t>(static_cast<float>(m_uiWidth) * s)) * s));
    const float renderHeight = static_cast<float>(
        static_cast<uint32_t>(static_cast<float>(static_cast<uint32_t>(static_cast<float>(m_uiHeight) * s)) * s));
    pCameraData->Reset();
    pCameraData->AddMatrix(camera.m_ViewProjection);
    pCameraData->AddMatrix(camera.m_CameraWorld);
    pCameraData->AddVector(glm::vec4(glm::vec3(camera.m_CameraPosition), 1.0f));
    pCameraData->AddVector(glm::vec4(glm::vec3(camera.m_VolumeOrigin), 1.0f));
    pCameraData->AddVector(glm::vec4(renderWidth, renderHeight, camera.m_bOrthographic ? 0.0f : camera.m_fProjectionYScale,
                                     camera.m_fAspectRatio));
    // The vector's length is about 1.077, so roughly (-0.371, -0.743, 0.557) is written.
    pCameraData->AddVector(glm::vec4(glm::normalize(glm::vec3(-0.4f, -0.8f, 0.6f)), 0.0f));
    pCameraData->AddValue(m_VolumeSize.x);
    pCameraData->AddValue(m_VolumeSize.y);
    pCameraData->AddValue(m_VolumeSize.z);
    pCameraData->AddValue(1u);
    pCameraData->AddValue(m_pSettings ? m_pSettings->GetResolutionScale() : 1.0f);
    pCameraData->AddValue(m_fFade);
    // Remembered because m_fFade may change before the next voxel image, while ComposeScreen has
    // to go by the fade that was last uploaded.
    m_fUploadedFade = m_fFade;
    pCameraData->AddValue(m_uiParticleCount);
    // The records in "AABB Data", uploaded when the volume or the order of its boxes changed.
    pCameraData->AddValue(static_cast<uint32_t>(m_vUploadedModels.size()));
    const glm::uvec3 lower = pOccupancy ? pOccupancy->GetOccupiedLower() : glm::uvec3(0u);
    const glm::uvec3 upper = pOccupancy ? pOccupancy->GetOccupiedUpper() : glm::uvec3(0u);
    pCameraData->AddVector(glm::vec4(glm::vec3(lower), 0.0f));
    pCameraData->AddVector(glm::vec4(glm::vec3(upper), 0.0f));
    pCameraData->Upload();
    m_bCameraDataChanged = false;
}

// Stands in for post processing when that pass is absent. The first flush puts the buffer into the
// render-target state before the clear is recorded; the second returns it to the present state,
// which Direct3D requires when the buffer is presented.
void DX12RenderContext::ClearBackBuffer(DXCommandEngine* pEngine)
{
    const uint32_t index = m_uiBackBufferIndex;
    dx::Resource* pBuffer = m_pBackBuffers[index].Get();
    std::vector<dx::ResourceBarrier>& barriers = pEngine->GetPendingBarriers();
    barriers.push_back(dx::ResourceBarrier::Transition(pBuffer, m_BackBufferStates[index], dx::kStateRenderTarget));
    pEngine->FlushBarriers();
    const dx::CpuDescriptorHandle handle{m_pBackBufferViews->GetCPUDescriptorHandleForHeapStart().m_uiPtr +
                                         index * m_pDevice->GetDescriptorHandleIncrementSize(dx::DescriptorHeapType::Rtv)};
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    pEngine->GetCommandList()->ClearRenderTargetView(handle, black, 0, nullptr);
    barriers.push_back(dx::ResourceBarrier::Transition(pBuffer, dx::kStateRenderTarget, dx::kStatePresent));
    m_BackBufferStates[index] = dx::kStatePresent;
    pEngine->FlushBarriers();
}

// Limits the vertices to what one upload page holds, rounded down to an even number: a page with
// room for 2049 vertices would give 2048, or 1024 lines. Lines at the end of the list are the ones
// cut.
uint32_t DX12RenderContext::CountDebugVerticesToUpload()
{
    // Whole lines only: a vertex pair never straddles the cut.
    constexpr uint32_t kLargest = DXUploadBuffer::kPageSize / sizeof(DebugLineVertex) / 2 * 2;
    const size_t count = m_vDebugLineVertices.size();
    if (count <= kLargest)
    {
        m_bDebugLinesDropped = false;
        return static_cast<uint32_t>(count);
    }
    // Logged when dropping begins and not again on each frame. The flag falls once the lines fit,
    // so a later overflow is reported anew.
    if (!m_bDebugLinesDropped && m_pPlatform)
        m_pPlatform->GetLogger().Log(kLogWarning, "RenderContext",
                                     std::to_string((count - kLargest) / 2) + " debug lines beyond the " +
                                         std::to_string(kLargest / 2) + " a frame can draw are dropped");
    m_bDebugLinesDropped = true;
    return kLargest;
}

// Returns whether a screen was composed; on false Present shows nothing. The two halves are
// independent, so a voxel image can be started in a call whose screen was skipped because "Direct"
// was busy.
bool DX12RenderContext::RenderFrame()
{
    KM_PROFILE_EVENT("Rendercontext");
    KM_PROFILE_FUNCTION();
    RunDeferredCalls();
    ImDrawData* pImDrawData = nullptr;
    // ImGui::Render closes the current ImGui frame, so it is called only while one is open.
    // Otherwise the draw data stays null and ComposeScreen leaves ImGui out.
    if (ImGui::GetCurrentContext() && ImGui::GetCurrentContext()->WithinFrameScope)
    {
        ImGui::Render();
        pImDrawData = ImGui::GetDrawData();
    }
    if (GameTimer* pTimer = m_pPlatform ? m_pPlatform->GetFrameTimer() : nullptr)
    {
        m_fRateAccumulator += static_cast<float>(pTimer->GetElapsedSeconds());
        if (m_fRateAccumulator >= 1.0f)
        {
            // The remainder is carried over: 0.98 s gathered plus a frame of 0.05 s takes the
            // count at 1.03 s and starts the next second at 0.03 s.
            m_fRateAccumulator = std::fmod(m_fRateAccumulator, 1.0f);
            m_uiVoxelImagesPerSecond = m_uiVoxelImageCounter;
            m_uiVoxelImageCounter = 0;
        }
    }
    DXBuffer* pCameraData = GetBuffer("Camera Data");
    DXBuffer* pAABBData = GetBuffer("AABB Data");
    RenderPass* pParticles = Find(m_mPasses, std::string("Particles"));
    RenderPass* pVoxel = Find(m_mPasses, std::string("Voxel"));
    auto* pVoxelPass = static_cast<VoxelPass*>(pVoxel);
    DXCommandEngine* pVDirect = GetEngine("VDirect");
    DXCommandEngine* pDirect = GetEngine("Direct");

    // After the lines are switched off the debug pass runs once more, and the empty list makes
    // that run leave no lines in its target.
    if (!m_bDebugLinesEnabled && !m_bDebugTargetClean)
        m_vDebugLineVertices.clear();

    bool bStartVoxelImage = false;
    // While a voxel image is still being drawn this block is skipped, and the screen is composed
    // again from the image already shown.
    if (pVDirect->IsIdle())
    {
        // The screen's composition may still be reading the frame it shows.
        if (HasVoxelImageToShow(pVoxel))
        {
            pDirect->WaitForGPU();
            ShowVoxelImage(pVoxel);
        }
        ++m_uiVoxelImageCounter;
        UploadVoxelModels(pAABBData, pVoxelPass);
        // Kept apart from the flag, which also rises for changes that write no cell; before the
        // camera data, which takes the occupied box.
        if (pVoxelPass && !m_ColorVolumeChanges.IsEmpty())
        {
            pVoxelPass->UpdateOccupancy(m_puiColorCells, m_VolumeSize, m_ColorVolumeChanges);
            m_ColorVolumeChanges.Clear();
        }
        FillCameraData(pCameraData, pVoxelPass ? &pVoxelPass->GetOccupancy() : nullptr);
        bStartVoxelImage = HasVoxelImageWork(pParticles, pVoxel, pAABBData);
    }
    // The screen goes first: the engines share one device queue, so the screen never waits behind
    // a voxel image, and the device prepares the voxel image while it draws the screen.
    const bool bComposed = ComposeScreen(pImDrawData);
    if (bStartVoxelImage)
        DrawVoxelImage(pVDirect, {pParticles, pVoxel});
    return bComposed;
}

// Begins both passes before one common flush, then renders and ends them in turn. The particle
// pass comes first and its barriers are flushed before the voxel pass, which samples its target.
// Nothing waits for the GPU here; later calls of RenderFrame poll IsIdle instead.
void DX12RenderContext::DrawVoxelImage(DXCommandEngine* pVDirect, const std::array<RenderPass*, 2>& passes)
{
    PrepareEngine(pVDirect);
    for (RenderPass* pPass : passes)
        if (pPass)
            pPass->Begin(pVDirect);
    pVDirect->FlushBarriers();
    for (RenderPass* pPass : passes)
        if (pPass)
        {
            pPass->Render(pVDirect);
            pPass->End(pVDirect);
            pVDirect->FlushBarriers();
        }
    pVDirect->Execute();
}

// Uploads the sprites and debug lines, renders the UI and debug passes, and lets post processing
// combine their targets with the voxel image, with ImGui drawn on top. A busy engine returns false
// before any buffer is touched.
bool DX12RenderContext::ComposeScreen(ImDrawData* pImDrawData)
{
    DXCommandEngine* pDirect = GetEngine("Direct");
    // The screen's buffers are rewritten only once "Direct" has finished reading them.
    if (!pDirect->IsIdle())
        return false;
    DXBuffer* pDebugLines = GetBuffer("Debug Lines");
    DXBuffer* pSpriteData = GetBuffer("Sprite Data");
    RenderPass* pDebugPass = Find(m_mPasses, std::string("Debug Renderer"));
    RenderPass* pUI = Find(m_mPasses, std::string("UI Renderer"));
    RenderPass* pPost = Find(m_mPasses, std::string("Post Processing"));
    pSpriteData->Reset();
    pSpriteData->SetData(m_vSprites.data(), sizeof(SpriteRecord), static_cast<uint32_t>(m_vSprites.size()));
    pSpriteData->Upload();
    // True while lines are enabled and for one run after they are switched off; after that both
    // the upload and the pass are skipped.
    const bool bDebug = m_bDebugLinesEnabled || !m_bDebugTargetClean;
    if (bDebug)
    {
        pDebugLines->Reset();
        pDebugLines->SetData(m_vDebugLineVertices.data(), sizeof(DebugLineVertex), CountDebugVerticesToUpload());
        pDebugLines->Upload();
    }

    PrepareEngine(pDirect);
    if (pPost)
    {
        pPost->Begin(pDirect);
        if (pUI)
            pUI->Begin(pDirect);
        if (bDebug && pDebugPass)
            pDebugPass->Begin(pDirect);
        pDirect->FlushBarriers();
        if (pUI)
            pUI->Render(pDirect);
        if (bDebug && pDebugPass)
        {
            pDebugPass->Render(pDirect);
            pDebugPass->End(pDirect);
        }
        if (pUI)
            pUI->End(pDirect);
        pDirect->FlushBarriers();
        const bool bOverlays = (pUI && pUI->HasDrawn()) || (pDebugPass && pDebugPass->HasDrawn());
        // Has to follow the UI and debug passes, whose HasDrawn decides whether the overlay layers
        // count.
        static_cast<PostProcessingPass*>(pPost)->ChooseLayers(m_bShownVoxelImageDrawn, bOverlays, m_fUploadedFade);
        // The cast gives null for any other ImGui back end, and ImGui is then left out of this
        // frame.
        DXImContext* pImContext = m_pPlatform ? dynamic_cast<DXImContext*>(m_pPlatform->GetImguiSystem().GetRenderBackEnd())
                                              : nullptr;
        const bool bImGui = pImContext && pImDrawData;
        const bool bSkyOnly = !m_bShownVoxelImageDrawn && !bOverlays && !bImGui;
        // Kept per back buffer, as the two take turns. An empty optional is unequal to any fade,
        // so a buffer that was just fetched, or last composed with more than sky, is always
        // rendered.
        std::optional<float>& skyFade = m_BufferSkyFades[m_uiBackBufferIndex % 2];
        if (!bSkyOnly || skyFade != m_fUploadedFade)
            pPost->Render(pDirect);
        skyFade = bSkyOnly ? std::optional<float>(m_fUploadedFade) : std::nullopt;
        if (bImGui)
            pImContext->Render(pImDrawData, pDirect->GetCommandList());
        pPost->End(pDirect);
        pDirect->FlushBarriers();
    }
    else
    {
        ClearBackBuffer(pDirect);
    }
    pDirect->Execute();
    // The target counts as clean only after a debug run with the lines off, for which RenderFrame
    // emptied the list. Any frame with the lines on marks it as used again.
    if (!m_bDebugLinesEnabled && !m_bDebugTargetClean)
        m_bDebugTargetClean = true;
    else if (m_bDebugLinesEnabled)
        m_bDebugTargetClean = false;
    return true;
}

// False means that nothing was presented by this call: either it was deferred to the main thread
// or "Direct" was still busy. In the second case the back-buffer index stays, so the next call
// composes into the same buffer.
bool DX12RenderContext::Present()
{
    if (DeferToMainThread([this] { Present(); }))
        return false;
    if (!RenderFrame())
        return false;
    const bool bVSync = m_pSettings && m_pSettings->IsVSyncEnabled();
    // Direct3D accepts the tearing flag only with a sync interval of 0, hence the test for
    // vertical sync.
    const bool bTearing = m_pSettings && m_pSettings->m_bAllowTearing && !bVSync;
    CheckDeviceHResult(m_pSwapChain->Present(bVSync ? 1 : 0, bTearing ? dx::kPresentFlagAllowTearing : 0u), m_pDevice.Get());
    m_uiBackBufferIndex = m_pSwapChain->GetCurrentBackBufferIndex();
    return true;
}

// Deferred calls carry the size by value. The base class can turn a size down, and then nothing
// here is touched.
bool DX12RenderContext::Resize(uint32_t uiWidth, uint32_t uiHeight)
{
    if (DeferToMainThread([this, uiWidth, uiHeight] { Resize(uiWidth, uiHeight); }))
        return false;
    if (!RenderContext::Resize(uiWidth, uiHeight))
        return false;
    // The passes and the swap chain are about to replace textures that submitted commands may
    // still use, so each engine is drained first.
    for (auto& [name, pEngine] : m_mEngines)
        pEngine->WaitForGPU();
    const glm::uvec2 size(static_cast<uint32_t>(static_cast<float>(uiWidth) * m_fResolutionScale),
                          static_cast<uint32_t>(static_cast<float>(uiHeight) * m_fResolutionScale));
    for (auto& [name, pPass] : m_mPasses)
        pPass->OnResize(size);
    // ResizeBuffers fails while references to the old back buffers remain, so the context's own
    // are dropped before it.
    m_pBackBuffers[0].Reset();
    m_pBackBuffers[1].Reset();
    const bool bTearing = m_pSettings && m_pSettings->m_bAllowTearing;
    // The tearing flag has to match the one the swap chain was created with, as ResizeBuffers
    // cannot add or remove it.
    CheckHResult(m_pSwapChain->ResizeBuffers(2, size.x, size.y, dx::Format::R8G8B8A8Unorm,
                                             bTearing ? dx::kSwapChainFlagAllowTearing : 0u));
    TakeBackBuffers();
    // Resizing can change which buffer is current, so the index is read again.
    m_uiBackBufferIndex = m_pSwapChain->GetCurrentBackBufferIndex();
    return true;
}
