#pragma once
// Free slots as a bit set: allocation takes the lowest free slot.
#include <cstdint>
#include <vector>

class IDManager
{
public:
    explicit IDManager(uint32_t uiCount);
    // 0xFFFFFFFF, with an assertion, when every slot is taken.
    uint32_t Allocate();
    void Free(uint32_t uiSlot);
    uint32_t GetMaxCount() const { return m_uiMaxCount; }

private:
    uint32_t m_uiMaxCount;
    std::vector<uint64_t> m_vFreeBits;
    uint32_t m_uiCount;
};
