/*
 * Hands out slot numbers from a bit set in which a 1 marks a free slot. Allocate clears the lowest
 * set bit, and Free sets it again, ignoring numbers out of range.
 */
#include "core/platform/rendering/dx12/managers/IDManager.h"

#include <bit>

#include "core/Assert.h"

IDManager::IDManager(uint32_t uiCount)
    : m_uiMaxCount(uiCount == 0 ? 1 : uiCount), m_vFreeBits((uiCount + 63) / 64, ~0ull), m_uiCount(uiCount)
{
    // Bits past the last slot are cleared so they are never handed out: 100 slots take two words,
    // the second keeping 36 bits.
    if (uiCount % 64 != 0)
        m_vFreeBits.back() = (1ull << (uiCount % 64)) - 1;
}

uint32_t IDManager::Allocate()
{
    uint32_t uiID = 0xFFFFFFFFu;
    for (size_t word = 0; word < m_vFreeBits.size(); ++word)
        if (m_vFreeBits[word] != 0)
        {
            const uint32_t bit = static_cast<uint32_t>(std::countr_zero(m_vFreeBits[word]));
            m_vFreeBits[word] &= ~(1ull << bit);
            uiID = static_cast<uint32_t>(word * 64) + bit;
            break;
        }
    KM_ASSERT(uiID < m_uiMaxCount, "uiID < m_uiMaxCount");
    return uiID;
}

void IDManager::Free(uint32_t uiSlot)
{
    if (uiSlot < m_uiCount)
        m_vFreeBits[uiSlot / 64] |= 1ull << (uiSlot % 64);
}
