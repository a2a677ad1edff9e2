/*
 * Turns the bytes of an image file into 32-bit RGBA pixels with stb_image. LoadFile reads the
 * whole file, closes it and hands the bytes that really arrived to Decode, which checks the
 * announced dimensions before it decodes and copies the pixels. Both signal failure by an image
 * without pixels.
 */
#include "resources/TextureImage.h"

#include <cstring>
#include <limits>

#include "core/Logger.h"
#include "profiler/Profiler.h"
#include "resources/FileSystem.h"

// Files come through the engine's file system, never through stb's own file access; the decoder's
// functions stay local to this unit.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Limit for a single side, next to MAX_PIXELS for the area: 16384 x 1024 just meets both.
#define STBI_MAX_DIMENSIONS 16384
#include <stb_image.h>

namespace
{
void LogError(Logger* pLogger, const std::string& message)
{
    if (pLogger)
        pLogger->Log(2, "RenderContext", message);
}
} // namespace

TextureImage TextureImage::LoadFile(FileSystem& fileSystem, Logger* pLogger, const std::string& path)
{
    KM_PROFILE_FUNCTION();
    TextureImage image;
    const uint32_t handle = fileSystem.Open(path.c_str(), FS_READ | FS_BINARY);
    if (handle == 0)
    {
        LogError(pLogger, "Failed to load texture with path: " + path);
        return image;
    }
    const int64_t size = fileSystem.GetSize(handle);
    std::vector<uint8_t> bytes;
    uint64_t bytesRead = 0;
    // An empty or oversized file leaves bytesRead at 0, so Decode refuses it and the parse error
    // is logged.
    if (size > 0 && size <= MAX_FILE_BYTES)
    {
        bytes.resize(static_cast<size_t>(size));
        fileSystem.Read(handle, bytes.data(), 1, bytes.size(), &bytesRead);
    }
    fileSystem.Close(handle);

    if (!image.Decode(bytes.data(), static_cast<size_t>(bytesRead)))
        LogError(pLogger, "Failed to parse texture with path: " + path);
    return image;
}

bool TextureImage::Decode(const uint8_t* pData, size_t size)
{
    m_vPixels.clear();
    m_iWidth = 0;
    m_iHeight = 0;
    // The decoder takes the length as an int.
    if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;

    const int length = static_cast<int>(size);
    int width = 0;
    int height = 0;
    int channels = 0;
    // This reads only the image's header, so a small file announcing huge dimensions is refused
    // before memory for its pixels is allocated.
    if (!stbi_info_from_memory(pData, length, &width, &height, &channels) || width <= 0 || height <= 0 ||
        int64_t{width} * height > MAX_PIXELS)
        return false;

    // The last argument forces four channels; the channels variable still receives the file's own
    // count.
    stbi_uc* pPixels = stbi_load_from_memory(pData, length, &width, &height, &channels, 4);
    if (!pPixels)
        return false;
    // The decoder has written the dimensions again, and these are the ones that size the copy.
    if (int64_t{width} * height > MAX_PIXELS)
    {
        stbi_image_free(pPixels);
        return false;
    }
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    m_vPixels.resize(pixelCount);
    std::memcpy(m_vPixels.data(), pPixels, pixelCount * 4);
    stbi_image_free(pPixels);
    m_iWidth = width;
    m_iHeight = height;
    return true;
}
