/*
 * Sizes, frees and flips the system-memory copies: a real size change frees both and allocates
 * zeroed ones, and a swap gives subscribers the other copy's address.
 */
#include "core/platform/rendering/StructuredBuffer.h"

bool StructuredBuffer::ChangeSize(uint32_t uiCount, uint32_t uiElementSize)
{
    if (uiCount == m_uiElementCount && uiElementSize == m_uiElementSize)
        return false;
    m_uiElementCount = uiCount;
    m_uiElementSize = uiElementSize;
    Release();
    if (m_uiCurrentCopy >= GetCopyCount())
        m_uiCurrentCopy = 0;
    return true;
}

bool StructuredBuffer::Resize(uint32_t uiCount, uint32_t uiElementSize)
{
    if (!ChangeSize(uiCount, uiElementSize))
        return false;
    const uint64_t bytes = static_cast<uint64_t>(uiCount) * uiElementSize;
    // A zero count or element size allocates nothing and leaves the pointers null.
    for (uint32_t copy = 0; copy < GetCopyCount() && bytes > 0; ++copy)
    {
        m_vSystemCopies[copy].assign(bytes, 0);
        m_pCpu[copy] = m_vSystemCopies[copy].data();
    }
    return true;
}

void StructuredBuffer::Release()
{
    for (uint32_t copy = 0; copy < 2; ++copy)
    {
        // Assigning an empty vector gives the memory back, which clear() would not do.
        m_vSystemCopies[copy] = std::vector<uint8_t>();
        m_pCpu[copy] = nullptr;
    }
}

void StructuredBuffer::SwapCopies()
{
    if (!m_bTwoCopies)
        return;
    m_uiCurrentCopy = 1 - m_uiCurrentCopy;
    m_OnPointerChanged.Invoke(GetCurrentCells());
}
