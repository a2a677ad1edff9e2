#pragma once
// "Post Processing": composes the finished voxel image, the UI and the debug lines into the swap
// chain's back buffer with one full-screen triangle; ImGui is drawn on top of it.
#include <vector>

#include "core/platform/rendering/dx12/DXRenderPass.h"

class PostProcessingPass final : public DXRenderPass
{
public:
    PostProcessingPass(DX12RenderContext* pContext, Shader* pVertexShader, Shader* pPixelShader,
                       Sampler* pLinearSampler, DXBuffer* pCameraData, const std::vector<DXView*>& vInputViews);
};
