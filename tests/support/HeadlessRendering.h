#pragma once
// Tests that run the whole application draw nothing: the settings select the render context that
// presents nothing, so no graphics driver or display is needed.
#include "core/Settings.h"

inline void SelectHeadlessRenderContext(Settings& settings) { settings.m_RenderApiType = RA_OPENGLES; }
