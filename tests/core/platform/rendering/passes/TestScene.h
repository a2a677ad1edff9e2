#pragma once
// A small world built in code and rendered offscreen through the real passes: a floor, a few
// coloured boxes and a pillar that casts a shadow, particles, one sprite and one debug box. The
// images are compared with checked-in references; KM_UPDATE_REFERENCES=1 rewrites them instead.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/application/Application.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"

namespace scene
{
constexpr uint32_t kWidth = 480;
constexpr uint32_t kHeight = 270;

struct Image
{
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    std::vector<uint8_t> m_vPixels;
};

// The render context of a fresh application at the scene's size; shadows as asked.
std::unique_ptr<DX12RenderContext> CreateContext(Application& application, bool bShadows);
// A 60-degree perspective camera at the scene's aspect, looking from the eye at the target.
void PlaceCamera(DX12RenderContext& context, const glm::vec3& eye, const glm::vec3& target);

// The scene's render context (with shadows) as the application's own, where the running program's
// physics system finds it.
class SceneApplication final : public Application
{
public:
    SceneApplication() : m_pContext(CreateContext(*this, true)) { m_pRenderContext = m_pContext.get(); }
    ~SceneApplication() override { m_pRenderContext = nullptr; }
    DX12RenderContext& GetContext() { return *m_pContext; }

private:
    std::unique_ptr<DX12RenderContext> m_pContext;
};

// Fills the colour volume, the camera and the frame's records, five particles among them.
void Build(DX12RenderContext& context);
// The same without the particles.
void BuildScenery(DX12RenderContext& context);
// Presents until the voxel image has reached the screen and reads the last presented back buffer.
Image RenderFrames(DX12RenderContext& context);

// How two images differ: the share of pixels with a channel off by more than the tolerance.
double DifferingShare(const Image& a, const Image& b, int iTolerance);
// Compares with the reference of that name, or rewrites it when asked to; the failure text, or
// empty when the image matches.
std::string MatchReference(const Image& image, const std::string& sName);
} // namespace scene
