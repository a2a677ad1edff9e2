#pragma once
// "Particles": one small box (24 vertices) per particle of the particle buffer, into one target of
// the nearest particle's distance and colour that the voxel pass composites.
#include "core/platform/rendering/dx12/DXRenderPass.h"

class ParticlePass final : public DXRenderPass
{
public:
    ParticlePass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, Sampler* pPointSampler,
                 DXBuffer* pCameraData, DXStructuredBuffer* pParticles);
    void Begin(CommandEngine* pEngine) override;
};
