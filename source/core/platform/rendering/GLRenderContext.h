#pragma once
#include "core/platform/rendering/RenderContext.h"

// The placeholder context chosen by RA_OPENGL and RA_OPENGLES: it accepts every frame and draws
// nothing, which makes the whole program run headless.
class GLRenderContext final : public RenderContext
{
public:
    using RenderContext::RenderContext;
    bool Present() override { return true; }
};
