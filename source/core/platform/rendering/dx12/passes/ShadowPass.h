#pragma once
// "Voxel Shadows": one full-screen triangle drawn into the voxel pass's image after the voxel pass,
// casting one shadow ray a pixel from the rays the voxel pass left in its second target. Drawn
// apart from the voxel pass so that a pixel covered by several boxes casts a single ray, for the
// surface that won the depth test.
#include "core/platform/rendering/dx12/DXRenderPass.h"

class VoxelPass;

class ShadowPass final : public DXRenderPass
{
public:
    ShadowPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, VoxelPass* pVoxelPass,
               DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData);
    // Draws only in frames in which the voxel pass drew; call once the voxel pass has rendered.
    void Begin(CommandEngine* pEngine) override;

private:
    VoxelPass* m_pVoxelPass;
};
