#pragma once
// "Voxel": one box (a 14-vertex strip, back faces) per voxel-model record, shaded by marching the
// colour volume inside it and compositing the particle targets. Two frames: it draws into frame 0
// while the frame sequence copies the finished image into frame 1 for the screen.
#include "core/platform/rendering/dx12/DXRenderPass.h"

class VoxelPass final : public DXRenderPass
{
public:
    VoxelPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, Sampler* pPointSampler,
              DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData, DXBuffer* pModelData, DXView* pParticleColor,
              DXView* pParticleDistance);
    void Begin(CommandEngine* pEngine) override;

private:
    DXBuffer* m_pModelData;
};
