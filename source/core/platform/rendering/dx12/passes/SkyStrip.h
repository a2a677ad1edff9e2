#pragma once
// The sky of a frame with nothing over it: the gradient of SkyColor in Common.hlsli, written into a
// texture by copies instead of a draw. The software device pays much the same for every pixel it
// shades, however little the shader does, and a draw wakes all of its threads; copying rows costs a
// fraction of that.
#include <cstdint>

#include "standins/d3d12/D3D12.h"

class SkyStrip
{
public:
    // Records the copies that write the sky, dimmed by fFade, into the whole of pTarget, which is
    // in the copy-destination state. The strip the copies start from is rewritten only when the
    // target's height or the fade changes, so that the previous frame's copies, finished before
    // this frame is recorded, are all that ever read it.
    void CopyInto(dx::Device* pDevice, dx::GraphicsCommandList* pList, dx::Resource* pTarget, float fFade);

private:
    void Fill(dx::Device* pDevice, uint32_t uiHeight, float fFade);

    dx::Ref<dx::Resource> m_pStrip;
    uint32_t* m_puiStrip = nullptr;
    dx::PlacedSubresourceFootprint m_Footprint;
    float m_fFilledFade = -1.0f;
};
