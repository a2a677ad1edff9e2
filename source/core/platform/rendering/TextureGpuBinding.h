#pragma once
// What a texture resource holds of its GPU side: the source path it is loaded from, its slot in the
// texture heap, its view and the descriptor handle that sprites and ImGui draw it with.
#include <cstdint>
#include <memory>
#include <string>

class TextureView;

struct TextureGpuBinding
{
    std::string m_sPath;
    bool m_bLoaded = false;
    uint32_t m_uiTextureSlot = 0xFFFFFFFFu;
    TextureView* m_pView = nullptr;
    std::unique_ptr<uint64_t> m_pGpuHandle;
    // The decoded image's size in pixels, which sprites are drawn at.
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
};
