/*
 * Checks that an image file becomes 32-bit RGBA pixels, or no pixels and a logged reason. PNG
 * bytes are encoded in memory, stored in the fixture's file system and read back through
 * TextureImage::LoadFile with the fixture's logger. Both tests end by checking that no file is
 * left open.
 */
#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "core/Logger.h"
#include "resources/TextureImage.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace
{
std::vector<uint8_t> EncodePng(int width, int height, int channels, const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> png;
    stbi_write_png_to_func(
        [](void* pContext, void* pData, int size) {
            // The writer passes the context pointer back untouched; appending keeps the result
            // right however many pieces the bytes arrive in.
            auto* pBytes = static_cast<std::vector<uint8_t>*>(pContext);
            pBytes->insert(pBytes->end(), static_cast<uint8_t*>(pData), static_cast<uint8_t*>(pData) + size);
        },
        &png, width, height, channels, pixels.data(), width * channels);
    return png;
}

struct TextureImageTest : ::testing::Test
{
    std::string LastError() const
    {
        if (m_Logger.GetEntries().empty())
            return {};
        // Only the newest entry is formatted, so one logger can serve several failing loads in
        // turn. The level appears as its number.
        const LogEvent& entry = *m_Logger.GetEntries().back();
        return std::to_string(entry.m_Level) + " " + entry.m_sCategory + ": " + entry.m_sMessage;
    }

    MemoryFileSystem m_FileSystem;
    Logger m_Logger;
};

TEST_F(TextureImageTest, ThreeChannelPngComesBackAsOpaqueRgba)
{
    m_FileSystem.SetFile("Content/Textures/Rgb.png", EncodePng(2, 1, 3, {10, 20, 30, 40, 50, 60}));

    const TextureImage image = TextureImage::LoadFile(m_FileSystem, &m_Logger, "Content/Textures/Rgb.png");

    ASSERT_TRUE(image.HasPixels());
    EXPECT_EQ(image.GetWidth(), 2);
    EXPECT_EQ(image.GetHeight(), 1);
    // Red sits in the lowest byte and alpha in the highest: 10, 20, 30 is 0a, 14, 1e in hex,
    // giving 0xff1e140a.
    EXPECT_EQ(image.GetPixels(), (std::vector<uint32_t>{0xff1e140a, 0xff3c3228}));
    EXPECT_TRUE(m_Logger.GetEntries().empty());
    EXPECT_EQ(m_FileSystem.GetOpenCount(), 0u);
}

TEST_F(TextureImageTest, MissingOrUndecodableFilesGiveNoPixelsAndLogWhy)
{
    struct Case
    {
        const char* m_pPath;
        std::vector<uint8_t> m_Bytes;
        const char* m_pError;
    };
    std::vector<uint8_t> truncatedPng = EncodePng(4, 4, 4, std::vector<uint8_t>(64, 7));
    truncatedPng.resize(truncatedPng.size() / 2);
    std::vector<uint8_t> hugePng = EncodePng(1, 1, 4, {1, 2, 3, 4});
    // The header's width: an image far beyond what a texture may hold, which is refused unread.
    hugePng[16] = 0x00;
    // Width is stored big-endian at bytes 16 to 19, so 00 00 00 01 becomes 00 01 00 01, which is
    // 65537.
    hugePng[17] = 0x01;
    const Case cases[] = {
        {"Missing.png", {}, "2 RenderContext: Failed to load texture with path: Missing.png"},
        {"Empty.png", {0}, "2 RenderContext: Failed to parse texture with path: Empty.png"},
        {"Text.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
         "2 RenderContext: Failed to parse texture with path: Text.png"},
        {"Truncated.png", truncatedPng, "2 RenderContext: Failed to parse texture with path: Truncated.png"},
        {"Huge.png", hugePng, "2 RenderContext: Failed to parse texture with path: Huge.png"},
    };
    for (const Case& testCase : cases)
    {
        // No bytes means the file is not created at all, which is why the Empty.png case holds a
        // single zero byte.
        if (!testCase.m_Bytes.empty())
            m_FileSystem.SetFile(testCase.m_pPath, testCase.m_Bytes);
        const TextureImage image = TextureImage::LoadFile(m_FileSystem, &m_Logger, testCase.m_pPath);
        EXPECT_FALSE(image.HasPixels()) << testCase.m_pPath;
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(LastError(), testCase.m_pError);
    }
    EXPECT_EQ(m_FileSystem.GetOpenCount(), 0u);
}
} // namespace
