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
constexpr int64_t HEADER_BYTES = 8;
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

uint32_t ReadU32(const uint8_t* pData)
{
    return static_cast<uint32_t>(pData[0]) | static_cast<uint32_t>(pData[1]) << 8 |
           static_cast<uint32_t>(pData[2]) << 16 | static_cast<uint32_t>(pData[3]) << 24;
}

int32_t ReadI32(const uint8_t* pData)
{
    return static_cast<int32_t>(ReadU32(pData));
}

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
    std::array<std::array<uint8_t, 4>, 256> m_CustomPalette{};
};

class VoxFileReader
{
public:
    VoxFileReader(const uint8_t* pData, size_t size) : m_pData(pData), m_iSize(static_cast<int64_t>(size)) {}

    // Null when the content parsed; otherwise the reason.
    const char* Read(VoxFileContent& content) const
    {
        if (m_iSize < HEADER_BYTES)
            return m_iSize >= 4 && ReadU32(m_pData) != MAGIC ? "The magic number does not match"
                                                             : "The file ends before its header does";
        if (ReadU32(m_pData) != MAGIC)
            return "The magic number does not match";
        if (ReadI32(m_pData + 4) != VoxModel::VERSION)
            return "The version does not match";

        ChunkHeader main;
        if (const char* pError = ReadChunkHeader(HEADER_BYTES, m_iSize, main))
            return m_iSize - HEADER_BYTES < CHUNK_HEADER_BYTES ? "The main chunk could not found" : pError;
        if (main.m_uiId != ID_MAIN)
            return "The main chunk could not found";

        int64_t position = main.m_iContentStart + main.m_iContentSize;
        while (position < main.m_iEnd)
        {
            ChunkHeader child;
            if (const char* pError = ReadChunkHeader(position, main.m_iEnd, child))
                return pError;
            if (const char* pError = ReadChild(child, content))
                return pError;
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
        if (limit - position < CHUNK_HEADER_BYTES)
            return position + CHUNK_HEADER_BYTES > m_iSize ? "The file ends inside a chunk header"
                                                           : "A chunk runs past its parent";
        const uint8_t* pHeader = m_pData + position;
        const int32_t contentSize = ReadI32(pHeader + 4);
        const int32_t childrenSize = ReadI32(pHeader + 8);
        if (contentSize < 0 || childrenSize < 0)
            return "A chunk size is negative";
        header.m_uiId = ReadU32(pHeader);
        header.m_iContentStart = position + CHUNK_HEADER_BYTES;
        header.m_iContentSize = contentSize;
        header.m_iEnd = header.m_iContentStart + contentSize + childrenSize;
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
            if (chunk.m_iContentSize < PALETTE_BYTES)
                return "The palette chunk is too short";
            content.m_bCustomPalette = true;
            // File entry i is colour index i + 1; the file's last entry has no index.
            std::memcpy(content.m_CustomPalette[1].data(), pContent, 255 * 4);
            return nullptr;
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
        VoxModelFrame& frame = content.m_vFrames.emplace_back();
        frame.m_vSize = glm::vec3(static_cast<float>(x), static_cast<float>(z), static_cast<float>(y));
        content.m_vBoxes.push_back({static_cast<uint32_t>(x), static_cast<uint32_t>(y), static_cast<uint32_t>(z), false});
        return nullptr;
    }

    static const char* ReadVoxels(const uint8_t* pContent, int64_t contentSize, VoxFileContent& content)
    {
        if (content.m_vFrames.empty())
            return "A voxel chunk comes before any size chunk";
        DeclaredBox& box = content.m_vBoxes.back();
        if (box.m_bHasVoxelChunk)
            return "A size chunk has two voxel chunks";
        if (contentSize < 4)
            return "The voxel chunk is too short";
        const uint32_t count = ReadU32(pContent);
        if (int64_t{count} > (contentSize - 4) / 4)
            return "The voxel count does not fit its chunk";
        box.m_bHasVoxelChunk = true;
        VoxModelFrame& frame = content.m_vFrames.back();
        frame.m_uiRawVoxelCount = count;
        frame.m_vRawVoxels.resize(count);
        static_assert(sizeof(VoxRawVoxel) == 4);
        if (count != 0)
            std::memcpy(frame.m_vRawVoxels.data(), pContent + 4, size_t{count} * 4);
        return nullptr;
    }

    const uint8_t* m_pData;
    int64_t m_iSize;
};

// Fills a frame's visible lists and tight bounds. Voxels outside the SIZE box and second voxels at
// a taken cell are left out: the packed positions and the baked volume hold one voxel per cell.
// occupied is scratch of one bit per cell of the tight bounds, grown as needed and left all clear.
void BuildFrame(VoxModelFrame& frame, const DeclaredBox& box, const std::array<uint32_t, 256>& palette,
                std::vector<uint64_t>& occupied, size_t frameIndex)
{
    frame.m_vColors.clear();
    frame.m_vPackedPositions.clear();
    const auto isKept = [&box, &palette](const VoxRawVoxel& voxel) {
        return (palette[voxel.m_uiColorIndex] >> 24) != 0 && voxel.m_uiX < box.m_uiX && voxel.m_uiY < box.m_uiY &&
               voxel.m_uiZ < box.m_uiZ;
    };

    uint32_t kept = 0;
    uint32_t outside = 0;
    uint32_t minimum[3] = {255, 255, 255};
    uint32_t maximum[3] = {0, 0, 0};
    for (const VoxRawVoxel& voxel : frame.m_vRawVoxels)
    {
        if ((palette[voxel.m_uiColorIndex] >> 24) == 0)
            continue;
        if (!isKept(voxel))
        {
            ++outside;
            continue;
        }
        ++kept;
        const uint32_t coordinates[3] = {voxel.m_uiX, voxel.m_uiY, voxel.m_uiZ};
        for (int axis = 0; axis < 3; ++axis)
        {
            minimum[axis] = std::min(minimum[axis], coordinates[axis]);
            maximum[axis] = std::max(maximum[axis], coordinates[axis]);
        }
    }
    if (outside != 0)
        PrintWarning("Frame " + std::to_string(frameIndex) + ": " + std::to_string(outside) +
                     " voxels outside the size box are left out");
    if (kept == 0)
    {
        frame.m_uiVisibleCount = 0;
        frame.m_vSize = glm::vec3(0.0f);
        frame.m_vMinimum = glm::vec3(0.0f);
        PrintWarning("Frame " + std::to_string(frameIndex) + " has no visible voxel");
        return;
    }

    // File axes x, y (depth), z (height).
    const uint32_t extent[3] = {maximum[0] - minimum[0] + 1, maximum[1] - minimum[1] + 1, maximum[2] - minimum[2] + 1};
    const auto cellOf = [&](const VoxRawVoxel& voxel) {
        return (voxel.m_uiX - minimum[0]) +
               size_t{extent[0]} * ((voxel.m_uiY - minimum[1]) + size_t{extent[1]} * (voxel.m_uiZ - minimum[2]));
    };
    const size_t words = (size_t{extent[0]} * extent[1] * extent[2] + 63) / 64;
    if (occupied.size() < words)
        occupied.resize(words);

    frame.m_vColors.reserve(kept);
    frame.m_vPackedPositions.reserve(kept);
    uint32_t duplicates = 0;
    for (const VoxRawVoxel& voxel : frame.m_vRawVoxels)
    {
        if (!isKept(voxel))
            continue;
        const size_t cell = cellOf(voxel);
        const uint64_t bit = uint64_t{1} << (cell & 63);
        if (occupied[cell >> 6] & bit)
        {
            ++duplicates;
            continue;
        }
        occupied[cell >> 6] |= bit;
        frame.m_vColors.push_back(palette[voxel.m_uiColorIndex]);
        frame.m_vPackedPositions.push_back((extent[0] - 1 - (voxel.m_uiX - minimum[0])) |
                                           (voxel.m_uiZ - minimum[2]) << 8 |
                                           (extent[1] - 1 - (voxel.m_uiY - minimum[1])) << 16);
    }
    // Clearing by the voxels costs what reading them did, however large the bounds.
    for (const VoxRawVoxel& voxel : frame.m_vRawVoxels)
        if (isKept(voxel))
            occupied[cellOf(voxel) >> 6] = 0;
    if (duplicates != 0)
        PrintWarning("Frame " + std::to_string(frameIndex) + ": " + std::to_string(duplicates) +
                     " voxels on a taken cell are left out");

    frame.m_uiVisibleCount = static_cast<uint32_t>(frame.m_vColors.size());
    frame.m_vSize = glm::vec3(static_cast<float>(extent[0]), static_cast<float>(extent[2]), static_cast<float>(extent[1]));
    frame.m_vMinimum = glm::vec3(static_cast<float>(minimum[0]), static_cast<float>(minimum[2]),
                                 static_cast<float>(minimum[1]));
}

void BuildFrames(VoxFileContent& content)
{
    std::array<uint32_t, 256> palette = VoxModel::GetDefaultPalette();
    if (content.m_bCustomPalette)
    {
        for (size_t index = 0; index < palette.size(); ++index)
        {
            const std::array<uint8_t, 4>& entry = content.m_CustomPalette[index];
            palette[index] = uint32_t{entry[0]} | uint32_t{entry[1]} << 8 | uint32_t{entry[2]} << 16 |
                             uint32_t{entry[3]} << 24;
        }
    }
    std::vector<uint64_t> occupied;
    for (size_t index = 0; index < content.m_vFrames.size(); ++index)
        BuildFrame(content.m_vFrames[index], content.m_vBoxes[index], palette, occupied, index);
}

bool IsSpace(char character)
{
    return character == ' ' || character == '\t' || character == '\r' || character == '\n';
}

std::string Trim(const std::string& text)
{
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
    if (std::any_of(name.begin(), name.end(), [](char character) { return static_cast<unsigned char>(character) < 0x20; }))
        return false;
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
    VoxModel::Unload();
}

bool VoxModel::Load(const std::string& path)
{
    KM_PROFILE_FUNCTION();
    Unload();
    const uint32_t handle = m_pFileSystem ? m_pFileSystem->Open(path.c_str(), FS_READ | FS_BINARY) : 0;
    if (handle == 0)
    {
        std::printf("Failed to vox file");
        return false;
    }

    const int64_t size = m_pFileSystem->GetSize(handle);
    if (size > MAX_FILE_BYTES)
    {
        m_pFileSystem->Close(handle);
        PrintError("The file is larger than any model the format holds");
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
    uint64_t bytesRead = 0;
    if (!bytes.empty())
        m_pFileSystem->Read(handle, bytes.data(), 1, bytes.size(), &bytesRead);
    m_pFileSystem->Close(handle);

    if (!Parse(bytes.data(), static_cast<size_t>(bytesRead)))
        return false;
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

    Unload();
    m_vFrames = std::move(content.m_vFrames);
    for (VoxModelFrame& frame : m_vFrames)
        frame.m_pOwner = this;
    m_iVersion = VERSION;
    m_bCustomPalette = content.m_bCustomPalette;
    m_CustomPalette = content.m_CustomPalette;
    return true;
}

void VoxModel::Unload()
{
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
    if (frame.m_iGPUModelHandle >= 0 && m_pRenderContext && m_pRenderContext->GetModelManager())
        m_pRenderContext->GetModelManager()->Unregister(static_cast<uint32_t>(frame.m_iGPUModelHandle));
    frame.m_iGPUModelHandle = -1;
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
    const uint32_t handle = m_pFileSystem->Open((path + ".cfg").c_str(), FS_READ | FS_BINARY);
    if (handle == 0)
        return;
    if (!m_vFrames.empty())
    {
        m_bHasSideFile = true;
        const int64_t size = std::clamp<int64_t>(m_pFileSystem->GetSize(handle), 0, MAX_SIDE_FILE_BYTES);
        std::vector<char> text(static_cast<size_t>(size));
        uint64_t bytesRead = 0;
        if (!text.empty())
            m_pFileSystem->Read(handle, text.data(), 1, text.size(), &bytesRead);
        text.resize(static_cast<size_t>(bytesRead));
        AssignFrameSounds(text);
    }
    m_pFileSystem->Close(handle);
}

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
        VoxModelFrame& frame = m_vFrames[frameIndex++];
        if (soundPath.empty())
            continue;
        if (!IsContentRelative(soundPath))
        {
            PrintWarning("The frame sound \"" + soundPath + "\" lies outside the content folder and is left out");
            continue;
        }
        if (m_pResourceManager)
            frame.m_pFrameSound = m_pResourceManager->GetSound(soundPath);
    }
}
