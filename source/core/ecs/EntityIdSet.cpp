#include "core/ecs/EntityIdSet.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr size_t kMinimumSlots = 16;

// At most half the slots are used, which keeps the probe runs short.
size_t SlotCountFor(size_t uiIds) { return std::bit_ceil(std::max(kMinimumSlots, uiIds * 2)); }
} // namespace

EntityIdSet::EntityIdSet(size_t uiExpected) : m_vSlots(SlotCountFor(uiExpected), 0), m_uiMask(m_vSlots.size() - 1) {}

size_t EntityIdSet::FirstSlotOf(uint64_t uiId) const
{
    // Ids are mostly handed out in sequence: a run of consecutive ids takes neighbouring slots, so
    // that a chunk's entities touch a few cache lines of the table per run instead of one each, and
    // the runs are spread over the table by a multiplicative hash of the rest of the id.
    constexpr unsigned kRunBits = 4;
    const uint64_t uiRunHash = ((uiId >> kRunBits) * 0x9E3779B97F4A7C15ull) >> 32;
    return static_cast<size_t>((uiRunHash << kRunBits) | (uiId & ((1u << kRunBits) - 1))) & m_uiMask;
}

bool EntityIdSet::Contains(uint64_t uiId) const
{
    if (uiId == 0)
        return m_bHasZero;
    for (size_t uiSlot = FirstSlotOf(uiId);; uiSlot = (uiSlot + 1) & m_uiMask)
    {
        if (m_vSlots[uiSlot] == uiId)
            return true;
        if (m_vSlots[uiSlot] == 0)
            return false;
    }
}

void EntityIdSet::Insert(uint64_t uiId)
{
    if (uiId == 0)
    {
        m_bHasZero = true;
        return;
    }
    size_t uiSlot = FirstSlotOf(uiId);
    for (; m_vSlots[uiSlot] != 0; uiSlot = (uiSlot + 1) & m_uiMask)
    {
        if (m_vSlots[uiSlot] == uiId)
            return;
    }
    m_vSlots[uiSlot] = uiId;
    if (++m_uiCount * 2 > m_vSlots.size())
        Grow();
}

void EntityIdSet::Grow()
{
    std::vector<uint64_t> vOld(m_vSlots.size() * 2, 0);
    vOld.swap(m_vSlots);
    m_uiMask = m_vSlots.size() - 1;
    for (const uint64_t uiId : vOld)
    {
        if (uiId == 0)
            continue;
        size_t uiSlot = FirstSlotOf(uiId);
        while (m_vSlots[uiSlot] != 0)
            uiSlot = (uiSlot + 1) & m_uiMask;
        m_vSlots[uiSlot] = uiId;
    }
}
