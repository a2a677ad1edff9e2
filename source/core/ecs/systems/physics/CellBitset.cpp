#include "core/ecs/systems/physics/CellBitset.h"

#include <algorithm>
#include <bit>

#include "core/ecs/systems/physics/VoxelKey.h"

namespace
{
// Turns a 64 x 64 bit matrix about its diagonal in place: bit c of word r becomes bit r of word c.
// Each pass swaps the off-diagonal blocks of every block twice its size, from halves down to bits.
void Transpose(uint64_t (&uiMatrix)[64])
{
    uint64_t uiMask = 0x00000000FFFFFFFFull;
    for (unsigned uiHalf = 32; uiHalf != 0; uiHalf >>= 1, uiMask ^= uiMask << uiHalf)
    {
        for (unsigned uiRow = 0; uiRow < 64; uiRow = (uiRow + uiHalf + 1) & ~uiHalf)
        {
            const uint64_t uiSwap = ((uiMatrix[uiRow] >> uiHalf) ^ uiMatrix[uiRow + uiHalf]) & uiMask;
            uiMatrix[uiRow] ^= uiSwap << uiHalf;
            uiMatrix[uiRow + uiHalf] ^= uiSwap;
        }
    }
}
} // namespace

void CellBitset::Resize(const glm::uvec3& size)
{
    m_Size = size;
    m_uiRowBits = (static_cast<size_t>(size.x) + 63) / 64 * 64;
    m_vWords.assign(m_uiRowBits / 64 * size.y * size.z, 0);
}

glm::ivec3 CellBitset::FirstCellOf(size_t uiWord) const
{
    const size_t uiWordsPerRow = m_uiRowBits / 64;
    const size_t uiRow = uiWord / uiWordsPerRow;
    return glm::ivec3(static_cast<int32_t>(uiWord % uiWordsPerRow * 64), static_cast<int32_t>(uiRow % m_Size.y),
                      static_cast<int32_t>(uiRow / m_Size.y));
}

void CellBitset::SetRange(size_t uiFirst, size_t uiLast)
{
    for (size_t uiWord = uiFirst >> 6; uiWord <= uiLast >> 6; ++uiWord)
        m_vWords[uiWord] |= MaskOf(uiWord, uiFirst, uiLast);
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
    // Keys run along z fastest, the bits along x. For each word of x, the box's rows (y, then z:
    // key order) are turned 64 at a time so that one word holds one column's rows; each column's
    // set bits are then read out in row order.
    size_t uiCount = 0;
    ForEachWord(box, [this, &uiCount](size_t uiWord, uint64_t uiMask) {
        uiCount += static_cast<size_t>(std::popcount(m_vWords[uiWord] & uiMask));
    });
    vKeys.reserve(vKeys.size() + uiCount);
    std::vector<size_t> vRowWords;
    std::vector<uint64_t> vRowKeys;
    for (int32_t y = box.m_Low.y; y <= box.m_High.y; ++y)
    {
        for (int32_t z = box.m_Low.z; z <= box.m_High.z; ++z)
        {
            vRowWords.push_back(IndexOf(glm::ivec3(0, y, z)) >> 6);
            vRowKeys.push_back(MakeVoxelKey(glm::ivec3(0, y, z)));
        }
    }
    const size_t uiGroups = (vRowWords.size() + 63) / 64;
    // Column c's rows of group g at c * groups + g.
    std::vector<uint64_t> vColumns(64 * uiGroups);
    for (int32_t wordX = box.m_Low.x >> 6; wordX <= box.m_High.x >> 6; ++wordX)
    {
        // Rows start on a word, so x within a row masks as an index does.
        const uint64_t uiBoxMask = MaskOf(static_cast<size_t>(wordX), static_cast<size_t>(box.m_Low.x), static_cast<size_t>(box.m_High.x));
        uint64_t uiPresent = 0;
        for (size_t uiGroup = 0; uiGroup < uiGroups; ++uiGroup)
        {
            uint64_t uiBlock[64] = {};
            const size_t uiFirstRow = uiGroup * 64;
            const size_t uiRows = std::min<size_t>(64, vRowWords.size() - uiFirstRow);
            uint64_t uiAny = 0;
            for (size_t uiRow = 0; uiRow < uiRows; ++uiRow)
            {
                uiBlock[uiRow] = m_vWords[vRowWords[uiFirstRow + uiRow] + static_cast<size_t>(wordX)] & uiBoxMask;
                uiAny |= uiBlock[uiRow];
            }
            uiPresent |= uiAny;
            if (uiAny != 0)
                Transpose(uiBlock);
            for (size_t uiColumn = 0; uiColumn < 64; ++uiColumn)
                vColumns[uiColumn * uiGroups + uiGroup] = uiBlock[uiColumn];
        }
        while (uiPresent != 0)
        {
            const int32_t column = std::countr_zero(uiPresent);
            uiPresent &= uiPresent - 1;
            const uint64_t uiColumnKey = MakeVoxelKey(glm::ivec3(wordX * 64 + column, 0, 0));
            const uint64_t* puiRows = vColumns.data() + static_cast<size_t>(column) * uiGroups;
            for (size_t uiGroup = 0; uiGroup < uiGroups; ++uiGroup)
            {
                const uint64_t* puiRowKeys = vRowKeys.data() + uiGroup * 64;
                for (uint64_t uiRows = puiRows[uiGroup]; uiRows != 0; uiRows &= uiRows - 1)
                    vKeys.push_back(uiColumnKey | puiRowKeys[std::countr_zero(uiRows)]);
            }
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
