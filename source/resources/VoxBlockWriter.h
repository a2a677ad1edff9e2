#pragma once
// Writes a .vox file (version 150) holding one solid block: the editor's world export.
#include <array>
#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

class FileSystem;

class VoxBlockWriter
{
public:
    // Bytes are gathered and handed to the file system in pieces of this size.
    static constexpr size_t BUFFER_BYTES = 1036;

    explicit VoxBlockWriter(FileSystem& fileSystem) : m_FileSystem(fileSystem) {}

    // Dimensions are (width, height, depth). The file is written beside the target and moved over it
    // once complete, so a failed write keeps the previous file. False when an axis is outside 1 to
    // 256 (the format's coordinates are bytes), or when the file cannot be opened, written or moved.
    bool Write(const std::string& path, const glm::uvec3& dimensions);

private:
    bool WriteContent(uint32_t handle, const glm::uvec3& dimensions);
    bool Put(uint32_t handle, uint32_t value);
    bool Flush(uint32_t handle);

    FileSystem& m_FileSystem;
    std::array<uint8_t, BUFFER_BYTES> m_Buffer{};
    size_t m_uiBuffered = 0;
};

// The editor's export entry; a null file system is a failed open.
bool WriteVoxBlockFile(FileSystem* pFileSystem, const std::string& path, const glm::uvec3& dimensions);
