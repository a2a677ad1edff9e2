#pragma once
// A line or paragraph of text on the screen, drawn by the render system as a small transparent ImGui
// window placed against an anchor.
#include <string>

#include "core/VColor.h"
#include "core/ecs/Component.h"
#include "core/ecs/components/RenderAlignment.h"

class RenderSystem;

class TextRenderer : public Component
{
public:
    explicit TextRenderer(Entity* pOwner) : Component(pOwner) {}

    // The smallest component of the transform's world scale.
    float GetScale() const;
    void SetScale(float fScale);

    std::string m_sText;
    VColor m_Color;
    bool m_bScaleWithScreen = false;
    bool m_bWrap = true;
    RenderAlignment m_uiAlignment = RA_CENTERED;
    RenderAlignment m_uiScreenAlignment = RA_BOTTOM_LEFT;
    // Set when the render system registers the text.
    RenderSystem* m_pRenderSystem = nullptr;

    RTTR_ENABLE(Component)
};
