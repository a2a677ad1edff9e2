/*
 * Keeps a button's textures and gives them back.
 */
#include "editor/EditorImageButton.h"

#include "resources/TextureReference.h"

EditorImageButton::EditorImageButton(TextureReference* pDefault, TextureReference* pHovered,
                                     TextureReference* pClicked)
    : m_pCurrent(pDefault), m_pDefault(pDefault), m_pHovered(pHovered), m_pClicked(pClicked)
{
}

void EditorImageButton::ReleaseTextures()
{
    // m_pCurrent starts as the default texture and holds no reference of its own, so it isn't
    // released; the nulls below make a second call harmless.
    for (TextureReference* pTexture : {m_pDefault, m_pHovered, m_pClicked})
    {
        if (pTexture)
            pTexture->Release();
    }
    m_pCurrent = m_pDefault = m_pHovered = m_pClicked = nullptr;
}
