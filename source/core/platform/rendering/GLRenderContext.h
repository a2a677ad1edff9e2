#pragma once
#include "core/platform/rendering/RenderContext.h"

// The placeholder context chosen by RA_OPENGL and RA_OPENGLES: it draws nothing and presents
// nothing, which makes the whole program run headless. Its per-frame lists are still emptied every
// frame, so that a long headless run stays bounded, and it keeps the client size and the fade as a
// drawing context does, so that screen positions and fades work headless too.
class GLRenderContext final : public RenderContext
{
public:
    using RenderContext::RenderContext;
    void Initialize() override { RenderContext::Initialize(); }
    ImageRecord* LoadTexture(const std::string&) override { return nullptr; }
    bool Present() override
    {
        RenderContext::Present();
        return false;
    }
    void UploadTexture(TextureGpuBinding*) override {}
    void ReleaseTexture(TextureGpuBinding*) override {}
};
