/*
 * Loads .vox files into frames of packed voxel positions and colours. Load reads the file, Parse
 * has VoxFileReader collect raw frames, boxes and palette into a VoxFileContent, BuildFrames drops
 * hidden, outside and repeated voxels and packs the rest, and ReadSideFile then attaches optional
 * sounds. Parse replaces the model's frames only after the whole content was accepted, while Load
 * empties the model before it starts. Frames hold GPU model handles and sound references, which
 * Unload gives back.
 */
#include "resources/VoxModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/platform/rendering/ModelManager.h"
#include "core/platform/rendering/RenderContext.h"
#include "standins/profiler/Profiler.h"
#include "resources/FMODSoundReference.h"
#include "resources/FileSystem.h"
#include "resources/ResourceManager.h"

namespace
{
constexpr uint32_t MAGIC = 0x20584f56;   // "VOX "
constexpr uint32_t ID_MAIN = 0x4e49414d; // "MAIN"
constexpr uint32_t ID_SIZE = 0x455a4953; // "SIZE"
constexpr uint32_t ID_XYZI = 0x495a5958; // "XYZI"
constexpr uint32_t ID_RGBA = 0x41424752; // "RGBA"
// The magic number and the version, four bytes each.
constexpr int64_t HEADER_BYTES = 8;
// The id, the content size and the size of the children, four bytes each.
constexpr int64_t CHUNK_HEADER_BYTES = 12;
constexpr int64_t PALETTE_BYTES = 256 * 4;

void PrintError(const char* pMessage)
{
    std::printf("[Error] MV_VoxelModel :: %s\n", pMessage);
}

void PrintWarning(const std::string& message)
{
    std::printf("[Warning] MV_VoxelModel :: %s\n", message.c_str());
}

// Puts the little-endian bytes together one at a time, so neither alignment nor the machine's byte
// order matters: 56 4f 58 20 gives 0x20584f56, the magic number.
uint32_t ReadU32(const uint8_t* pData)
{
    return static_cast<uint32_t>(pData[0]) | static_cast<uint32_t>(pData[1]) << 8 |
           static_cast<uint32_t>(pData[2]) << 16 | static_cast<uint32_t>(pData[3]) << 24;
}

int32_t ReadI32(const uint8_t* pData)
{
    return static_cast<int32_t>(ReadU32(pData));
}

// Offsets count from the start of the file. They are 64-bit so that a position plus two sizes of
// up to 2^31 - 1 cannot overflow. Children lie between the end of the content and m_iEnd.
struct ChunkHeader
{
    uint32_t m_uiId = 0;
    int64_t m_iContentStart = 0;
    int64_t m_iContentSize = 0;
    int64_t m_iEnd = 0;
};

// The SIZE box a frame's voxels must lie in (file axes), and whether its XYZI chunk was seen.
struct DeclaredBox
{
    uint32_t m_uiX = 0;
    uint32_t m_uiY = 0;
    uint32_t m_uiZ = 0;
    bool m_bHasVoxelChunk = false;

};

// Frames and palette of a file that parsed, committed to the model only as a whole.
struct VoxFileContent
{
    std::vector<VoxModelFrame> m_vFrames;
    std::vector<DeclaredBox> m_vBoxes;
    bool m_bCustomPalette = false;
    // Indexed by colour index. Entry 0 is never filled from the file, so its alpha stays 0 and
    // index 0 is invisible with a custom palette.
    std::array<std::array<uint8_t, 4>, 256> m_CustomPalette{};
};

// Walks the chunks by offset over borrowed bytes, which must outlive the reader. Each check
// returns a string literal or null, so an error can be passed up without anyone owning its text.
class VoxFileReader
{
public:
    VoxFileReader(const uint8_t* pData, size_t size) : m_pData(pData), m_iSize(static_cast<int64_t>(size)) {}

    // Null when the content parsed; otherwise the reason.
    const char* Read(VoxFileContent& content) const
    {
        // Four bytes are enough to judge the magic number, so a five-byte text file is reported as
        // the wrong kind rather than as cut off.
        if (m_iSize < HEADER_BYTES)
            return m_iSize >= 4 && ReadU32(m_pData) != MAGIC ? "The magic number does not match"
                                                             : "The file ends before its header does";
        if (ReadU32(m_pData) != MAGIC)
            return "The magic number does not match";
        if (ReadI32(m_pData + 4) != VoxModel::VERSION)
            return "The version does not match";

        ChunkHeader main;
        // A file of 8 to 19 bytes has no room for a main chunk and is told so; from 20 bytes on
        // the header's own error is passed on.
        if (const char* pError = ReadChunkHeader(HEADER_BYTES, m_iSize, main))
            return m_iSize - HEADER_BYTES < CHUNK_HEADER_BYTES ? "The main chunk could not found" : pError;
        if (main.m_uiId != ID_MAIN)
            return "The main chunk could not found";

        // The children start behind the main chunk's own content, which is skipped whatever its
        // size.
        int64_t position = main.m_iContentStart + main.m_iContentSize;
        while (position < main.m_iEnd)
        {
            ChunkHeader child;
            if (const char* pError = ReadChunkHeader(position, main.m_iEnd, child))
                return pError;
            if (const char* pError = ReadChild(child, content))
                return pError;
            // The end lies at least 12 bytes further on, since negative sizes were refused, so the
            // loop always advances. It also steps over any children of the child.
            position = child.m_iEnd;
        }
        if (content.m_vFrames.empty())
            return "The file holds no model";
        return nullptr;
    }

private:
    // The header at position, with its whole extent checked to lie inside limit (the parent's end).
    const char* ReadChunkHeader(int64_t position, int64_t limit, ChunkHeader& header) const
    {
        // The limit never exceeds the file size, so a header that does not fit is blamed on the
        // file when its 12 bytes pass the file's end, and on the parent otherwise.
        if (limit - position < CHUNK_HEADER_BYTES)
            return position + CHUNK_HEADER_BYTES > m_iSize ? "The file ends inside a chunk header"
                                                           : "A chunk runs past its parent";
        const uint8_t* pHeader = m_pData + position;
        const int32_t contentSize = ReadI32(pHeader + 4);
        const int32_t childrenSize = ReadI32(pHeader + 8);
        // A negative size could put the chunk's end before its start and send the walk backwards.
        if (contentSize < 0 || childrenSize < 0)
            return "A chunk size is negative";
        header.m_uiId = ReadU32(pHeader);
        header.m_iContentStart = position + CHUNK_HEADER_BYTES;
        header.m_iContentSize = contentSize;
        header.m_iEnd = header.m_iContentStart + contentSize + childrenSize;
        // Whatever passes the file's end passes the limit too; testing the file first reports a
        // cut-off file as such.
        if (header.m_iEnd > m_iSize)
            return "The file ends before a chunk does";
        if (header.m_iEnd > limit)
            return "A chunk runs past its parent";
        return nullptr;
    }

    const char* ReadChild(const ChunkHeader& chunk, VoxFileContent& content) const
    {
        const uint8_t* pContent = m_pData + chunk.m_iContentStart;
        switch (chunk.m_uiId)
        {
        case ID_SIZE:
            return ReadSize(pContent, chunk.m_iContentSize, content);
        case ID_XYZI:
            return ReadVoxels(pContent, chunk.m_iContentSize, content);
        case ID_RGBA:
            // All 256 entries must be present although the last one is not copied. A second
            // palette chunk replaces the first.
            if (chunk.m_iContentSize < PALETTE_BYTES)
                return "The palette chunk is too short";
            content.m_bCustomPalette = true;
            // File entry i is colour index i + 1; the file's last entry has no index.
            std::memcpy(content.m_CustomPalette[1].data(), pContent, 255 * 4);
            return nullptr;
        // Other chunks are stepped over, a PACK chunk included: each SIZE chunk opens a frame, so
        // no model count is needed.
        default:
            return nullptr;
        }
    }

    static const char* ReadSize(const uint8_t* pContent, int64_t contentSize, VoxFileContent& content)
    {
        if (contentSize < 12)
            return "The size chunk is too short";
        const int32_t x = ReadI32(pContent);
        const int32_t y = ReadI32(pContent + 4);
        const int32_t z = ReadI32(pContent + 8);
        const auto isValidAxis = [](int32_t axis) { return axis >= 1 && axis <= VoxModel::MAX_AXIS; };
        if (!isValidAxis(x) || !isValidAxis(y) || !isValidAxis(z))
            return "The size chunk holds a size outside 1 to 256";
        // Tested before the frame is added, so the 65536th is still accepted.
        if (content.m_vFrames.size() == VoxModel::MAX_FRAMES)
            return "The file holds more than 65536 models";
        VoxModelFrame& frame = content.m_vFrames.emplace_back();
        // The file's z is the height, which is y in the model: a box of 10 x 20 x 30 becomes (10,
        // 30, 20). BuildFrame later replaces this with the tight size.
        frame.m_vSize = glm::vec3(static_cast<float>(x), static_cast<float>(z), static_cast<float>(y));
        // One box is pushed for each frame, so both lists share their indices; BuildFrames relies
        // on that.
        content.m_vBoxes.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z), false});
        return nullptr;
    }

    static const char* ReadVoxels(const uint8_t* pContent, int64_t contentSize, VoxFileContent& content)
    {
        if (content.m_vFrames.empty())
            return "A voxel chunk comes before any size chunk";
        // Voxels belong to the latest SIZE chunk. A SIZE chunk without voxels is accepted and ends
        // up as a frame with nothing visible.
        DeclaredBox& box = content.m_vBoxes.back();
        if (box.m_bHasVoxelChunk)
            return "A size chunk has two voxel chunks";
        if (contentSize < 4)
            return "The voxel chunk is too short";
        const uint32_t count = ReadU32(pContent);
        // Checked before the resize, so the count cannot ask for more memory than the file backs
        // up. A content of 12 bytes holds (12 - 4) / 4 = 2 voxels, and a count of 3 is refused.
        if (int64_t{count} > (contentSize - 4) / 4)
            return "The voxel count does not fit its chunk";
        box.m_bHasVoxelChunk = true;
        VoxModelFrame& frame = content.m_vFrames.back();
        frame.m_uiRawVoxelCount = count;
        frame.m_vRawVoxels.resize(count);
        // The copy below takes the file's four-byte records as they are, so the struct must have
        // no padding.
        static_assert(sizeof(VoxRawVoxel) == 4);
        // An empty vector may have a null data pointer, which memcpy does not accept even for zero
        // bytes.
        if (count != 0)
            std::memcpy(frame.m_vRawVoxels.data(), pContent + 4, size_t{count} * 4);
        return nullptr;
    }

    const uint8_t* m_pData;
    int64_t m_iSize;
};

// Extent of the visible voxels inside the SIZE box, in file axes, how many lie outside it, and
// whether the file lists its cells in a strict nesting order (then no cell can repeat).
struct FrameBounds
{
    uint32_t m_uiKept = 0;
    uint32_t m_uiOutside = 0;
    // The bounds start reversed so that the first kept voxel sets both ends; they mean nothing
    // while m_uiKept is 0.
    uint32_t m_Minimum[3] = {255, 255, 255};
    uint32_t m_Maximum[3] = {0, 0, 0};
    bool m_bCellsOrdered = false;
};

// The smallest and largest byte of each of the four fields over all voxels, and whether the cells
// come strictly in x-fastest or in z-fastest order, as voxel editors write them. Written as plain
// byte and word loops so that the compiler vectorises them: this is most of the reading cost.
struct RawSummary
{
    std::array<uint8_t, 4> m_Lowest{255, 255, 255, 255};
    std::array<uint8_t, 4> m_Highest{0, 0, 0, 0};
    bool m_bCellsOrdered = false;
};

// Makes two passes: one for the lowest and highest byte of each field, one comparing the cell of
// each voxel with the one before it.
RawSummary SummariseRaw(const std::vector<VoxRawVoxel>& voxels)
{
    RawSummary summary;
    const auto* pBytes = reinterpret_cast<const unsigned char*>(voxels.data());
    const size_t byteCount = voxels.size() * sizeof(VoxRawVoxel);
    // Sixteen byte lanes, four voxels a step; lane i holds field i % 4.
    typedef uint8_t Lanes __attribute__((vector_size(16)));
    // Subtracting 1 from zero wraps each lane to 255, the start value for a minimum.
    Lanes lowest = Lanes{} - 1;
    Lanes highest = Lanes{};
    size_t offset = 0;
    for (; offset + sizeof(Lanes) <= byteCount; offset += sizeof(Lanes))
    {
        Lanes bytes;
        std::memcpy(&bytes, pBytes + offset, sizeof(Lanes));
        // The comparison and the choice work on each lane separately, without a branch.
        lowest = bytes < lowest ? bytes : lowest;
        highest = bytes > highest ? bytes : highest;
    }
    // Folds sixteen lanes into four fields. With fewer than four voxels the lanes still hold 255
    // and 0, which change nothing.
    for (size_t lane = 0; lane < sizeof(Lanes); ++lane)
    {
        summary.m_Lowest[lane % 4] = std::min(summary.m_Lowest[lane % 4], lowest[lane]);
        summary.m_Highest[lane % 4] = std::max(summary.m_Highest[lane % 4], highest[lane]);
    }
    // Up to three voxels are left over. The offset is a multiple of 16 here, so offset % 4 still
    // names the field.
    for (; offset < byteCount; ++offset)
    {
        summary.m_Lowest[offset % 4] = std::min(summary.m_Lowest[offset % 4], pBytes[offset]);
        summary.m_Highest[offset % 4] = std::max(summary.m_Highest[offset % 4], pBytes[offset]);
    }

    // Keys of the cell in the two nestings; signed compares suffice as keys stay below 2^24.
    const auto word = [pBytes](size_t index) {
        uint32_t value;
        std::memcpy(&value, pBytes + index * 4, 4);
        return value;
    };
    int32_t xFastestBreaks = 0;
    int32_t zFastestBreaks = 0;
    for (size_t index = 1; index < voxels.size(); ++index)
    {
        const uint32_t previous = word(index - 1), current = word(index);
        // On a little-endian machine a voxel at x 1, y 2, z 3 has the x-fastest key 0x030201 and
        // the z-fastest key 0x010203. The mask and the shifts leave the colour index out of both.
        const auto xFastest = [](uint32_t value) { return static_cast<int32_t>(value & 0xFFFFFF); };
        const auto zFastest = [](uint32_t value) {
            return static_cast<int32_t>((value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF));
        };
        // Equal keys count as a break, so a list without breaks cannot hold a cell twice. The
        // flags are gathered with an or instead of leaving the loop early, which keeps it free of
        // branches.
        xFastestBreaks |= xFastest(current) <= xFastest(previous) ? 1 : 0;
        zFastestBreaks |= zFastest(current) <= zFastest(previous) ? 1 : 0;
    }
    // One unbroken nesting is enough. A list of one voxel or none counts as ordered.
    summary.m_bCellsOrdered = xFastestBreaks == 0 || zFastestBreaks == 0;
    return summary;
}

// Every voxel counted and bounded one by one: for palettes that hide more than colour index 0, or
// voxels beyond the SIZE box. Invisible and outside voxels move no bound.
FrameBounds MeasureEachVoxel(const std::vector<VoxRawVoxel>& voxels, const DeclaredBox& box,
                             const std::array<uint8_t, 256>& visible)
{
    FrameBounds bounds;
    uint32_t invisible = 0;
    for (const VoxRawVoxel& voxel : voxels)
    {
        // Visibility is tested before the box, so an invisible voxel outside the box is not
        // reported as outside.
        if (!visible[voxel.m_uiColorIndex])
        {
            ++invisible;
            continue;
        }
        if (voxel.m_uiX >= box.m_uiX || voxel.m_uiY >= box.m_uiY || voxel.m_uiZ >= box.m_uiZ)
            continue;
        ++bounds.m_uiKept;
        const uint32_t coordinates[3] = {voxel.m_uiX, voxel.m_uiY, voxel.m_uiZ};
        for (int axis = 0; axis < 3; ++axis)
        {
            bounds.m_Minimum[axis] = std::min(bounds.m_Minimum[axis], coordinates[axis]);
            bounds.m_Maximum[axis] = std::max(bounds.m_Maximum[axis], coordinates[axis]);
        }
    }
    // What is neither kept nor invisible lies outside: 10 voxels with 6 kept and 3 invisible leave
    // 1.
    bounds.m_uiOutside = static_cast<uint32_t>(voxels.size()) - bounds.m_uiKept - invisible;
    return bounds;
}

FrameBounds MeasureFrame(const std::vector<VoxRawVoxel>& voxels, const DeclaredBox& box,
                         const std::array<uint8_t, 256>& visible)
{
    const RawSummary summary = SummariseRaw(voxels);
    // Most palettes hide only colour index 0: then voxels of other indices inside the box are all
    // kept, and the summary alone gives the bounds.
    const bool bOnlyZeroHidden =
        visible[0] == 0 && std::all_of(visible.begin() + 1, visible.end(), [](uint8_t bit) { return bit != 0; });
    // No voxel uses index 0 and the largest coordinates lie inside the box, so none can be
    // dropped. A frame without voxels can pass as well, with 0 kept and reversed bounds, which
    // BuildFrame catches before it uses them.
    const bool bAllKept = bOnlyZeroHidden && summary.m_Lowest[3] != 0 && summary.m_Highest[0] < box.m_uiX &&
                          summary.m_Highest[1] < box.m_uiY && summary.m_Highest[2] < box.m_uiZ;
    FrameBounds bounds;
    if (bAllKept)
    {
        bounds.m_uiKept = static_cast<uint32_t>(voxels.size());
        for (int axis = 0; axis < 3; ++axis)
        {
            bounds.m_Minimum[axis] = summary.m_Lowest[axis];
            bounds.m_Maximum[axis] = summary.m_Highest[axis];
        }
    }
    else
        bounds = MeasureEachVoxel(voxels, box, visible);
    // The order was found over all raw voxels, but it holds for the kept ones too: leaving out
    // items of a strictly rising list keeps it rising.
    bounds.m_bCellsOrdered = summary.m_bCellsOrdered;
    return bounds;
}

// For each kept voxel in file order, whether an earlier kept voxel took its cell. Dense frames test
// a bit per cell of their bounds; sparse ones, whose bounds would cost more to clear than their
// voxels to sort, sort the cells instead, so a few voxels spread over a 256-cube stay cheap.
class DuplicateFilter
{
public:
    // Compares the 64-bit words to clear with the voxels to sort. A full 256-cube needs 16777216 /
    // 64 = 262144 words, so 1000 kept voxels are sorted while 300000 use the bits. Cells in strict
    // order need neither.
    DuplicateFilter(size_t cellCount, uint32_t keptCount, bool bCellsOrdered)
        : m_bNeeded(!bCellsOrdered), m_bSorting(m_bNeeded && cellCount / 64 > keptCount)
    {
        if (m_bSorting)
            m_vCellsAndOrder.reserve(keptCount);
        else if (m_bNeeded)
            m_vOccupied.assign((cellCount + 63) / 64, 0);
    }

    bool IsNeeded() const { return m_bNeeded; }
    bool IsSorting() const { return m_bSorting; }

    // Bit path: true when the cell was taken, taking it otherwise.
    bool TestAndSet(size_t cell)
    {
        // Cell 130 is bit 2 of word 2.
        uint64_t& word = m_vOccupied[cell >> 6];
        const uint64_t bit = uint64_t{1} << (cell & 63);
        const bool bTaken = (word & bit) != 0;
        word |= bit;
        return bTaken;
    }

    // Sort path: every kept voxel's cell, in file order, then one call that marks the repeats.
    void Add(size_t cell) { m_vCellsAndOrder.push_back(uint64_t{cell} << 32 | m_vCellsAndOrder.size()); }

    // Sorting puts equal cells side by side with the earliest voxel first, so each later one is
    // marked and the first keeps the cell. Cells 7, 3, 7 sort to 3, 7, 7 with orders 1, 0, 2, and
    // the result is 0, 0, 1. Indices into the result count kept voxels, not raw ones.
    std::vector<uint8_t> MarkRepeats()
    {
        std::vector<uint8_t> repeats(m_vCellsAndOrder.size(), 0);
        std::sort(m_vCellsAndOrder.begin(), m_vCellsAndOrder.end());
        for (size_t index = 1; index < m_vCellsAndOrder.size(); ++index)
            if (m_vCellsAndOrder[index] >> 32 == m_vCellsAndOrder[index - 1] >> 32)
                repeats[m_vCellsAndOrder[index] & 0xFFFFFFFFu] = 1;
        return repeats;
    }

private:
    // Must stay declared before m_bSorting, whose initialiser reads it: members are initialised in
    // the order of their declaration.
    bool m_bNeeded;
    bool m_bSorting;
    std::vector<uint64_t> m_vOccupied;
    // The cell is in the high 32 bits, the voxel's position among the kept ones in the low 32. A
    // cell number stays below 2^24, so it fits.
    std::vector<uint64_t> m_vCellsAndOrder;
};

// Fills a frame's visible lists and tight bounds. Voxels outside the SIZE box and second voxels at
// a taken cell are left out: the packed positions and the baked volume hold one voxel per cell.
void BuildFrame(VoxModelFrame& frame, const DeclaredBox& box, const std::array<uint32_t, 256>& palette,
                const std::array<uint8_t, 256>& visible, size_t frameIndex)
{
    frame.m_vColors.clear();
    frame.m_vPackedPositions.clear();
    const FrameBounds bounds = MeasureFrame(frame.m_vRawVoxels, box, visible);
    if (bounds.m_uiOutside != 0)
        PrintWarning("Frame " + std::to_string(frameIndex) + ": " + std::to_string(bounds.m_uiOutside) +
                     " voxels outside the size box are left out");
    // The bounds are still reversed when nothing was kept, so the extents below must not be
    // computed from them.
    if (bounds.m_uiKept == 0)
    {
        frame.m_uiVisibleCount = 0;
        frame.m_vSize = glm::vec3(0.0f);
        frame.m_vMinimum = glm::vec3(0.0f);
        PrintWarning("Frame " + std::to_string(frameIndex) + " has no visible voxel");
        return;
    }

    // File axes x, y (depth), z (height).
    const uint32_t* minimum = bounds.m_Minimum;
    // Both ends are included: voxels from 3 to 7 span 5 cells.
    const uint32_t extent[3] = {bounds.m_Maximum[0] - minimum[0] + 1, bounds.m_Maximum[1] - minimum[1] + 1,
                                bounds.m_Maximum[2] - minimum[2] + 1};
    // Numbers the cells of the tight bounds with x fastest, then y, then z. With extents 4 x 5 x
    // 6, the cell 1, 2, 3 away from the minimum is 1 + 4 * (2 + 5 * 3) = 69 of 0 to 119. A voxel
    // outside the bounds has no valid number, so isKept is asked first.
    const auto cellOf = [&](const VoxRawVoxel& voxel) {
        return (voxel.m_uiX - minimum[0]) +
               size_t{extent[0]} * ((voxel.m_uiY - minimum[1]) + size_t{extent[1]} * (voxel.m_uiZ - minimum[2]));
    };
    // Must accept exactly the voxels the measuring counted: the lists are reserved and the
    // duplicates computed from m_uiKept.
    const auto isKept = [&box, &visible](const VoxRawVoxel& voxel) {
        return visible[voxel.m_uiColorIndex] && voxel.m_uiX < box.m_uiX && voxel.m_uiY < box.m_uiY &&
               voxel.m_uiZ < box.m_uiZ;
    };

    DuplicateFilter filter(size_t{extent[0]} * extent[1] * extent[2], bounds.m_uiKept, bounds.m_bCellsOrdered);
    std::vector<uint8_t> repeats;
    if (filter.IsSorting())
    {
        for (const VoxRawVoxel& voxel : frame.m_vRawVoxels)
            if (isKept(voxel))
                filter.Add(cellOf(voxel));
        repeats = filter.MarkRepeats();
    }

    // This equals the maximum, so x and y are mirrored within the tight bounds: with x from 3 to
    // 7, a voxel at 3 gets 4 and one at 7 gets 0.
    const uint32_t mirrorX = extent[0] - 1 + minimum[0];
    const uint32_t mirrorY = extent[1] - 1 + minimum[1];
    // The mirrored x takes the low byte, the height the second and the mirrored y the third. Each
    // is below 256, so they cannot overlap: 4, 2 and 1 give 0x010204.
    const auto packedPosition = [&](const VoxRawVoxel& voxel) {
        return (mirrorX - voxel.m_uiX) | (voxel.m_uiZ - minimum[2]) << 8 | (mirrorY - voxel.m_uiY) << 16;
    };
    const std::vector<VoxRawVoxel>& raw = frame.m_vRawVoxels;
    if (!filter.IsNeeded() && bounds.m_uiKept == raw.size())
    {
        // Every voxel kept, none repeated: two straight loops, the second one vectorised.
        frame.m_vColors.resize(raw.size());
        frame.m_vPackedPositions.resize(raw.size());
        for (size_t index = 0; index < raw.size(); ++index)
            frame.m_vColors[index] = palette[raw[index].m_uiColorIndex];
        for (size_t index = 0; index < raw.size(); ++index)
            frame.m_vPackedPositions[index] = packedPosition(raw[index]);
    }
    else
    {
        frame.m_vColors.reserve(bounds.m_uiKept);
        frame.m_vPackedPositions.reserve(bounds.m_uiKept);
        // Counts kept voxels in the same order as the Add calls above. It must advance for each
        // kept voxel, repeats included, or the marks would shift onto other voxels.
        size_t keptIndex = 0;
        for (const VoxRawVoxel& voxel : raw)
        {
            if (!isKept(voxel))
                continue;
            const bool bRepeat = filter.IsNeeded() && (filter.IsSorting() ? repeats[keptIndex++] != 0
                                                                           : filter.TestAndSet(cellOf(voxel)));
            if (bRepeat)
                continue;
            // Both lists are appended together, so one index names a voxel's colour and its
            // position.
            frame.m_vColors.push_back(palette[voxel.m_uiColorIndex]);
            frame.m_vPackedPositions.push_back(packedPosition(voxel));
        }
    }
    const size_t written = frame.m_vColors.size();
    // The first voxel in file order keeps a cell. In the straight loops above the difference is
    // always 0.
    if (const size_t duplicates = bounds.m_uiKept - written; duplicates != 0)
        PrintWarning("Frame " + std::to_string(frameIndex) + ": " + std::to_string(duplicates) +
                     " voxels on a taken cell are left out");

    frame.m_uiVisibleCount = static_cast<uint32_t>(written);
    // Size and minimum are both stored with the height second. The minimum counts cells from the
    // origin of the SIZE box, so the cropped frame can still be placed within it.
    frame.m_vSize = glm::vec3(static_cast<float>(extent[0]), static_cast<float>(extent[2]), static_cast<float>(extent[1]));
    frame.m_vMinimum = glm::vec3(static_cast<float>(minimum[0]), static_cast<float>(minimum[2]),
                                 static_cast<float>(minimum[1]));
}

void BuildFrames(VoxFileContent& content)
{
    // The default palette stands unless the file brought its own.
    std::array<uint32_t, 256> palette = VoxModel::GetDefaultPalette();
    if (content.m_bCustomPalette)
    {
        for (size_t index = 0; index < palette.size(); ++index)
        {
            const std::array<uint8_t, 4>& entry = content.m_CustomPalette[index];
            // Red is in the low byte and alpha in the top one, where the visibility test below
            // looks for it.
            palette[index] = uint32_t{entry[0]} | uint32_t{entry[1]} << 8 | uint32_t{entry[2]} << 16 |
                             uint32_t{entry[3]} << 24;
        }
    }
    std::array<uint8_t, 256> visible{};
    // Only an alpha of 0 hides a colour; a translucent one counts as visible.
    for (size_t index = 0; index < palette.size(); ++index)
        visible[index] = (palette[index] >> 24) != 0 ? 1 : 0;
    for (size_t index = 0; index < content.m_vFrames.size(); ++index)
        BuildFrame(content.m_vFrames[index], content.m_vBoxes[index], palette, visible, index);
}

bool IsSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

std::string Trim(const std::string& text)
{
    // Text of nothing but spaces gives an empty string, which AssignFrameSounds takes as a frame
    // without a sound.
    size_t first = 0;
    size_t last = text.size();
    while (first < last && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// Frame sounds are content paths relative to the working directory: a rooted path, a drive, a
// parent step or a control byte would reach files outside the content the program ships with.
bool IsContentRelative(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    // Without the cast, the bytes of a non-ASCII UTF-8 name would be negative where char is signed
    // and would pass for control bytes.
    if (std::any_of(name.begin(), name.end(), [](char character) { return static_cast<unsigned char>(character) < 0x20; }))
        return false;
    // Looks at each piece between separators, with the name's end standing in when no separator
    // follows. Only a whole piece of ".." is refused: "a/../b.ogg" fails, "a..b.ogg" passes.
    size_t start = 0;
    while (start <= name.size())
    {
        const size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}
} // namespace

VoxModel::VoxModel(std::string path) : ReferenceObject(std::move(path)) {}

VoxModel::~VoxModel()
{
    // This releases frame sounds and GPU models, so the sound cache and the render context must
    // still exist when a model that holds them is deleted.
    VoxModel::Unload();
}

bool VoxModel::Load(const std::string& path)
{
    KM_PROFILE_FUNCTION();
    // Gives back what an earlier load took, and leaves an empty model if this one fails.
    Unload();
    // A null file system is handled like a file that does not open.
    const uint32_t handle = m_pFileSystem ? m_pFileSystem->Open(path.c_str(), FS_READ | FS_BINARY) : 0;
    if (handle == 0)
    {
        std::printf("Failed to vox file");
        return false;
    }

    const int64_t size = m_pFileSystem->GetSize(handle);
    // Tested before the buffer is allocated. The handle has to be closed on this way out as well.
    if (size > MAX_FILE_BYTES)
    {
        m_pFileSystem->Close(handle);
        PrintError("The file is larger than any model the format holds");
        return false;
    }
    // A negative size counts as an empty file, which Parse then refuses as too short.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
    uint64_t bytesRead = 0;
    if (!bytes.empty())
        m_pFileSystem->Read(handle, bytes.data(), 1, bytes.size(), &bytesRead);
    m_pFileSystem->Close(handle);

    // Only the bytes that arrived are parsed, so a short read shows up as a file that ends too
    // early.
    if (!Parse(bytes.data(), static_cast<size_t>(bytesRead)))
        return false;
    // Comes after Parse because the sounds are assigned to its frames. The side file is optional
    // and does not affect the result.
    ReadSideFile(path);
    m_bLoaded = true;
    return true;
}

bool VoxModel::Parse(const uint8_t* pData, size_t size)
{
    KM_PROFILE_FUNCTION();
    VoxFileContent content;
    if (const char* pError = VoxFileReader(pData, size).Read(content))
    {
        PrintError(pError);
        return false;
    }
    BuildFrames(content);

    // Reached only when nothing can be refused any more, so a failing Parse leaves the earlier
    // frames in place. Unload also clears the loaded flag, which is why Load sets it afterwards.
    Unload();
    m_vFrames = std::move(content.m_vFrames);
    // Done after the move, once the frames are in the model's own list.
    for (VoxModelFrame& frame : m_vFrames)
        frame.m_pOwner = this;
    m_iVersion = VERSION;
    m_bCustomPalette = content.m_bCustomPalette;
    m_CustomPalette = content.m_CustomPalette;
    return true;
}

void VoxModel::Unload()
{
    // The handles and sound pointers are known only to the frames, so they must be given back
    // before the list is cleared.
    for (VoxModelFrame& frame : m_vFrames)
        ReleaseFrame(frame);
    m_vFrames.clear();
    m_iVersion = 0;
    m_bHasSideFile = false;
    m_bCustomPalette = false;
    m_CustomPalette = {};
    m_bLoaded = false;
}

void VoxModel::ReleaseFrame(VoxModelFrame& frame)
{
    // A negative handle means the frame is not registered. Without a render context or model
    // manager the handle is simply dropped.
    if (frame.m_iGPUModelHandle >= 0 && m_pRenderContext && m_pRenderContext->GetModelManager())
        m_pRenderContext->GetModelManager()->Unregister(static_cast<uint32_t>(frame.m_iGPUModelHandle));
    frame.m_iGPUModelHandle = -1;
    // Gives back the one reference GetSound counted for this frame. The pointer is cleared next,
    // so a second call releases nothing.
    if (frame.m_pFrameSound)
        frame.m_pFrameSound->Release();
    frame.m_pFrameSound = nullptr;
    frame.m_vRawVoxels.clear();
    frame.m_vColors.clear();
    frame.m_vPackedPositions.clear();
    frame.m_uiVisibleCount = 0;
}

void VoxModel::ReadSideFile(const std::string& path)
{
    // For "a.vox" this is "a.vox.cfg". Most failures to open just mean there is no such file, so
    // nothing is printed.
    const uint32_t handle = m_pFileSystem->Open((path + ".cfg").c_str(), FS_READ | FS_BINARY);
    if (handle == 0)
        return;
    if (!m_vFrames.empty())
    {
        m_bHasSideFile = true;
        // A failed size query becomes 0, and a longer text is cut at the limit rather than
        // refused.
        const int64_t size = std::clamp<int64_t>(m_pFileSystem->GetSize(handle), 0, MAX_SIDE_FILE_BYTES);
        std::vector<char> text(static_cast<size_t>(size));
        uint64_t bytesRead = 0;
        if (!text.empty())
            m_pFileSystem->Read(handle, text.data(), 1, text.size(), &bytesRead);
        // Cuts off the zero bytes that a short read leaves at the end, so they cannot get into a
        // name.
        text.resize(static_cast<size_t>(bytesRead));
        AssignFrameSounds(text);
    }
    m_pFileSystem->Close(handle);
}

// Each ';' closes the name for the next frame: "a.ogg;;b.ogg;" gives frame 0 a.ogg, frame 1
// nothing and frame 2 b.ogg. Text after the last ';' is ignored, as are names beyond the last
// frame.
void VoxModel::AssignFrameSounds(const std::vector<char>& text)
{
    std::string name;
    size_t frameIndex = 0;
    for (const char character : text)
    {
        if (frameIndex >= m_vFrames.size())
            break;
        if (character != ';')
        {
            name.push_back(character);
            continue;
        }
        const std::string soundPath = Trim(name);
        name.clear();
        // The index moves on before the name is judged, so an empty or refused name leaves its
        // frame silent without shifting the later ones.
        VoxModelFrame& frame = m_vFrames[frameIndex++];
        if (soundPath.empty())
            continue;
        if (!IsContentRelative(soundPath))
        {
            PrintWarning("The frame sound \"" + soundPath + "\" lies outside the content folder and is left out");
            continue;
        }
        // Each frame holds a reference of its own, even when several name the same file. The sound
        // may come back unloaded and is kept all the same, so that its reference is given back.
        if (m_pResourceManager)
            frame.m_pFrameSound = m_pResourceManager->GetSound(soundPath);
    }
}
