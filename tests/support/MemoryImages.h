#pragma once
// A render context whose images come from memory instead of files: LoadTexture answers the path
// from m_mImages (an unknown path gives an empty image, as a missing file does).
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "core/platform/rendering/ImageRecord.h"

// Size and RGBA pixels, red in the lowest byte.
using MemoryImage = std::pair<glm::uvec2, std::vector<uint32_t>>;

template <typename Context>
class MemoryImages : public Context
{
public:
    using Context::Context;
    ImageRecord* LoadTexture(const std::string& sPath) override
    {
        auto* pImage = new ImageRecord;
        auto found = m_mImages.find(sPath);
        if (found == m_mImages.end())
            return pImage;
        const std::vector<uint32_t>& pixels = found->second.second;
        pImage->m_uiWidth = found->second.first.x;
        pImage->m_uiHeight = found->second.first.y;
        pImage->m_pPixels = new uint8_t[pixels.size() * 4];
        std::memcpy(pImage->m_pPixels, pixels.data(), pixels.size() * 4);
        return pImage;
    }
    std::map<std::string, MemoryImage> m_mImages;
};
