#pragma once
// "Voxel": one box (a 14-vertex strip) per voxel-model record, shaded by marching the colour volume
// inside it and compositing the particle targets. Two frames: it draws into frame 0 while the frame
// sequence copies the finished image into frame 1 for the screen. It keeps the brick occupancy of
// the colour volume that its walks step through.
#include "core/platform/rendering/BrickOccupancy.h"
#include "core/platform/rendering/dx12/DXRenderPass.h"

class VoxelPass final : public DXRenderPass
{
public:
    VoxelPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, Sampler* pPointSampler,
              DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData, DXBuffer* pModelData, DXView* pParticleColor,
              DXView* pParticleDistance);
    ~VoxelPass() override;
    void Begin(CommandEngine* pEngine) override;

    // Called where the colour volume's cells are handed to the GPU, while no voxel image is drawn.
    void UpdateOccupancy(const uint32_t* puiCells, const glm::uvec3& volumeSize);
    const BrickOccupancy& GetOccupancy() const { return m_Occupancy; }

private:
    DXBuffer* m_pModelData;
    DXBuffer* m_pBrickData;
    BrickOccupancy m_Occupancy;
};
