#pragma once
// One bit per cell of a voxel grid, in the order of the grid's chunk arrays (x fastest, then y,
// then z), so that a run of cells along x is a run of bits. Each row along x starts a word of its
// own: word operations on a row never reach into the next one, and bitsets of the same grid size
// share their layout word for word. Work on a box touches only the words of that box, which keeps
// clearing after a small flood fill small.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

// The smallest box holding every cell added to it; empty until the first.
struct CellBox
{
    void Add(const glm::ivec3& cell)
    {
        m_Low = m_bEmpty ? cell : glm::min(m_Low, cell);
        m_High = m_bEmpty ? cell : glm::max(m_High, cell);
        m_bEmpty = false;
    }
    void Add(const CellBox& other)
    {
        if (other.m_bEmpty)
            return;
        Add(other.m_Low);
        Add(other.m_High);
    }

    glm::ivec3 m_Low{0};
    glm::ivec3 m_High{0};
    bool m_bEmpty = true;
};

class CellBitset
{
public:
    // The bits of word uiWord that lie from index uiFirst to uiLast, both included.
    static uint64_t MaskOf(size_t uiWord, size_t uiFirst, size_t uiLast)
    {
        uint64_t uiMask = ~uint64_t{0};
        if (uiWord == uiFirst >> 6)
            uiMask &= ~uint64_t{0} << (uiFirst & 63u);
        if (uiWord == uiLast >> 6)
            uiMask &= ~uint64_t{0} >> (63u - (uiLast & 63u));
        return uiMask;
    }

    // Cleared, for a grid of that size.
    void Resize(const glm::uvec3& size);
    const glm::uvec3& GetSize() const { return m_Size; }
    size_t GetWordCount() const { return m_vWords.size(); }

    // The cell must lie inside the grid.
    size_t IndexOf(const glm::ivec3& cell) const
    {
        return static_cast<size_t>(cell.x) +
               m_uiRowBits * (static_cast<size_t>(cell.y) + static_cast<size_t>(m_Size.y) * static_cast<size_t>(cell.z));
    }
    // The cell of the word's first bit.
    glm::ivec3 FirstCellOf(size_t uiWord) const;
    bool Test(size_t uiIndex) const { return (m_vWords[uiIndex >> 6] >> (uiIndex & 63u)) & 1u; }
    uint64_t GetWord(size_t uiWord) const { return m_vWords[uiWord]; }
    // Starts fetching the word into the cache, for a caller that will read it soon.
    void PrefetchWord(size_t uiWord) const { __builtin_prefetch(&m_vWords[uiWord]); }
    void SetWord(size_t uiWord, uint64_t uiBits) { m_vWords[uiWord] = uiBits; }
    // Sets the bits from uiFirst to uiLast, both included.
    void SetRange(size_t uiFirst, size_t uiLast);

    // Appends the voxel keys of the set cells of the box in ascending key order (x, then y, then z).
    void AppendKeys(const CellBox& box, std::vector<uint64_t>& vKeys) const;
    // Sets in the other bitset (of the same size) every cell set here within the box, and clears
    // them here.
    void MoveInto(CellBitset& other, const CellBox& box);
    void Clear(const CellBox& box);

private:
    // Calls visit(word index, mask of the box's bits in that word) for every word of every row of
    // the box.
    template <typename Visit>
    void ForEachWord(const CellBox& box, Visit visit) const;

    glm::uvec3 m_Size{0};
    // Bits from one row's first cell to the next's: the row's cells rounded up to whole words.
    size_t m_uiRowBits = 0;
    std::vector<uint64_t> m_vWords;
};
