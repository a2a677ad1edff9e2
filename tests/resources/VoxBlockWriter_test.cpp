/*
 * Checks the .vox export of a solid block against a file assembled independently, byte for byte.
 * Other tests read the export back through the model loader, or make the file system fail. A
 * running theme is that the target is replaced only by a complete file: a refused or failed export
 * must leave the earlier content in place and no temporary file behind.
 */
#include <gtest/gtest.h>

#include "ResourceTestFixture.h"
#include "resources/VoxBlockWriter.h"

namespace
{
using VoxBlockWriterTest = ResourceTestFixture;

// Builds the expected file without the writer's help. MAIN's children take 1092 bytes besides the
// voxels: 16 for PACK, 24 for SIZE, 16 for the XYZI header and count, and 1036 for the palette
// chunk. The file's z axis points up, so depth is written before height.
Bytes ExpectedBlockFile(uint32_t width, uint32_t height, uint32_t depth)
{
    const uint32_t count = width * height * depth;
    Bytes bytes{'V', 'O', 'X', ' '};
    for (uint32_t value : {150u, 0x4e49414du, 0u, 4 * count + 1092, 0x4b434150u, 4u, 0u, 1u, 0x455a4953u, 12u, 0u,
                           width, depth, height, 0x495a5958u, 4 * count + 4, 0u, count})
        AppendU32(bytes, value);
    // The order matters for the byte comparison: x changes slowest and the file's y fastest. All
    // voxels use colour index 5.
    for (uint32_t x = 0; x < width; ++x)
        for (uint32_t z = 0; z < height; ++z)
            for (uint32_t y = 0; y < depth; ++y)
                for (uint32_t value : {x, y, z, 5u})
                    bytes.push_back(static_cast<uint8_t>(value));
    for (uint32_t value : {0x41424752u, 1024u, 0u})
        AppendU32(bytes, value);
    // Writes 256 entries, of which the first 63 hold the colour and the rest are zero.
    for (uint32_t index = 1; index <= 256; ++index)
        AppendU32(bytes, index < 64 ? 0x05050505 : 0);
    return bytes;
}

TEST_F(VoxBlockWriterTest, WritesTheBlockByteForByteInBufferedPieces)
{
    ASSERT_TRUE(WriteVoxBlockFile(&m_FileSystem, "Export.vox", {2, 3, 4}));

    const Bytes& file = m_FileSystem.GetFile("Export.vox");
    EXPECT_EQ(file, ExpectedBlockFile(2, 3, 4));
    // 2 * 3 * 4 is 24 voxels, or 96 bytes, and 96 + 1092 = 1188.
    EXPECT_EQ(GetU32(file, 16), 1188u);  // MAIN children size
    EXPECT_EQ(GetU32(file, 64), 100u);   // XYZI content size
    EXPECT_EQ(GetU32(file, 48), 2u);     // SIZE x, y (depth), z (height)
    EXPECT_EQ(GetU32(file, 52), 4u);
    EXPECT_EQ(GetU32(file, 56), 3u);
    // The first write carries the 76 bytes up to the voxel count plus the 96 voxel bytes, the
    // second the palette chunk: 12 bytes of header and 1024 of colours.
    EXPECT_EQ(m_FileSystem.GetWriteSizes(), (std::vector<uint64_t>{76 + 96, 1036}));
    // Whole on the disk before it replaces the target.
    ASSERT_EQ(m_FileSystem.GetFlushes().size(), 1u);
    EXPECT_EQ(m_FileSystem.GetFlushes()[0].first, "Export.vox.tmp");
    EXPECT_EQ(m_FileSystem.GetFlushes()[0].second.size(), file.size());
    EXPECT_FALSE(m_FileSystem.HasFile("Export.vox.tmp"));
    EXPECT_EQ(m_FileSystem.GetOpenCount(), 0u);
}

TEST_F(VoxBlockWriterTest, LargeBlockIsFlushedWheneverTheBufferFillsAndReadsBack)
{
    ASSERT_TRUE(WriteVoxBlockFile(&m_FileSystem, "Export.vox", {40, 30, 20}));
    EXPECT_EQ(m_FileSystem.GetFile("Export.vox"), ExpectedBlockFile(40, 30, 20));
    // The last two writes are not checked: 76 + 96000 bytes come before the palette, which is no
    // multiple of 1036, so a shorter piece precedes it.
    for (size_t index = 0; index + 2 < m_FileSystem.GetWriteSizes().size(); ++index)
        EXPECT_EQ(m_FileSystem.GetWriteSizes()[index], 1036u);

    VoxModel* pModel = m_Manager.GetVoxModel("Export.vox");
    ASSERT_TRUE(pModel->IsLoaded());
    ASSERT_EQ(pModel->GetFrames().size(), 1u);
    EXPECT_EQ(pModel->GetFrames()[0].m_uiVisibleCount, 24000u);
    EXPECT_EQ(pModel->GetFrames()[0].m_vSize, glm::vec3(40, 30, 20));
    EXPECT_EQ(pModel->GetFrames()[0].m_vColors[0], 0x05050505u);
}

TEST_F(VoxBlockWriterTest, RefusesSidesTheFormatCannotHoldAndKeepsThePreviousFile)
{
    // The last size below multiplies to 2 to the power of 32, which wraps to 0 in 32 bits, so
    // checking the voxel count alone would not catch it.
    m_FileSystem.SetFile("Export.vox", "previous");
    for (const glm::uvec3 dimensions : {glm::uvec3(257, 1, 1), glm::uvec3(1, 300, 1), glm::uvec3(1, 1, 0),
                                        glm::uvec3(0x80000000u, 2, 1)})
    {
        ::testing::internal::CaptureStdout();
        EXPECT_FALSE(WriteVoxBlockFile(&m_FileSystem, "Export.vox", dimensions));
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("every side must be 1 to 256"), std::string::npos);
    }
    EXPECT_EQ(m_FileSystem.GetFile("Export.vox"), (Bytes{'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(m_FileSystem.GetFiles().size(), 1u);

    // 256 is the largest side allowed, as its last coordinate, 255, still fits in a byte.
    ASSERT_TRUE(WriteVoxBlockFile(&m_FileSystem, "Export.vox", {256, 1, 1}));
    VoxModel* pModel = LoadModel(m_FileSystem.GetFile("Export.vox"), "Copy.vox");
    EXPECT_EQ(pModel->GetFrames()[0].m_vSize, glm::vec3(256, 1, 1));
}

TEST_F(VoxBlockWriterTest, FailedWriteOrOpenReportsFailureAndKeepsThePreviousFile)
{
    m_FileSystem.SetFile("Export.vox", "previous");
    m_FileSystem.FailWritesAfter(1);
    ::testing::internal::CaptureStdout();
    // A thousand voxels need 4076 bytes before the palette, more than one buffer, so the export
    // cannot finish in a single write.
    EXPECT_FALSE(WriteVoxBlockFile(&m_FileSystem, "Export.vox", {10, 10, 10}));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Error] MV_VoxelModel :: Failed to write Export.vox\n");
    EXPECT_EQ(m_FileSystem.GetFile("Export.vox").size(), 8u);
    EXPECT_FALSE(m_FileSystem.HasFile("Export.vox.tmp"));
    EXPECT_EQ(m_FileSystem.GetOpenCount(), 0u);


    m_FileSystem.SetReadOnly(true);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(WriteVoxBlockFile(&m_FileSystem, "Export.vox", {1, 1, 1}));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Error] MV_VoxelModel :: Failed to open Export.vox for writing\n");
    EXPECT_EQ(m_FileSystem.GetFile("Export.vox").size(), 8u);

    ::testing::internal::CaptureStdout();
    // A null file system is reported just like a failed open.
    EXPECT_FALSE(WriteVoxBlockFile(nullptr, "Export.vox", {1, 1, 1}));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Error] MV_VoxelModel :: Failed to open Export.vox for writing\n");
}
} // namespace
