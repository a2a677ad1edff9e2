#pragma once
// An image file decoded to rows of 32-bit RGBA pixels (8 bits a channel, no padding), whatever the
// file's own channel count: what the texture manager uploads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class FileSystem;
class Logger;

class TextureImage
{
public:
    // Larger files and images are refused rather than read: no texture of the program comes near.
    static constexpr int64_t MAX_FILE_BYTES = 64ll * 1024 * 1024;
    static constexpr int64_t MAX_PIXELS = 4096ll * 4096;

    // An image without pixels when the file cannot be opened ("Failed to load texture with path: ")
    // or decoded ("Failed to parse texture with path: "); both are logged as errors of the category
    // "RenderContext" when a log is given.
    static TextureImage LoadFile(FileSystem& fileSystem, Logger* pLogger, const std::string& path);
    // False when the bytes are not an image of at most MAX_PIXELS; the image is then left empty.
    bool Decode(const uint8_t* pData, size_t size);

    bool HasPixels() const { return !m_vPixels.empty(); }
    // Row after row from the top; each pixel's bytes are R, G, B, A.
    const std::vector<uint32_t>& GetPixels() const { return m_vPixels; }
    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }

private:
    std::vector<uint32_t> m_vPixels;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};
