#include "resources/VoxBlockWriter.h"

#include <cstdio>

#include "standins/profiler/Profiler.h"
#include "resources/FileSystem.h"

namespace
{
constexpr uint32_t MAGIC = 0x20584f56;
constexpr uint32_t VERSION = 150;
constexpr uint32_t ID_MAIN = 0x4e49414d;
constexpr uint32_t ID_PACK = 0x4b434150;
constexpr uint32_t ID_SIZE = 0x455a4953;
constexpr uint32_t ID_XYZI = 0x495a5958;
constexpr uint32_t ID_RGBA = 0x41424752;
constexpr uint32_t MAX_AXIS = 256;
// The block's voxels all use this colour index.
constexpr uint32_t BLOCK_COLOR_INDEX = 5;
// Colour indices 1 to 63 carry this word; the rest of the palette is empty.
constexpr uint32_t BLOCK_PALETTE_WORD = 0x05050505;
constexpr uint32_t BLOCK_PALETTE_ENTRIES = 64;
} // namespace

bool VoxBlockWriter::Write(const std::string& path, const glm::uvec3& dimensions)
{
    KM_PROFILE_FUNCTION();
    for (int axis = 0; axis < 3; ++axis)
    {
        if (dimensions[axis] < 1 || dimensions[axis] > MAX_AXIS)
        {
            std::printf("[Error] MV_VoxelModel :: Cannot write a block of %u x %u x %u: every side must be 1 to 256\n",
                        dimensions.x, dimensions.y, dimensions.z);
            return false;
        }
    }

    const std::string temporaryPath = path + ".tmp";
    const uint32_t handle = m_FileSystem.Open(temporaryPath.c_str(), FS_WRITE | FS_BINARY);
    if (handle == 0)
    {
        std::printf("[Error] MV_VoxelModel :: Failed to open %s for writing\n", path.c_str());
        return false;
    }
    m_uiBuffered = 0;
    // On the disk before it replaces the previous file: a crash after the rename must not leave a
    // renamed file whose content was never written out.
    const bool bWritten = WriteContent(handle, dimensions) && m_FileSystem.Flush(handle) == FSR_SUCCESS;
    const bool bClosed = m_FileSystem.Close(handle) == FSR_SUCCESS;
    if (bWritten && bClosed && m_FileSystem.Rename(temporaryPath.c_str(), path.c_str()))
        return true;
    m_FileSystem.Remove(temporaryPath.c_str());
    std::printf("[Error] MV_VoxelModel :: Failed to write %s\n", path.c_str());
    return false;
}

bool VoxBlockWriter::WriteContent(uint32_t handle, const glm::uvec3& dimensions)
{
    const uint32_t width = dimensions.x;
    const uint32_t height = dimensions.y;
    const uint32_t depth = dimensions.z;
    const uint32_t count = width * height * depth;

    // PACK 16 bytes, SIZE 24, XYZI 16 + 4 per voxel, RGBA 1036.
    const uint32_t header[] = {
        MAGIC,   VERSION, ID_MAIN, 0,     4 * count + 1092,
        ID_PACK, 4,       0,       1,
        ID_SIZE, 12,      0,       width, depth, height,
        ID_XYZI, 4 * count + 4,    0,     count,
    };
    for (const uint32_t value : header)
        if (!Put(handle, value))
            return false;

    for (uint32_t x = 0; x < width; ++x)
        for (uint32_t z = 0; z < height; ++z)
            for (uint32_t y = 0; y < depth; ++y)
                if (!Put(handle, (x & 0xff) | (y & 0xff) << 8 | (z & 0xff) << 16 | BLOCK_COLOR_INDEX << 24))
                    return false;
    if (!Flush(handle))
        return false;

    // The chunk fills the emptied buffer exactly, so these puts never write. File entry i is colour
    // index i + 1: the table's entry 0 is not written and a zero entry closes the chunk.
    for (const uint32_t value : {ID_RGBA, 1024u, 0u})
        Put(handle, value);
    for (uint32_t index = 1; index < 256; ++index)
        Put(handle, index < BLOCK_PALETTE_ENTRIES ? BLOCK_PALETTE_WORD : 0);
    Put(handle, 0);
    return Flush(handle);
}

bool VoxBlockWriter::Put(uint32_t handle, uint32_t value)
{
    if (m_uiBuffered + 4 > m_Buffer.size() && !Flush(handle))
        return false;
    for (int byteIndex = 0; byteIndex < 4; ++byteIndex)
        m_Buffer[m_uiBuffered++] = static_cast<uint8_t>(value >> (8 * byteIndex));
    return true;
}

bool VoxBlockWriter::Flush(uint32_t handle)
{
    if (m_uiBuffered == 0)
        return true;
    const FSResult result = m_FileSystem.Write(handle, m_Buffer.data(), 1, m_uiBuffered);
    m_uiBuffered = 0;
    return result == FSR_SUCCESS;
}

bool WriteVoxBlockFile(FileSystem* pFileSystem, const std::string& path, const glm::uvec3& dimensions)
{
    if (!pFileSystem)
    {
        std::printf("[Error] MV_VoxelModel :: Failed to open %s for writing\n", path.c_str());
        return false;
    }
    return VoxBlockWriter(*pFileSystem).Write(path, dimensions);
}
