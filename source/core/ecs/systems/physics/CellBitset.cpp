#include "core/ecs/systems/physics/CellBitset.h"

#include <bit>

#include "core/ecs/systems/physics/VoxelKey.h"

namespace
{
// The bits of word uiWord that lie from uiFirst to uiLast, both included.
uint64_t MaskOf(size_t uiWord, size_t uiFirst, size_t uiLast)
{
    uint64_t uiMask = ~uint64_t{0};
    if (uiWord == uiFirst >> 6)
        uiMask &= ~uint64_t{0} << (uiFirst & 63u);
    if (uiWord == uiLast >> 6)
        uiMask &= ~uint64_t{0} >> (63u - (uiLast & 63u));
    return uiMask;
}
} // namespace

void CellBitset::Resize(const glm::uvec3& size)
{
    m_Size = size;
    const size_t uiCells = static_cast<size_t>(size.x) * size.y * size.z;
    m_vWords.assign((uiCells + 63) / 64, 0);
}

void CellBitset::SetRange(size_t uiFirst, size_t uiLast)
{
    for (size_t uiWord = uiFirst >> 6; uiWord <= uiLast >> 6; ++uiWord)
        m_vWords[uiWord] |= MaskOf(uiWord, uiFirst, uiLast);
}

size_t CellBitset::FindClear(size_t uiFirst, size_t uiLast) const
{
    for (size_t uiWord = uiFirst >> 6; uiWord <= uiLast >> 6; ++uiWord)
    {
        const uint64_t uiClear = ~m_vWords[uiWord] & MaskOf(uiWord, uiFirst, uiLast);
        if (uiClear != 0)
            return uiWord * 64 + static_cast<size_t>(std::countr_zero(uiClear));
    }
    return uiLast + 1;
}

template <typename Visit>
void CellBitset::ForEachWord(const CellBox& box, Visit visit) const
{
    if (box.m_bEmpty)
        return;
    for (int32_t z = box.m_Low.z; z <= box.m_High.z; ++z)
    {
        for (int32_t y = box.m_Low.y; y <= box.m_High.y; ++y)
        {
            const size_t uiFirst = IndexOf(glm::ivec3(box.m_Low.x, y, z));
            const size_t uiLast = uiFirst + static_cast<size_t>(box.m_High.x - box.m_Low.x);
            for (size_t uiWord = uiFirst >> 6; uiWord <= uiLast >> 6; ++uiWord)
                visit(uiWord, MaskOf(uiWord, uiFirst, uiLast));
        }
    }
}

void CellBitset::AppendKeys(const CellBox& box, std::vector<uint64_t>& vKeys) const
{
    if (box.m_bEmpty)
        return;
    // Keys run along z fastest, the bits along x: 64 columns of x at a time are gathered into one
    // word per row of the box (y then z) and read out column by column.
    size_t uiCount = 0;
    ForEachWord(box, [this, &uiCount](size_t uiWord, uint64_t uiMask) {
        uiCount += static_cast<size_t>(std::popcount(m_vWords[uiWord] & uiMask));
    });
    vKeys.reserve(vKeys.size() + uiCount);
    const glm::ivec3 extent = box.m_High - box.m_Low + 1;
    std::vector<uint64_t> vColumns(static_cast<size_t>(extent.y) * static_cast<size_t>(extent.z));
    for (int32_t blockX = box.m_Low.x; blockX <= box.m_High.x; blockX += 64)
    {
        const int32_t width = std::min(64, box.m_High.x - blockX + 1);
        uint64_t uiPresent = 0;
        for (int32_t y = 0; y < extent.y; ++y)
        {
            for (int32_t z = 0; z < extent.z; ++z)
            {
                const size_t uiFirst = IndexOf(glm::ivec3(blockX, box.m_Low.y + y, box.m_Low.z + z));
                const size_t uiShift = uiFirst & 63u;
                uint64_t uiBits = m_vWords[uiFirst >> 6] >> uiShift;
                if (uiShift != 0 && (uiFirst >> 6) + 1 < m_vWords.size())
                    uiBits |= m_vWords[(uiFirst >> 6) + 1] << (64u - uiShift);
                if (width < 64)
                    uiBits &= (uint64_t{1} << width) - 1;
                vColumns[static_cast<size_t>(y) * static_cast<size_t>(extent.z) + static_cast<size_t>(z)] = uiBits;
                uiPresent |= uiBits;
            }
        }
        while (uiPresent != 0)
        {
            const int32_t column = std::countr_zero(uiPresent);
            uiPresent &= uiPresent - 1;
            const uint64_t* puiRow = vColumns.data();
            for (int32_t y = box.m_Low.y; y <= box.m_High.y; ++y)
                for (int32_t z = box.m_Low.z; z <= box.m_High.z; ++z, ++puiRow)
                    if ((*puiRow >> column) & 1u)
                        vKeys.push_back(MakeVoxelKey(glm::ivec3(blockX + column, y, z)));
        }
    }
}

void CellBitset::MoveInto(CellBitset& other, const CellBox& box)
{
    ForEachWord(box, [this, &other](size_t uiWord, uint64_t uiMask) {
        other.m_vWords[uiWord] |= m_vWords[uiWord] & uiMask;
        m_vWords[uiWord] &= ~uiMask;
    });
}

void CellBitset::Clear(const CellBox& box)
{
    ForEachWord(box, [this](size_t uiWord, uint64_t uiMask) { m_vWords[uiWord] &= ~uiMask; });
}
