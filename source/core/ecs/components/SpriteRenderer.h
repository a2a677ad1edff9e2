#pragma once
// A textured quad, placed in the world at its entity's transform or on the screen against an anchor.
// The render system turns it into a sprite record in its fixed step, ordered by render layer.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>

#include "core/VColor.h"
#include "core/ecs/Component.h"
#include "core/ecs/components/RenderAlignment.h"

class RenderSystem;
class TextureReference;

class SpriteRenderer : public Component
{
public:
    static constexpr int32_t kMaxRenderLayer = 9999;

    explicit SpriteRenderer(Entity* pOwner);
    ~SpriteRenderer() override;

    void SetFile(const std::string& sPath);
    const std::string& GetFile() const { return m_sFile; }
    // (w / 1280, h / 720) of the render resolution for a screen sprite that scales with the screen,
    // else (1, 1).
    glm::vec2 GetScreenScale() const;
    int32_t GetRenderLayer() const { return m_iRenderLayer; }
    void SetRenderLayer(int32_t iLayer);
    TextureReference* GetTexture() const { return m_pTexture; }
    const std::string& GetLoadedPath() const { return m_sLoadedPath; }

    VColor m_Color;
    RenderAlignment m_uiAlignment = RA_CENTERED;
    RenderAlignment m_uiScreenAlignment = RA_BOTTOM_LEFT;
    glm::vec2 m_vOffset{0.0f};
    bool m_bUseScreenSpace = false;
    bool m_bScaleWithScreen = false;
    bool m_bEnableBillboard = false;
    glm::vec2 m_vTiling{1.0f, 1.0f};
    glm::vec2 m_vCullingStart{0.0f, 0.0f};
    glm::vec2 m_vCullingEnd{1.0f, 1.0f};
    // Set when the render system registers the sprite.
    RenderSystem* m_pRenderSystem = nullptr;

    RTTR_ENABLE(Component)

private:
    std::string m_sFile;
    std::string m_sLoadedPath;
    int32_t m_iRenderLayer = 0;
    TextureReference* m_pTexture = nullptr;
};
