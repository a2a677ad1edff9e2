#pragma once
// "Debug Renderer": the frame's debug lines, two vertices a line.
#include "core/platform/rendering/dx12/DXRenderPass.h"

class DebugPass final : public DXRenderPass
{
public:
    DebugPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader, DXBuffer* pCameraData,
              DXBuffer* pDebugLines);
    void Begin(CommandEngine* pEngine) override;
};
