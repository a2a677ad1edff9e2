/*
 * Writes the sky gradient into a texture with copies alone. Fill computes a strip 64 pixels wide
 * in mapped upload memory, and CopyInto copies it to the target's left edge and spreads it to the
 * right from there. The gradient varies only by row, so one narrow strip serves a target of any
 * width. The strip is kept between calls and recomputed when the height or the fade changes.
 */
#include "core/platform/rendering/dx12/passes/SkyStrip.h"

#include <algorithm>
#include <cmath>

#include "core/platform/rendering/dx12/DXHelper.h"

namespace
{
// As wide as one row of an upload footprint.
constexpr uint32_t kStripWidth = 64;
// The gradient of SkyColor in Common.hlsli, top row to bottom row.
const float kSkyTop[3] = {0.62f, 0.75f, 0.90f};
const float kSkyBottom[3] = {0.30f, 0.45f, 0.70f};

uint32_t ToUnorm8(float fValue)
{
    return static_cast<uint32_t>(std::lround(std::clamp(fValue, 0.0f, 1.0f) * 255.0f));
}
} // namespace

void SkyStrip::Fill(dx::Device* pDevice, uint32_t uiHeight, float fFade)
{
    const bool bResized = !m_pStrip || m_Footprint.m_Footprint.m_uiHeight != uiHeight;
    if (!bResized && fFade == m_fFilledFade)
        return;
    if (bResized)
    {
        m_pStrip.Reset();
        m_puiStrip = nullptr;
        const dx::ResourceDesc strip = dx::ResourceDesc::Texture2D(dx::Format::R8G8B8A8Unorm, kStripWidth, uiHeight);
        uint64_t uiBytes = 0;
        pDevice->GetCopyableFootprints(strip, 0, &m_Footprint, &uiBytes);
        void* pMapped = nullptr;
        m_pStrip = CreateMappedUploadBuffer(pDevice, uiBytes, &pMapped);
        m_puiStrip = static_cast<uint32_t*>(pMapped);
    }
    m_fFilledFade = fFade;
    const float fade = std::clamp(fFade, 0.0f, 1.0f);
    const uint32_t rowWords = m_Footprint.m_Footprint.m_uiRowPitch / 4;
    for (uint32_t row = 0; row < uiHeight; ++row)
    {
        // Sampled at the row's centre. In a target two rows high at full fade, row 0 has share
        // 0.25, colours 0.54, 0.675 and 0.85, bytes 138, 172 and 217, and the word 0xffd9ac8a,
        // with red in the lowest byte.
        const float share = (static_cast<float>(row) + 0.5f) / static_cast<float>(uiHeight);
        uint32_t word = 0xff000000u;
        for (uint32_t channel = 0; channel < 3; ++channel)
        {
            const float sky = kSkyTop[channel] + (kSkyBottom[channel] - kSkyTop[channel]) * share;
            word |= ToUnorm8(sky * fade) << (8 * channel);
        }
        std::fill_n(m_puiStrip + static_cast<size_t>(row) * rowWords, kStripWidth, word);
    }
}

void SkyStrip::CopyInto(dx::Device* pDevice, dx::GraphicsCommandList* pList, dx::Resource* pTarget, float fFade)
{
    const auto width = static_cast<uint32_t>(pTarget->GetDesc().m_uiWidth);
    const uint32_t height = pTarget->GetDesc().m_uiHeight;
    Fill(pDevice, height, fFade);
    dx::TextureCopyLocation strip;
    strip.m_pResource = m_pStrip.Get();
    strip.m_Kind = dx::TextureCopyLocation::Kind::PlacedFootprint;
    strip.m_PlacedFootprint = m_Footprint;
    dx::TextureCopyLocation target;
    target.m_pResource = pTarget;
    // A target narrower than the strip takes only its own width, and the loop below then does
    // nothing.
    const uint32_t first = std::min(kStripWidth, width);
    const dx::Box stripBox{0, 0, 0, first, height, 1};
    pList->CopyTextureRegion(target, 0, 0, 0, strip, &stripBox);
    // Then across, doubling what is done each time: source and destination are columns of the same
    // texture that never overlap.
    for (uint32_t filled = first; filled < width;)
    {
        // At width 1920 the filled part grows through 64, 128, 256, 512 and 1024, and the last
        // copy adds 896.
        const uint32_t columns = std::min(filled, width - filled);
        const dx::Box box{0, 0, 0, columns, height, 1};
        pList->CopyTextureRegion(target, filled, 0, 0, target, &box);
        filled += columns;
    }
}
