#pragma once
// One image of the toolbar or of a search field: the texture drawn now and the three it switches
// between when idle, hovered and clicked, each a reference the button holds until it is released.
#include <glm/vec2.hpp>

class TextureReference;

class EditorImageButton
{
public:
    EditorImageButton(TextureReference* pDefault, TextureReference* pHovered, TextureReference* pClicked);
    EditorImageButton(const EditorImageButton&) = delete;
    EditorImageButton& operator=(const EditorImageButton&) = delete;

    // Gives back the three textures once; the button holds none afterwards.
    void ReleaseTextures();

    TextureReference* GetCurrentTexture() const { return m_pCurrent; }

    bool m_bHovered = false;
    bool m_bHeld = false;
    bool m_bReleased = false;
    glm::vec2 m_vSize{26.0f, 26.0f};

private:
    TextureReference* m_pCurrent;
    TextureReference* m_pDefault;
    TextureReference* m_pHovered;
    TextureReference* m_pClicked;
};
