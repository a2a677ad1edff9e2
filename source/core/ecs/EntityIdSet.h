#pragma once
// A set of entity ids kept in one flat table, so that loading a chunk of many entities checks and
// records each id without allocating for it.
#include <cstddef>
#include <cstdint>
#include <vector>

class EntityIdSet
{
public:
    // Room for that many ids before the table grows.
    explicit EntityIdSet(size_t uiExpected);

    bool Contains(uint64_t uiId) const;
    void Insert(uint64_t uiId);

private:
    size_t FirstSlotOf(uint64_t uiId) const;
    void Grow();

    // 0 marks a free slot; the id 0 is held by the flag instead.
    std::vector<uint64_t> m_vSlots;
    size_t m_uiMask = 0;
    size_t m_uiCount = 0;
    bool m_bHasZero = false;
};
