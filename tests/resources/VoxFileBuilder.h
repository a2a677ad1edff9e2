#pragma once
// Builds .vox file bytes chunk by chunk, so that tests can state exactly what a file holds, and
// break it where they want to.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct VoxVoxel
{
    uint8_t x, y, z, colorIndex;
};

inline void AppendU32(Bytes& bytes, uint32_t value)
{
    for (int byteIndex = 0; byteIndex < 4; ++byteIndex)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * byteIndex)));
}

inline void AppendBytes(Bytes& bytes, const Bytes& more)
{
    bytes.insert(bytes.end(), more.begin(), more.end());
}

inline void PutU32(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int byteIndex = 0; byteIndex < 4; ++byteIndex)
        bytes.at(offset + byteIndex) = static_cast<uint8_t>(value >> (8 * byteIndex));
}

inline uint32_t GetU32(const Bytes& bytes, size_t offset)
{
    uint32_t value = 0;
    for (int byteIndex = 0; byteIndex < 4; ++byteIndex)
        value |= static_cast<uint32_t>(bytes.at(offset + byteIndex)) << (8 * byteIndex);
    return value;
}

inline Bytes Chunk(const char (&id)[5], const Bytes& content, const Bytes& children = {})
{
    Bytes bytes(id, id + 4);
    AppendU32(bytes, static_cast<uint32_t>(content.size()));
    AppendU32(bytes, static_cast<uint32_t>(children.size()));
    AppendBytes(bytes, content);
    AppendBytes(bytes, children);
    return bytes;
}

inline Bytes SizeChunk(uint32_t x, uint32_t y, uint32_t z)
{
    Bytes content;
    for (uint32_t value : {x, y, z})
        AppendU32(content, value);
    return Chunk("SIZE", content);
}

inline Bytes VoxelChunk(const std::vector<VoxVoxel>& voxels)
{
    Bytes content;
    AppendU32(content, static_cast<uint32_t>(voxels.size()));
    for (const VoxVoxel& voxel : voxels)
        for (uint8_t value : {voxel.x, voxel.y, voxel.z, voxel.colorIndex})
            content.push_back(value);
    return Chunk("XYZI", content);
}

// entries[i] is the file's entry i, that is colour index i + 1, as a little-endian RGBA word.
inline Bytes PaletteChunk(const std::array<uint32_t, 256>& entries)
{
    Bytes content;
    for (uint32_t entry : entries)
        AppendU32(content, entry);
    return Chunk("RGBA", content);
}

inline Bytes VoxFile(const Bytes& children, uint32_t version = 150)
{
    Bytes bytes{'V', 'O', 'X', ' '};
    AppendU32(bytes, version);
    AppendBytes(bytes, Chunk("MAIN", {}, children));
    return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes bytes;
    for (const Bytes& part : parts)
        AppendBytes(bytes, part);
    return bytes;
}

// A dictionary as the scene chunks of newer files carry them: pair count, then length-prefixed
// key and value texts.
inline Bytes Dictionary(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    Bytes bytes;
    AppendU32(bytes, static_cast<uint32_t>(pairs.size()));
    for (const auto& [key, value] : pairs)
        for (const std::string* pText : {&key, &value})
        {
            AppendU32(bytes, static_cast<uint32_t>(pText->size()));
            bytes.insert(bytes.end(), pText->begin(), pText->end());
        }
    return bytes;
}
