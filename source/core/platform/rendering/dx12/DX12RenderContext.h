#pragma once
// The back end that draws through the graphics layer: picks the adapter, creates the device, the
// five command engines, the swap chain, the texture and model managers and the passes, and runs the
// frame sequence. The voxel image is rendered on "VDirect" without the frame waiting for it; the
// screen is composed on "Direct", and a frame is skipped while "Direct" is still busy.
#include <array>
#include <optional>
#include <vector>

#include "core/platform/rendering/RenderContext.h"
#include "standins/d3d12/D3D12.h"

class BrickOccupancy;
class DXCommandEngine;
class DXBuffer;
class DXStructuredBuffer;
class RenderPass;
class VoxelPass;
struct ImDrawData;

class DX12RenderContext : public RenderContext
{
public:
    explicit DX12RenderContext(Platform* pPlatform);
    ~DX12RenderContext() override;

    void Initialize() override;
    bool Present() override;
    bool Resize(uint32_t uiWidth, uint32_t uiHeight) override;
    void CreatePasses() override;
    void* ResizeParticleBuffer(uint32_t uiCount) override;

    dx::Adapter* GetHardwareAdapter();
    dx::Adapter* GetAdapter() const { return m_pAdapter.Get(); }
    dx::Device* GetDevice() const { return m_pDevice.Get(); }
    dx::SwapChain* GetSwapChain() const { return m_pSwapChain.Get(); }
    DXCommandEngine* GetEngine(const std::string& sName) const;
    DXBuffer* GetBuffer(const std::string& sName) const;
    // The buffer the frame sequence draws into when no pass composes the screen.
    dx::Resource* GetBackBuffer(uint32_t uiIndex) const;
    uint32_t GetVoxelImageCounter() const { return m_uiVoxelImageCounter; }
    // The "Particle Mapper" buffer the physics system sizes and fills.
    DXStructuredBuffer* GetParticleBuffer() const;
    RenderPass* GetPass(const std::string& sName) const;

protected:
    // The frame sequence; false when the frame was skipped.
    bool RenderFrame();

private:
    void PrepareEngine(DXCommandEngine* pEngine);
    // Records and executes the particle and voxel passes on "VDirect".
    void DrawVoxelImage(DXCommandEngine* pVDirect, const std::array<RenderPass*, 2>& passes);
    // The screen from the shown voxel image and the layers over it, on "Direct"; false when
    // "Direct" is still busy with the previous one.
    bool ComposeScreen(ImDrawData* pImDrawData);
    // The volume's occupied box comes from the voxel pass's bricks, when there is a voxel pass.
    void FillCameraData(DXBuffer* pCameraData, const BrickOccupancy* pOccupancy);
    // Takes the records when the volume changed, and uploads them to "AABB Data" in the order the
    // voxel pass draws them whenever that order changes.
    void UploadVoxelModels(DXBuffer* pAABBData, VoxelPass* pVoxelPass);
    void TakeBackBuffers();
    void ClearBackBuffer(DXCommandEngine* pEngine);
    void WarmUpPasses();
    // The frame's debug line vertices that fit the upload buffer; the first frame of a run of
    // frames with too many logs one warning.
    uint32_t CountDebugVerticesToUpload();
    // Whether the image the voxel pass finished differs from the one the screen samples: once both
    // are clear there is nothing to show.
    bool HasVoxelImageToShow(const RenderPass* pVoxel) const;
    // Whether the particle or voxel pass draws this frame or has a drawn image left to clear.
    bool HasVoxelImageWork(const RenderPass* pParticles, const RenderPass* pVoxel, const DXBuffer* pModelData) const;
    // Hands the image the voxel pass finished to the frame the screen samples, and that frame's
    // resource to the voxel pass for its next image: no pass may be using either.
    void ShowVoxelImage(RenderPass* pVoxel);

    dx::Ref<dx::SwapChain> m_pSwapChain;
    dx::Ref<dx::Factory> m_pFactory;
    dx::Ref<dx::Adapter> m_pAdapter;
    dx::Ref<dx::Device> m_pDevice;
    dx::Ref<dx::Resource> m_pBackBuffers[2];
    uint32_t m_BackBufferStates[2] = {dx::kStatePresent, dx::kStatePresent};
    dx::Ref<dx::DescriptorHeap> m_pBackBufferViews;
    bool m_bDebugLinesDropped = false;
    // The records taken when the volume last changed, in the order they were submitted, and the same
    // records in the order last uploaded to "AABB Data" (see OrderByDepthSource), with how many of
    // those take their hit's depth; the order worked out for the next voxel image is kept beside
    // them.
    std::vector<VoxelModelRecord> m_vVolumeModels;
    std::vector<VoxelModelRecord> m_vUploadedModels;
    std::vector<VoxelModelRecord> m_vOrderedModels;
    uint32_t m_uiHitDepthModelCount = 0;
    // Whether the frame the screen samples holds a drawn voxel image rather than a cleared one.
    bool m_bShownVoxelImageDrawn = true;
    // The fade in the camera data last uploaded: what the screen's composition reads.
    float m_fUploadedFade = 0.0f;
    // Per back buffer, the fade it was composed with when it was left showing the sky alone. The
    // sky depends on the fade and the size alone, so a buffer that holds the sky a frame would
    // compose is presented as it is.
    std::optional<float> m_BufferSkyFades[2];
};
