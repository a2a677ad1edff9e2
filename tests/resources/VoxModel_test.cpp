/*
 * Checks how .vox bytes become model frames: bounds, packed positions, colours, palettes and the
 * sounds named in a side file. Most tests build a file chunk by chunk, load it through the
 * fixture's LoadModel, and compare the frames and the text printed meanwhile. Two parameterised
 * suites divide the faults: those inside a frame drop voxels and keep the file, while those in the
 * file's structure reject it whole. The remaining tests cover reference counts and a failed parse
 * on a model that already holds frames.
 */
#include <gtest/gtest.h>

#include <set>

#include "ResourceTestFixture.h"

namespace
{
using VoxModelTest = ResourceTestFixture;

// Mirrors the frame's position format, one byte per axis with x lowest: Packed(2, 0, 3) is
// 0x030002. Each value must stay below 256 or it spills into the next axis; a side of at most 256
// ensures that.
uint32_t Packed(uint32_t x, uint32_t height, uint32_t depth)
{
    return x | height << 8 | depth << 16;
}

// Indexed directly by a voxel's colour index, with no shift by one.
const uint32_t* DefaultPalette()
{
    return VoxModel::GetDefaultPalette().data();
}

TEST(VoxDefaultPaletteTest, FollowsTheFormatsColorCubeAndRamps)
{
    const auto& palette = VoxModel::GetDefaultPalette();
    EXPECT_EQ(palette[0], 0u);
    EXPECT_EQ(palette[1], 0xffffffffu);
    // Red is the lowest byte, so this entry has blue lowered by one step of 0x33. Blue changes at
    // every entry, green every 6 (entry 7) and red every 36 (entry 37). The cube's 216 colours
    // lose black, so it ends at 215.
    EXPECT_EQ(palette[2], 0xffccffffu);
    EXPECT_EQ(palette[7], 0xffffccffu);
    EXPECT_EQ(palette[37], 0xffffffccu);
    EXPECT_EQ(palette[215], 0xff330000u);
    // Four ramps of ten entries fill the rest: red from 216, green from 226, blue from 236 and
    // grey from 246 to 255.
    EXPECT_EQ(palette[216], 0xff0000eeu);
    EXPECT_EQ(palette[226], 0xff00ee00u);
    EXPECT_EQ(palette[236], 0xffee0000u);
    EXPECT_EQ(palette[246], 0xffeeeeeeu);
    EXPECT_EQ(palette[255], 0xff111111u);
    const std::set<uint32_t> distinct(palette.begin() + 1, palette.end());
    // No colour may occur twice, so the ramps must not repeat a colour the cube already has.
    EXPECT_EQ(distinct.size(), 255u);
    for (size_t index = 1; index < palette.size(); ++index)
        EXPECT_EQ(palette[index] >> 24, 0xffu) << index;
}

TEST_F(VoxModelTest, FrameHasTightBoundsAndMirroredPackedPositions)
{
    // The first model's fourth voxel has colour index 0. It counts as raw but not as visible, and
    // must not stretch the bounds to 7.
    VoxModel* pModel = LoadModel(VoxFile(Concat({
        SizeChunk(10, 10, 10),
        VoxelChunk({{2, 0, 5, 1}, {3, 0, 5, 1}, {4, 0, 5, 1}, {7, 7, 7, 0}}),
        SizeChunk(8, 8, 8),
        VoxelChunk({{1, 2, 3, 2}, {3, 5, 4, 216}}),
    })));

    ASSERT_TRUE(pModel->IsLoaded());
    EXPECT_EQ(pModel->GetVersion(), 150);
    EXPECT_FALSE(pModel->HasCustomPalette());
    EXPECT_FALSE(pModel->HasSideFile());
    ASSERT_EQ(pModel->GetFrames().size(), 2u);
    EXPECT_EQ(CountWarnings(), 0u);
    EXPECT_EQ(m_sPrinted, "");

    const VoxModelFrame& line = pModel->GetFrames()[0];
    EXPECT_EQ(line.m_pOwner, pModel);
    EXPECT_EQ(line.m_uiRawVoxelCount, 4u);
    EXPECT_EQ(line.m_uiVisibleCount, 3u);
    EXPECT_EQ(line.m_vSize, glm::vec3(3, 1, 1));
    // Frame axes are x, height, depth, so the file's (2, 0, 5) gives the minimum (2, 5, 0).
    EXPECT_EQ(line.m_vMinimum, glm::vec3(2, 5, 0));
    // Positions count down from the largest x: file x 2, 3, 4 with maximum 4 become 2, 1, 0.
    EXPECT_EQ(line.m_vPackedPositions, (std::vector<uint32_t>{Packed(2, 0, 0), Packed(1, 0, 0), Packed(0, 0, 0)}));
    EXPECT_EQ(line.m_vColors, (std::vector<uint32_t>(3, 0xffffffff)));
    EXPECT_EQ(line.m_iGPUModelHandle, -1);
    EXPECT_EQ(line.m_pFrameSound, nullptr);

    // File x 1..3, y (depth) 2..5, z (height) 3..4.
    const VoxModelFrame& box = pModel->GetFrames()[1];
    EXPECT_EQ(box.m_vSize, glm::vec3(3, 2, 4));
    EXPECT_EQ(box.m_vMinimum, glm::vec3(1, 3, 2));
    // Depth is mirrored like x, height is not. Voxel (1, 2, 3) gives x 3 - 1 = 2, height 3 - 3 = 0
    // and depth 5 - 2 = 3; voxel (3, 5, 4) gives 0, 1, 0.
    EXPECT_EQ(box.m_vPackedPositions, (std::vector<uint32_t>{Packed(2, 0, 3), Packed(0, 1, 0)}));
    EXPECT_EQ(box.m_vColors, (std::vector<uint32_t>{DefaultPalette()[2], DefaultPalette()[216]}));
    ASSERT_EQ(box.m_vRawVoxels.size(), 2u);
    EXPECT_EQ(box.m_vRawVoxels[1].m_uiColorIndex, 216);
}

TEST_F(VoxModelTest, CustomPaletteShiftsFileEntriesByOneAndHidesTransparentColors)
{
    std::array<uint32_t, 256> entries{};
    entries[0] = 0xff0000ff;   // index 1
    entries[1] = 0x000000ff;   // index 2, alpha 0
    entries[254] = 0xff00ff00; // index 255
    entries[255] = 0xffabcdef; // no index reaches it
    VoxModel* pModel = LoadModel(VoxFile(Concat({
        SizeChunk(4, 4, 4),
        VoxelChunk({{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 255}, {3, 0, 0, 0}}),
        PaletteChunk(entries),
    })));

    ASSERT_TRUE(pModel->IsLoaded());
    EXPECT_TRUE(pModel->HasCustomPalette());
    // Index 0 has no entry in the file and stays all zero, so everything after it sits one place
    // higher than in the file.
    EXPECT_EQ(pModel->GetCustomPalette()[0], (std::array<uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pModel->GetCustomPalette()[1], (std::array<uint8_t, 4>{0xff, 0, 0, 0xff}));
    EXPECT_EQ(pModel->GetCustomPalette()[255], (std::array<uint8_t, 4>{0, 0xff, 0, 0xff}));
    const VoxModelFrame& frame = pModel->GetFrames()[0];
    EXPECT_EQ(frame.m_vColors, (std::vector<uint32_t>{0xff0000ff, 0xff00ff00}));
    // The visible voxels lie at x 0 and 2, so the size is 3. The hidden one at x 3 does not widen
    // it, and the hidden one at x 1 simply leaves a gap.
    EXPECT_EQ(frame.m_vSize, glm::vec3(3, 1, 1));
}

// The layout of files from the modelling tool: several models as animation frames, the scene graph,
// layers, materials and render settings around them, the palette at the end.
TEST_F(VoxModelTest, ToolWrittenAnimationWithSceneChunksLoadsEveryModelInFileOrder)
{
    Bytes transform = Dictionary({{"_name", "walk"}});
    AppendU32(transform, 1);
    Bytes children;
    for (uint32_t frameIndex = 0; frameIndex < 3; ++frameIndex)
    {
        std::vector<VoxVoxel> voxels;
        // Each frame gets 12 * 6 = 72 voxels in one layer at y 2. They move one step along x per
        // frame, so that a mixed-up frame order shows in the minimum.
        for (uint8_t z = 0; z < 12; ++z)
            for (uint8_t x = 0; x < 6; ++x)
                voxels.push_back({static_cast<uint8_t>(x + frameIndex), 2, z, static_cast<uint8_t>(9 + x)});
        AppendBytes(children, SizeChunk(16, 8, 20));
        AppendBytes(children, VoxelChunk(voxels));
    }
    AppendBytes(children, Chunk("nTRN", transform));
    AppendBytes(children, Chunk("nGRP", Dictionary({})));
    AppendBytes(children, Chunk("nSHP", Dictionary({{"_loop", "1"}})));
    AppendBytes(children, Chunk("LAYR", Dictionary({{"_name", "body"}})));
    std::array<uint32_t, 256> entries{};
    // The largest products reach past 24 bits, as 255 * 0x010203 is 0x010100fd, but the carry
    // falls on an alpha bit that is already set. Every entry therefore stays opaque.
    for (uint32_t index = 0; index < 256; ++index)
        entries[index] = 0xff000000 | index * 0x010203;
    // The palette comes after all the voxels, so colours can be settled only once the whole file
    // has been walked.
    AppendBytes(children, PaletteChunk(entries));
    AppendBytes(children, Chunk("MATL", Dictionary({{"_type", "_diffuse"}})));
    AppendBytes(children, Chunk("rOBJ", Dictionary({{"_type", "_bloom"}})));
    // An unknown chunk with a child of its own: skipping it has to cover both content and
    // children.
    AppendBytes(children, Chunk("NOTE", {0, 0, 0, 0}, Chunk("XTRA", {1, 2, 3})));
    Bytes file = Concat({{'V', 'O', 'X', ' '}});
    AppendU32(file, 150);
    AppendBytes(file, Chunk("MAIN", {}, Concat({Chunk("PACK", {3, 0, 0, 0}), children})));

    VoxModel* pModel = LoadModel(file, "Content/Models/Walk.anim.vox");

    ASSERT_TRUE(pModel->IsLoaded()) << m_sPrinted;
    ASSERT_EQ(pModel->GetFrames().size(), 3u);
    for (size_t frameIndex = 0; frameIndex < 3; ++frameIndex)
    {
        const VoxModelFrame& frame = pModel->GetFrames()[frameIndex];
        EXPECT_EQ(frame.m_uiVisibleCount, 72u);
        EXPECT_EQ(frame.m_vSize, glm::vec3(6, 12, 1));
        EXPECT_EQ(frame.m_vMinimum, glm::vec3(frameIndex, 0, 2));
        // The first voxel has colour index 9, which is file entry 8.
        EXPECT_EQ(frame.m_vColors[0], entries[8]);
    }
}

// A file that still loads despite its faults. The name becomes part of the test's name, so it may
// hold only letters and digits. There is one visible count per expected frame, and the printed
// text is compared in full, empty meaning silence.
struct ToleratedCase
{
    const char* m_pName;
    Bytes m_Children;
    std::vector<uint32_t> m_vVisibleCounts;
    const char* m_pPrinted;
};

// GoogleTest finds this by argument type, so it must stay in the type's namespace. Without it a
// failing case would be shown as raw bytes.
void PrintTo(const ToleratedCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.m_pName;
}

// The fixture already is a test class, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
class VoxModelToleratedTest : public ResourceTestFixture, public ::testing::WithParamInterface<ToleratedCase>
{
};

// Faults inside a frame leave that frame defined and the file loaded; what was left out is printed.
TEST_P(VoxModelToleratedTest, LoadsWithTheFaultyVoxelsLeftOut)
{
    VoxModel* pModel = LoadModel(VoxFile(GetParam().m_Children));

    ASSERT_TRUE(pModel->IsLoaded()) << m_sPrinted;
    EXPECT_EQ(CountWarnings(), 0u);
    EXPECT_EQ(m_sPrinted, GetParam().m_pPrinted);
    ASSERT_EQ(pModel->GetFrames().size(), GetParam().m_vVisibleCounts.size());
    for (size_t index = 0; index < pModel->GetFrames().size(); ++index)
    {
        const VoxModelFrame& frame = pModel->GetFrames()[index];
        EXPECT_EQ(frame.m_uiVisibleCount, GetParam().m_vVisibleCounts[index]) << index;
        EXPECT_EQ(frame.m_vColors.size(), frame.m_uiVisibleCount);
        EXPECT_EQ(frame.m_vPackedPositions.size(), frame.m_uiVisibleCount);
        // Whatever was dropped, each position left must lie inside the frame's own size, or the
        // bounds and positions were computed from different voxels.
        for (uint32_t packed : frame.m_vPackedPositions)
        {
            EXPECT_LT(packed & 0xff, frame.m_vSize.x);
            EXPECT_LT((packed >> 8) & 0xff, frame.m_vSize.y);
            EXPECT_LT((packed >> 16) & 0xff, frame.m_vSize.z);
        }
        if (frame.m_uiVisibleCount == 0)
        {
            EXPECT_EQ(frame.m_vSize, glm::vec3(0));
        }
    }
}

// In the first case the box is 2 by 3 by 2, so x 2 and y 3 are both outside and two of four voxels
// stay. The third case warns of one voxel only, as index 0 is hidden silently. In the corner case
// the repeated (255, 255, 255) is dropped, leaving three. A size without voxels still yields an
// empty frame, so later frames keep their number. The last case puts two spare bytes after its one
// voxel.
INSTANTIATE_TEST_SUITE_P(
    Faults, VoxModelToleratedTest,
    ::testing::Values(
        ToleratedCase{"VoxelsOutsideTheSizeBox",
                      Concat({SizeChunk(2, 3, 2), VoxelChunk({{0, 0, 0, 1}, {2, 0, 0, 1}, {1, 3, 1, 1}, {1, 2, 1, 1}})}),
                      {2},
                      "[Warning] MV_VoxelModel :: Frame 0: 2 voxels outside the size box are left out\n"},
        ToleratedCase{"DuplicatedVoxelsKeepTheFirst",
                      Concat({SizeChunk(2, 2, 2), VoxelChunk({{0, 0, 0, 1}, {1, 1, 1, 1}, {0, 0, 0, 2}})}),
                      {2},
                      "[Warning] MV_VoxelModel :: Frame 0: 1 voxels on a taken cell are left out\n"},
        ToleratedCase{"CellsInFileOrderWithHiddenAndOutsideVoxels",
                      Concat({SizeChunk(2, 2, 2), VoxelChunk({{0, 0, 0, 0}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1},
                                                              {0, 0, 1, 1}, {1, 0, 2, 1}})}),
                      {4},
                      "[Warning] MV_VoxelModel :: Frame 0: 1 voxels outside the size box are left out\n"},
        ToleratedCase{"FrameWithoutVisibleVoxel",
                      Concat({SizeChunk(2, 2, 2), VoxelChunk({{0, 0, 0, 0}}), SizeChunk(1, 1, 1), VoxelChunk({{0, 0, 0, 3}})}),
                      {0, 1},
                      "[Warning] MV_VoxelModel :: Frame 0 has no visible voxel\n"},
        ToleratedCase{"SizeWithoutVoxelChunkDoesNotStopLaterFrames",
                      Concat({SizeChunk(2, 2, 2), SizeChunk(3, 3, 3), VoxelChunk({{2, 2, 2, 3}})}),
                      {0, 1},
                      "[Warning] MV_VoxelModel :: Frame 0 has no visible voxel\n"},
        ToleratedCase{"LargestBoxAndEveryCorner",
                      Concat({SizeChunk(256, 256, 256),
                              VoxelChunk({{0, 0, 0, 1}, {255, 255, 255, 1}, {255, 0, 255, 1}, {255, 255, 255, 2}})}),
                      {3},
                      "[Warning] MV_VoxelModel :: Frame 0: 1 voxels on a taken cell are left out\n"},
        ToleratedCase{"UnknownChunksAndTrailingBytesAreSkipped",
                      Concat({Chunk("ABCD", {1, 2, 3, 4, 5}, Chunk("EFGH", {9})), SizeChunk(1, 1, 1),
                              Chunk("XYZI", {1, 0, 0, 0, 0, 0, 0, 7, 0xee, 0xee})}),
                      {1},
                      ""}),
    [](const ::testing::TestParamInfo<ToleratedCase>& info) { return std::string(info.param.m_pName); });

// A file that must be rejected. The error is the bare reason; the test adds the prefix and the
// line end.
struct MalformedCase
{
    const char* m_pName;
    Bytes m_File;
    const char* m_pError;
};

// The starting point for the damaged files: 68 bytes, of which MAIN's children take 48. Changing
// its chunks moves the offsets that the cases below rely on.
Bytes ValidFile()
{
    return VoxFile(Concat({SizeChunk(2, 2, 2), VoxelChunk({{0, 0, 0, 1}, {1, 1, 1, 2}})}));
}

// Offsets in ValidFile: MAIN at 8 (children size at 16), SIZE at 20 (content size at 24, x at 32),
// XYZI at 44 (content size at 48, voxel count at 56).
Bytes Patched(size_t offset, uint32_t value, Bytes bytes = ValidFile())
{
    // Works on its own copy and changes four bytes only, so the other sizes keep their old values
    // and the mismatch is the fault under test. An offset past the end throws.
    PutU32(bytes, offset, value);
    return bytes;
}

// Cuts the end off while the chunk headers still claim the full sizes. At 62 bytes the file stops
// two bytes into the first voxel, which starts at 60.
Bytes Truncated(size_t size)
{
    Bytes bytes = ValidFile();
    bytes.resize(size);
    return bytes;
}

void PrintTo(const MalformedCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.m_pName;
}

class VoxModelMalformedTest : public ResourceTestFixture, public ::testing::WithParamInterface<MalformedCase>
{
};

TEST_P(VoxModelMalformedTest, FailsToLoadWithItsReason)
{
    VoxModel* pModel = LoadModel(GetParam().m_File);

    EXPECT_FALSE(pModel->IsLoaded());
    EXPECT_TRUE(pModel->GetFrames().empty());
    // The version stays 0 even when the file's own version was valid and the fault came later, so
    // a failed load leaves no partial result.
    EXPECT_EQ(pModel->GetVersion(), 0);
    EXPECT_EQ(m_sPrinted, std::string("[Error] MV_VoxelModel :: ") + GetParam().m_pError + "\n");
    EXPECT_EQ(CountWarnings(), 1u);
    EXPECT_EQ(m_FileSystem.GetOpenCount(), 0u);
}

// Several cases differ only in which limit is hit first. With 30 bytes of children in a 50-byte
// file, the header at 44 meets the end of the file; with 28 in the whole file it crosses MAIN's
// end at 48, so the parent is blamed. With 40, MAIN ends at 60 but the voxel chunk at 68. A voxel
// count of 3 needs 16 bytes where the chunk has 12. The count 0xffffffff would wrap to a size of 0
// in 32-bit arithmetic.
INSTANTIATE_TEST_SUITE_P(
    Files, VoxModelMalformedTest,
    ::testing::Values(
        MalformedCase{"Empty", {}, "The file ends before its header does"},
        MalformedCase{"MagicOnly", Truncated(4), "The file ends before its header does"},
        MalformedCase{"WrongMagic", Patched(0, 0x20584f57), "The magic number does not match"},
        MalformedCase{"Version200", Patched(4, 200), "The version does not match"},
        MalformedCase{"HeaderOnly", Truncated(8), "The main chunk could not found"},
        MalformedCase{"FirstChunkNotMain", Patched(8, 0x4b434150), "The main chunk could not found"},
        MalformedCase{"NegativeMainChildren", Patched(16, 0xfffffff0), "A chunk size is negative"},
        MalformedCase{"MainPastTheFile", Patched(16, 0x7fffffff), "The file ends before a chunk does"},
        MalformedCase{"EndsInsideVoxels", Truncated(62), "The file ends before a chunk does"},
        MalformedCase{"EndsInsideChildHeader", Patched(16, 30, Truncated(50)), "The file ends inside a chunk header"},
        MalformedCase{"NegativeChildContent", Patched(24, 0x80000000), "A chunk size is negative"},
        MalformedCase{"ChildPastMain", Patched(16, 40), "A chunk runs past its parent"},
        MalformedCase{"MainEndsInsideChildHeader", Patched(16, 28), "A chunk runs past its parent"},
        MalformedCase{"VoxelCountPastItsChunk", Patched(56, 3), "The voxel count does not fit its chunk"},
        MalformedCase{"HugeVoxelCount", Patched(56, 0xffffffff), "The voxel count does not fit its chunk"},
        MalformedCase{"ShortVoxelChunk", VoxFile(Concat({SizeChunk(1, 1, 1), Chunk("XYZI", {1, 0})})),
                      "The voxel chunk is too short"},
        MalformedCase{"VoxelsBeforeSize", VoxFile(Concat({VoxelChunk({{0, 0, 0, 1}}), SizeChunk(1, 1, 1)})),
                      "A voxel chunk comes before any size chunk"},
        MalformedCase{"TwoVoxelChunksForOneSize",
                      VoxFile(Concat({SizeChunk(1, 1, 1), VoxelChunk({{0, 0, 0, 1}}), VoxelChunk({{0, 0, 0, 1}})})),
                      "A size chunk has two voxel chunks"},
        MalformedCase{"ShortSizeChunk", VoxFile(Chunk("SIZE", {1, 0, 0, 0, 1, 0, 0, 0})), "The size chunk is too short"},
        MalformedCase{"ZeroSize", Patched(32, 0), "The size chunk holds a size outside 1 to 256"},
        MalformedCase{"NegativeSize", Patched(32, 0xffffffff), "The size chunk holds a size outside 1 to 256"},
        MalformedCase{"SizeAbove256", Patched(32, 257), "The size chunk holds a size outside 1 to 256"},
        MalformedCase{"ShortPalette", VoxFile(Concat({SizeChunk(1, 1, 1), Chunk("RGBA", Bytes(1020, 0xff))})),
                      "The palette chunk is too short"},
        MalformedCase{"NoModel", VoxFile(Chunk("PACK", {0, 0, 0, 0})), "The file holds no model"}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.m_pName); });

TEST_F(VoxModelTest, MoreModelsThanTheFrameLimitFailToLoad)
{
    Bytes children;
    // The loop includes the limit itself, so there is one model too many. Size chunks alone are
    // enough, since each one opens a frame.
    for (size_t index = 0; index <= VoxModel::MAX_FRAMES; ++index)
        AppendBytes(children, SizeChunk(1, 1, 1));
    VoxModel* pModel = LoadModel(VoxFile(children));

    EXPECT_FALSE(pModel->IsLoaded());
    EXPECT_TRUE(pModel->GetFrames().empty());
    EXPECT_EQ(m_sPrinted, "[Error] MV_VoxelModel :: The file holds more than 65536 models\n");
}

TEST_F(VoxModelTest, MissingFileIsAFailedOpen)
{
    ::testing::internal::CaptureStdout();
    // Asks the manager directly, because LoadModel works from file bytes and here there must be no
    // file. A model object still comes back, just not loaded.
    VoxModel* pModel = m_Manager.GetVoxModel("Content/Models/Missing.vox");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Failed to vox file");
    EXPECT_FALSE(pModel->IsLoaded());
    EXPECT_EQ(LastLogMessage(),
              "Failed to load VoxModel resource! Resource doesn't exists or not readable at location: "
              "Content/Models/Missing.vox");
}

// Gives every frame one visible voxel, so that no warning about empty frames mixes with the output
// under test.
Bytes FramesFile(size_t frameCount)
{
    Bytes children;
    for (size_t index = 0; index < frameCount; ++index)
        AppendBytes(children, Concat({SizeChunk(1, 1, 1), VoxelChunk({{0, 0, 0, 1}})}));
    return VoxFile(children);
}

// Lists one path per frame in frame order, with "-" for a frame without sound, so a shifted name
// shows up at once.
std::vector<std::string> FrameSoundPaths(const VoxModel& model)
{
    std::vector<std::string> paths;
    for (const VoxModelFrame& frame : model.GetFrames())
        paths.push_back(frame.m_pFrameSound ? frame.m_pFrameSound->GetPath() : "-");
    return paths;
}

TEST_F(VoxModelTest, SideFileNamesOneSoundPerFrameAndTheModelGivesThemBack)
{
    // An empty name between two semicolons still uses up its frame: frame 1 is silent and b.ogg
    // goes to frame 2. Frame 3 has no name left.
    m_FileSystem.SetFile("Content/Models/Test.vox.cfg", "a.ogg;;b.ogg;");
    VoxModel* pModel = LoadModel(FramesFile(4));

    ASSERT_TRUE(pModel->IsLoaded());
    EXPECT_TRUE(pModel->HasSideFile());
    EXPECT_EQ(FrameSoundPaths(*pModel), (std::vector<std::string>{"a.ogg", "-", "b.ogg", "-"}));
    // Without an audio context the sounds stay unloaded, which is not a failure.
    EXPECT_FALSE(pModel->GetFrames()[0].m_pFrameSound->IsLoaded());
    EXPECT_EQ(CountWarnings(), 0u);
    EXPECT_EQ(m_Manager.GetSoundCache().GetSize(), 2u);

    // The model holds the references to its sounds, so its last release must empty the sound cache
    // too.
    pModel->Release();
    EXPECT_EQ(m_Manager.GetModelCache().GetSize(), 0u);
    EXPECT_EQ(m_Manager.GetSoundCache().GetSize(), 0u);
    EXPECT_EQ(m_FileSystem.GetOpenCount(), 0u);
}

TEST_F(VoxModelTest, SideFileNamesAreTrimmedAndMayNotLeaveTheContentFolder)
{
    // Seven names for six frames. The first has line breaks and a space around it, the next four
    // are refused but keep their places, the sixth repeats the first, and the seventh belongs to
    // no frame.
    m_FileSystem.SetFile("Content/Models/Test.vox.cfg",
                         "\r\nContent/Sounds/Step.ogg \r\n;../Secret.ogg;/etc/Step.ogg;C:\\Step.ogg;"
                         "Content/../../Step.ogg;Content/Sounds/Step.ogg;\nContent/Sounds/Extra.ogg;");
    VoxModel* pModel = LoadModel(FramesFile(6));

    EXPECT_EQ(FrameSoundPaths(*pModel), (std::vector<std::string>{"Content/Sounds/Step.ogg", "-", "-", "-", "-",
                                                                  "Content/Sounds/Step.ogg"}));
    for (const char* pRefused : {"../Secret.ogg", "/etc/Step.ogg", "C:\\Step.ogg", "Content/../../Step.ogg"})
        EXPECT_NE(m_sPrinted.find(std::string("[Warning] MV_VoxelModel :: The frame sound \"") + pRefused + "\""),
                  std::string::npos)
            << pRefused;
    FMODSoundReference* pStep = m_Manager.GetSoundCache().Find("Content/Sounds/Step.ogg");
    ASSERT_NE(pStep, nullptr);
    // Frames 0 and 5 share one cached sound and each holds a reference, so the model has to give
    // back two.
    EXPECT_EQ(pStep->GetReferenceCount(), 2);
    // A name beyond the last frame must not be requested at all, as no frame would ever release
    // it.
    EXPECT_EQ(m_Manager.GetSoundCache().Find("Content/Sounds/Extra.ogg"), nullptr);

    pModel->Release();
    EXPECT_EQ(m_Manager.GetSoundCache().GetSize(), 0u);
}

TEST_F(VoxModelTest, SideFileOfAModelThatFailsIsNotRead)
{
    m_FileSystem.SetFile("Content/Models/Test.vox.cfg", "a.ogg;");
    // The version 200 is refused, and sounds fetched for such a model would have no frame to hold
    // them.
    VoxModel* pModel = LoadModel(Patched(4, 200));
    EXPECT_FALSE(pModel->HasSideFile());
    EXPECT_EQ(m_Manager.GetSoundCache().GetSize(), 0u);
}

TEST_F(VoxModelTest, ParseOfBadContentKeepsTheModelAsItWas)
{
    VoxModel model("Memory.vox");
    const Bytes good = ValidFile();
    ASSERT_TRUE(model.Parse(good.data(), good.size()));
    // This copy fails only at its voxel count, after a valid header and size chunk. A parser that
    // filled the model while reading would already have lost the old frame by then.
    const Bytes bad = Patched(56, 3);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(model.Parse(bad.data(), bad.size()));
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(model.GetFrames().size(), 1u);
    EXPECT_EQ(model.GetFrames()[0].m_uiVisibleCount, 2u);
}
} // namespace
