#pragma once
// "Voxel": one box (a 14-vertex strip) per voxel-model record, shaded by marching the colour volume
// inside it and compositing the particle target. Two frames: it draws into frame 0 while the screen
// samples frame 1, and the frame sequence trades their resources once an image is finished. It
// keeps the brick occupancy of the colour volume that its walks step through, and the nearest
// depth written so far at each pixel of the image being drawn, by which a fragment behind a nearer
// box's skips its shadow walk. An image drawn while there are no particles uses a pixel shader
// that leaves the particle target unread.
#include "core/platform/rendering/BrickOccupancy.h"
#include "core/platform/rendering/dx12/DXRenderPass.h"

class VoxelPass final : public DXRenderPass
{
public:
    // The pixel shaders cast shadow rays or not (bShadows: only those read the nearest-hit store);
    // the second draws images without particles and does not read the particle target.
    VoxelPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, Shader* pNoParticlesPixelShader,
              bool bShadows, Sampler* pPointSampler, DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData,
              DXBuffer* pModelData, DXView* pParticles);
    ~VoxelPass() override;
    void Begin(CommandEngine* pEngine) override;
    void OnResize(const glm::uvec2& size) override;

    // Called with what the volume's writers changed, while no voxel image is drawn.
    void UpdateOccupancy(const uint32_t* puiCells, const glm::uvec3& volumeSize, const ColorVolumeChanges& changes);
    const BrickOccupancy& GetOccupancy() const { return m_Occupancy; }
    const DXBuffer* GetNearestHits() const { return m_pNearestHits; }

private:
    void UploadOccupancy();
    // One word a pixel of the image after a header holding the image's width.
    void SizeNearestHits();
    void ClearNearestHits();

    DXBuffer* m_pModelData;
    DXBuffer* m_pBrickData;
    DXBuffer* m_pNearestHits;
    bool m_bShadows;
    BrickOccupancy m_Occupancy;
};
