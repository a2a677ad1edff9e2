/*
 * Checks the run-length encoding that turns a chunk's voxel array into bytes and back, and the
 * filling of its ground layer. A chunk holds either voxels or bytes: Encode fills the bytes and
 * frees the voxels, and Decode does the reverse. The tests therefore copy the voxels before
 * encoding and compare the copy after decoding. The chunks are built without a world, which these
 * operations do not need.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ecs/Chunk.h"

namespace
{
// Compares active flag, colour and owner, the three values a record stores, and stops at the first
// difference.
bool SameVoxels(const Chunk::VoxelArray& a, const Chunk::VoxelArray& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (a[i].IsActive() != b[i].IsActive() || a[i].GetColor() != b[i].GetColor() || a[i].m_uiOwner != b[i].m_uiOwner)
            return false;
    }
    return true;
}

std::unique_ptr<Chunk> MakeChunk(const glm::uvec3& size)
{
    auto pChunk = std::make_unique<Chunk>(nullptr, glm::ivec2(0), size, rapidjson::Value());
    pChunk->AllocateVoxels();
    return pChunk;
}
} // namespace

// The chunk's storage leaves fresh cells as the zero bytes it was handed: they must read as the
// voxel a default construction gives.
TEST(ChunkCodec, FreshVoxelsAreDefaultVoxels)
{
    const Voxel empty{};
    auto pChunk = MakeChunk({4, 3, 2});
    ASSERT_EQ(pChunk->GetVoxels().size(), 24u);
    for (const Voxel& voxel : pChunk->GetVoxels())
    {
        EXPECT_EQ(voxel.IsActive(), empty.IsActive());
        EXPECT_EQ(voxel.GetColor(), empty.GetColor());
        EXPECT_EQ(voxel.m_uiOwner, empty.m_uiOwner);
    }
}

TEST(ChunkCodec, GroundOwnedAndAirVoxelsEncodeToThreeRecordsAndBack)
{
    auto pChunk = MakeChunk({5, 1, 1});
    Chunk::VoxelArray& voxels = pChunk->GetVoxels();
    for (int i = 0; i < 3; ++i)
        voxels[i] = Voxel(0, true, Chunk::kGroundColor);
    voxels[3] = Voxel(0x0102030405060708ull, true, 0xAABBCCDDu);
    const Chunk::VoxelArray original = voxels;

    pChunk->Encode();
    // A record has 15 bytes: the active flag, four of colour and eight of owner, both lowest byte
    // first, a constant 0x3B and the run length minus one. Three equal ground voxels thus end in
    // 0x02, and the single owned and air voxels in 0x00.
    const std::vector<uint8_t> expected = {
        0x01, 0x32, 0x32, 0x32, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x3B, 0x02,
        0x01, 0xDD, 0xCC, 0xBB, 0xAA, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x3B, 0x00,
        0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3B, 0x00};
    EXPECT_EQ(pChunk->GetEncodedBytes(), expected);
    EXPECT_TRUE(pChunk->GetVoxels().empty());
    // The capacity must fall to 0 too, since an encoded chunk is meant to give its voxel memory
    // back.
    EXPECT_EQ(pChunk->GetVoxels().capacity(), 0u);

    pChunk->Decode();
    EXPECT_TRUE(SameVoxels(pChunk->GetVoxels(), original));
    EXPECT_TRUE(pChunk->GetEncodedBytes().empty());
    EXPECT_EQ(pChunk->GetEncodedBytes().capacity(), 0u);
}

TEST(ChunkCodec, RunsLongerThan256AreSplit)
{
    auto pChunk = MakeChunk({300, 1, 1});
    for (Voxel& voxel : pChunk->GetVoxels())
        voxel = Voxel(9, true, 0xFF00FF00u);
    const Chunk::VoxelArray original = pChunk->GetVoxels();

    pChunk->Encode();
    const std::vector<uint8_t>& bytes = pChunk->GetEncodedBytes();
    // One byte holds a run of at most 256 cells, stored as 0xFF. The 300 equal voxels become 256 +
    // 44, and 44 is stored as 43, or 0x2B.
    ASSERT_EQ(bytes.size(), 2 * Chunk::kRecordBytes);
    EXPECT_EQ(bytes[14], 0xFF);
    EXPECT_EQ(bytes[29], 0x2B);

    pChunk->Decode();
    EXPECT_TRUE(SameVoxels(pChunk->GetVoxels(), original));
}

TEST(ChunkCodec, DefaultChunkWithGroundRoundTrips)
{
    Chunk chunk(nullptr, glm::ivec2(0));
    chunk.AllocateVoxels();
    chunk.FillGround();
    const Chunk::VoxelArray original = chunk.GetVoxels();

    chunk.Encode();
    // At 15 bytes a record this is 32,768 records.
    EXPECT_EQ(chunk.GetEncodedBytes().size(), 491'520u);
    chunk.Decode();
    EXPECT_TRUE(SameVoxels(chunk.GetVoxels(), original));
}

TEST(ChunkCodec, AnyNonZeroActiveByteDecodesAsActiveAndNoBytesKeepTheArray)
{
    auto pChunk = MakeChunk({2, 1, 1});
    pChunk->GetVoxels()[1] = Voxel(5, true, 7);
    // Nothing is encoded yet, so Decode must leave the array alone rather than empty it.
    pChunk->Decode();
    EXPECT_TRUE(pChunk->GetVoxels()[1].IsActive());
    EXPECT_EQ(pChunk->GetVoxels()[1].m_uiOwner, 5u);

    pChunk->Encode();
    // The first byte is the active flag of cell 0, an air voxel. With 2 in place of 0 the cell has
    // to decode as active.
    pChunk->GetEncodedBytes()[0] = 2;
    pChunk->Decode();
    EXPECT_TRUE(pChunk->GetVoxels()[0].IsActive());
}

TEST(ChunkCodec, GroundImageIsTiledAndFlippedInZ)
{
    auto pChunk = MakeChunk({4, 2, 3});
    const uint32_t kPixels[] = {0x10, 0x11, 0x20, 0x21}; // column + 2 * row: row 0 first
    auto pImage = std::make_unique<Chunk::GroundImage>();
    pImage->m_vPixels.assign(std::begin(kPixels), std::end(kPixels));
    pImage->m_uiWidth = 2;
    pImage->m_uiHeight = 2;
    pChunk->SetGroundImage(std::move(pImage));
    EXPECT_TRUE(pChunk->m_bGroundChanged);
    pChunk->FillGround();
    EXPECT_FALSE(pChunk->m_bGroundChanged);

    // Cells are stored with x running fastest, then y, then z; this reads the bottom layer, y = 0.
    const auto colorAt = [&](uint32_t x, uint32_t z) { return pChunk->GetVoxels()[x + 4 * 2 * z].GetColor(); };
    struct Case
    {
        uint32_t x, z, colour;
    };
    // The row is counted from the image's end and repeats every two cells: z = 0 and z = 2 show
    // row 1, z = 1 shows row 0. Along x, cell 3 wraps to column 1, hence 0x21.
    for (const Case& c : {Case{0, 0, 0x20}, Case{0, 1, 0x10}, Case{0, 2, 0x20}, Case{3, 0, 0x21}, Case{1, 1, 0x11}})
        EXPECT_EQ(colorAt(c.x, c.z), c.colour) << c.x << ", " << c.z;
    EXPECT_TRUE(pChunk->GetVoxels()[0].IsActive());
    // Index 4 is the first cell of the layer y = 1, as a row has four cells.
    EXPECT_FALSE(pChunk->GetVoxels()[4].IsActive()) << "only the bottom layer is ground";

    // Without an image the fill returns to the plain ground colour.
    pChunk->SetGroundImage(nullptr);
    pChunk->FillGround();
    EXPECT_EQ(colorAt(2, 1), Chunk::kGroundColor);
}
