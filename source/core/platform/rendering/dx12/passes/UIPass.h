#pragma once
// "UI Renderer": the sprites, alpha blended, their textures read from the "Texture SRV" heap.
#include "core/platform/rendering/dx12/DXRenderPass.h"

class UIPass final : public DXRenderPass
{
public:
    UIPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, Sampler* pLinearSampler,
           DXBuffer* pCameraData, DXBuffer* pSpriteData);
    void Begin(CommandEngine* pEngine) override;

private:
    DXBuffer* m_pSpriteData;
};
