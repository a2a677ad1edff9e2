/*
 * Checks how TextureManager turns an image file into an ImageRecord of RGBA pixels, and what it
 * logs when it cannot. PNG files are encoded in memory, put into an in-memory file system and
 * loaded from there, so no disk or graphics device takes part. Both tests also check that no file
 * handle stays open.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <stb_image_write.h>

#include "core/Logger.h"
#include "core/platform/rendering/ImageRecord.h"
#include "core/platform/rendering/TextureManager.h"
#include "support/InMemoryFileSystem.h"

namespace
{
std::string EncodePng(int width, int height, int channels, const uint8_t* pPixels)
{
    std::string bytes;
    stbi_write_png_to_func(
        [](void* pContext, void* pData, int size) {
            // The encoder may hand over its output in several pieces, so each one is appended to
            // the string.
            static_cast<std::string*>(pContext)->append(static_cast<const char*>(pData), static_cast<size_t>(size));
        },
        &bytes, width, height, channels, pPixels, width * channels);
    return bytes;
}

std::string LastMessage(const Logger& logger)
{
    return logger.GetEntries().empty() ? std::string() : logger.GetEntries().back()->m_sMessage;
}
} // namespace

TEST(TextureFile, ThreeChannelImagesComeBackAsRgba)
{
    const uint8_t pixels[2 * 1 * 3] = {10, 20, 30, 40, 50, 60};
    InMemoryFileSystem files;
    files.SetContents("Content/Textures/Floor.png", EncodePng(2, 1, 3, pixels));
    Logger logger;

    std::unique_ptr<ImageRecord> pImage(TextureManager::LoadTextureFile("Content/Textures/Floor.png", &files, &logger));
    ASSERT_NE(pImage->m_pPixels, nullptr);
    EXPECT_EQ(pImage->m_uiWidth, 2u);
    EXPECT_EQ(pImage->m_uiHeight, 1u);
    // Each pixel gains a fourth byte of 255, so an image without alpha comes out opaque.
    const uint8_t expected[8] = {10, 20, 30, 255, 40, 50, 60, 255};
    EXPECT_EQ(std::memcmp(pImage->m_pPixels, expected, sizeof(expected)), 0);
    EXPECT_TRUE(logger.GetEntries().empty());
    EXPECT_EQ(files.GetOpenCount(), 0u);
}

TEST(TextureFile, MissingDamagedAndOversizedFilesAreLoggedAndGiveNoPixels)
{
    // A valid PNG header that claims 100000 x 100000 pixels: refused before the decoder allocates.
    const uint8_t pixel[4] = {1, 2, 3, 4};
    std::string huge = EncodePng(1, 1, 4, pixel);
    const uint8_t side[4] = {0x00, 0x01, 0x86, 0xA0};
    // In a PNG the width starts at byte 16, after the 8-byte signature and the header chunk's
    // length and type, and the height follows at byte 20. Both are stored with the highest byte
    // first.
    std::memcpy(huge.data() + 16, side, 4);
    std::memcpy(huge.data() + 20, side, 4);

    struct Case
    {
        const char* name;
        std::string contents;
        bool bExists;
        const char* message;
    };
    // A file that cannot be opened gives the "load" message, and one that opens but does not
    // decode gives the "parse" message. An empty file exists and so belongs to the second group.
    // The truncated one ends inside its header, right after the width.
    const Case cases[] = {
        {"missing", "", false, "Failed to load texture with path: "},
        {"empty", "", true, "Failed to parse texture with path: "},
        {"not an image", "definitely not a picture", true, "Failed to parse texture with path: "},
        {"truncated", EncodePng(1, 1, 4, pixel).substr(0, 20), true, "Failed to parse texture with path: "},
        {"huge", huge, true, "Failed to parse texture with path: "},
    };
    for (const Case& testCase : cases)
    {
        InMemoryFileSystem files;
        if (testCase.bExists)
            files.SetContents("Bad.png", testCase.contents);
        Logger logger;
        // A record is returned even on failure and belongs to the caller; failure shows as null
        // pixels.
        std::unique_ptr<ImageRecord> pImage(TextureManager::LoadTextureFile("Bad.png", &files, &logger));
        EXPECT_EQ(pImage->m_pPixels, nullptr) << testCase.name;
        EXPECT_EQ(LastMessage(logger), std::string(testCase.message) + "Bad.png") << testCase.name;
        EXPECT_EQ(files.GetOpenCount(), 0u) << testCase.name;
    }
}
