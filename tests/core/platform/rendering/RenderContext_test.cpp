/*
 * Checks the parts of rendering that need no GPU: the lists a render context gathers for a frame,
 * its resize events, the two copies of the colour volume, the slot allocator and the size
 * arithmetic of buffers. Draw and submit calls append to the lists; Clear empties the per-frame
 * ones and then runs what other threads asked for. Tests of the shared behaviour make a plain
 * RenderContext, the others use the fixture's GLRenderContext, whose Present draws nothing and
 * returns false.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <thread>

#include "core/application/Application.h"
#include "core/platform/rendering/Buffer.h"
#include "core/platform/rendering/GLRenderContext.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "core/platform/rendering/dx12/managers/IDManager.h"
#include "core/platform/rendering/dx12/objects/DXBuffer.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

namespace
{
struct RenderContextFixture : ::testing::Test
{
    // Declared before the context, which is constructed with its address; members are destroyed in
    // reverse order, so the context goes first.
    Application m_Application;
    GLRenderContext m_Context{&m_Application};
};

// One firing of OnResize: the new size and the difference from the size before it, signed because
// a window can also shrink.
struct ResizeCall
{
    uint32_t m_uiWidth;
    uint32_t m_uiHeight;
    glm::ivec2 m_Change;
};
} // namespace

TEST_F(RenderContextFixture, DebugShapesAppendTheirVertexCounts)
{
    RenderContext base(&m_Application);
    base.DrawDebugSphere({glm::vec3(0.0f), 1.0f, 0xffffffffu});
    EXPECT_TRUE(base.GetDebugLineVertices().empty()) << "no sphere before initialisation";
    base.Initialize();
    EXPECT_EQ(base.GetSphereTable().size(), 186u);

    struct Case
    {
        const char* m_pName;
        std::function<void()> m_Draw;
        size_t m_uiVertices;
    };
    // Lines are stored as separate pairs of vertices. A box has 12 edges and so 24 vertices; a
    // sphere adds as many as the table made by Initialize holds, 186 or 93 lines.
    const Case cases[] = {
        {"box", [&] { base.DrawDebugBox({glm::vec3(1.0f), glm::vec3(0.5f), 0xff0000ffu}); }, 24},
        {"sphere", [&] { base.DrawDebugSphere({glm::vec3(0.0f), 2.0f, 0xff0000ffu}); }, 186},
        {"line", [&] { base.DrawDebugLine({glm::vec3(0.0f), glm::vec3(1.0f), 0xff0000ffu}); }, 2},
    };
    for (const Case& shape : cases)
    {
        // Emptied before each shape, so the count below is that shape's alone.
        base.Clear();
        shape.m_Draw();
        EXPECT_EQ(base.GetDebugLineVertices().size(), shape.m_uiVertices) << shape.m_pName;
    }
    // Red in the low byte; byte 255 is 1.0 and byte 0 is 0.0.
    const DebugLineVertex& vertex = base.GetDebugLineVertices()[0];
    // The list still holds the last shape, the line. Its colour 0xff0000ff has the bytes ff, 00,
    // 00, ff from low to high, which become red 1, green 0, blue 0 and alpha 1.
    EXPECT_FLOAT_EQ(vertex.m_Color[0], 1.0f);
    EXPECT_FLOAT_EQ(vertex.m_Color[1], 0.0f);
    EXPECT_FLOAT_EQ(vertex.m_Color[3], 1.0f);
    EXPECT_FLOAT_EQ(vertex.m_Position[3], 1.0f);
}

TEST_F(RenderContextFixture, BoxCornersAreCentreOffsets)
{
    RenderContext base(&m_Application);
    base.DrawDebugBox({glm::vec3(10.0f, 20.0f, 30.0f), glm::vec3(1.0f, 2.0f, 3.0f), 0u});
    const DebugLineVertex& first = base.GetDebugLineVertices()[0];
    // The first corner is low in x, high in y and low in z: 10 - 1 = 9, 20 + 2 = 22 and 30 - 3 =
    // 27.
    EXPECT_FLOAT_EQ(first.m_Position[0], 9.0f);
    EXPECT_FLOAT_EQ(first.m_Position[1], 22.0f);
    EXPECT_FLOAT_EQ(first.m_Position[2], 27.0f);
}

TEST_F(RenderContextFixture, ResizeFiresOnceWithTheChange)
{
    RenderContext base(&m_Application);
    std::vector<ResizeCall> calls;
    base.OnResize.Subscribe(Delegate<uint32_t, uint32_t, glm::ivec2>(
        [&calls](uint32_t w, uint32_t h, glm::ivec2 change) { calls.push_back({w, h, change}); }, &calls));
    // The first resize fires as well, so calls[1] belongs to the second, with the change 1920 -
    // 1280 = 640 and 1080 - 720 = 360. The repeated size returns false and adds no call.
    EXPECT_TRUE(base.Resize(1280, 720));
    EXPECT_TRUE(base.Resize(1920, 1080));
    EXPECT_FALSE(base.Resize(1920, 1080));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].m_uiWidth, 1920u);
    EXPECT_EQ(calls[1].m_uiHeight, 1080u);
    EXPECT_EQ(calls[1].m_Change, glm::ivec2(640, 360));
}

TEST_F(RenderContextFixture, FullscreenResizesToTheDesktopSize)
{
    RenderContext base(&m_Application);
    // The desktop size has to be given beforehand, because SetFullscreen takes no size and resizes
    // to the one stored here.
    base.SetFullscreenSize(2560, 1440);
    bool bFired = false;
    base.OnFullscreenChanged.Subscribe(Delegate<bool>([&bFired](bool bOn) { bFired = bOn; }, &bFired));
    base.SetFullscreen(true);
    EXPECT_TRUE(bFired);
    EXPECT_EQ(base.GetWindowSize(), glm::uvec2(2560, 1440));
}

TEST_F(RenderContextFixture, ClearEmptiesFrameListsButKeepsSprites)
{
    m_Context.Initialize();
    VoxelModelRecord model;
    m_Context.GetCameraBlock().m_CameraPosition = glm::vec4(3.0f, 4.0f, 0.0f, 1.0f);
    model.m_Position[0] = 3.0f;
    model.m_Position[1] = 4.0f;
    m_Context.SubmitVoxelModel(model);
    EXPECT_FLOAT_EQ(m_Context.GetVoxelModels().back().m_fCameraDistance, 0.0f) << "a model at the camera";
    m_Context.SubmitSprite(SpriteRecord());
    m_Context.SubmitVolumeUpdate({0, 16, {4, 4}, 1});
    m_Context.DrawDebugLine({});
    // The placeholder draws nothing, but its frames still start empty.
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Context.Clear();
        EXPECT_FALSE(m_Context.Present());
    }
    EXPECT_TRUE(m_Context.GetVoxelModels().empty());
    EXPECT_TRUE(m_Context.GetVolumeUpdates().empty());
    EXPECT_TRUE(m_Context.GetDebugLineVertices().empty());
    // One sprite is left after three Clears: sprites stay until ClearSprites, so they need not be
    // submitted again for every frame.
    EXPECT_EQ(m_Context.GetSprites().size(), 1u);
    m_Context.ClearSprites();
    EXPECT_TRUE(m_Context.GetSprites().empty());
}

// The distance orders the boxes for drawing: it is taken to the box's nearest point in the world,
// where the records' cells start at the volume origin.
TEST_F(RenderContextFixture, AModelsCameraDistanceIsToTheNearestPointOfItsBoxInTheWorld)
{
    struct Case
    {
        glm::vec3 m_Center;
        glm::vec3 m_Half;
        glm::vec3 m_VolumeOrigin;
        float m_fDistance;
        const char* m_pWhat;
    };
    // With the camera at x = 2, the first box begins at x = 10, giving 8. The second begins at x =
    // 5 and y = 4, so it is 3 and 4 away and the distance is 5. The third spans -3 to 5 and
    // contains the camera. The fourth spans 9 to 11, which the origin of -8 moves to 1 to 3,
    // around the camera.
    const Case cases[] = {
        {{12.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 2.0f}, {0.0f, 0.0f, 0.0f}, 8.0f, "beside a face, not at the centre"},
        {{8.0f, 7.0f, 0.0f}, {3.0f, 3.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, 5.0f, "beside an edge"},
        {{1.0f, 1.0f, 1.0f}, {4.0f, 4.0f, 4.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, "around the camera"},
        {{10.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {-8.0f, 0.0f, 0.0f}, 0.0f, "moved by the volume origin"},
    };
    m_Context.Initialize();
    CameraBlock& camera = m_Context.GetCameraBlock();
    camera.m_CameraPosition = glm::vec4(2.0f, 0.0f, 0.0f, 1.0f);
    for (const Case& c : cases)
    {
        // SubmitVoxelModel stores the distance from the camera block as it stands at that moment,
        // so the origin must be set first. Changing it for a later case leaves the earlier
        // records' distances as they were.
        camera.m_VolumeOrigin = glm::vec4(c.m_VolumeOrigin, 1.0f);
        VoxelModelRecord model;
        for (int axis = 0; axis < 3; ++axis)
        {
            model.m_Position[axis] = c.m_Center[axis];
            model.m_HalfExtents[axis] = c.m_Half[axis];
        }
        m_Context.SubmitVoxelModel(model);
        EXPECT_FLOAT_EQ(m_Context.GetVoxelModels().back().m_fCameraDistance, c.m_fDistance) << c.m_pWhat;
    }
    m_Context.SortVoxelModelsNearestFirst();
    const std::vector<VoxelModelRecord>& models = m_Context.GetVoxelModels();
    ASSERT_EQ(models.size(), std::size(cases));
    // The sorted distances are 0, 0, 5 and 8; because of the two zeros, neighbours may be equal.
    for (size_t index = 1; index < models.size(); ++index)
        EXPECT_LE(models[index - 1].m_fCameraDistance, models[index].m_fCameraDistance) << index;
    EXPECT_EQ(models.back().m_fCameraDistance, 8.0f);
}

TEST_F(RenderContextFixture, WorkerThreadRequestsRunOnTheMainThread)
{
    RenderContext base(&m_Application);
    std::thread worker([&base] {
        base.DrawDebugLine({glm::vec3(0.0f), glm::vec3(1.0f), 0u});
        base.SubmitSprite(SpriteRecord());
    });
    // Joining first means both requests have been made before the lists are read; they are
    // waiting, not lost.
    worker.join();
    EXPECT_TRUE(base.GetDebugLineVertices().empty()) << "nothing is touched from the worker";
    EXPECT_TRUE(base.GetSprites().empty());
    // The waiting requests run after the lists are emptied, otherwise Clear would wipe the line it
    // had just added.
    base.Clear();
    EXPECT_EQ(base.GetDebugLineVertices().size(), 2u);
    EXPECT_EQ(base.GetSprites().size(), 1u);
}

TEST_F(RenderContextFixture, ColorVolumeResizesAndSwapsCopies)
{
    EXPECT_TRUE(m_Context.ResizeWorldVolume({4, 2, 3}));
    uint32_t* pCells = m_Context.GetColorCells();
    ASSERT_NE(pCells, nullptr);
    EXPECT_EQ(m_Context.GetColorVolume()->GetElementCount(), 24u);
    // Cells are stored x fastest, then y, then z: cell (1, 1, 2) of a 4 x 2 x 3 volume is 1 + 4 *
    // (1 + 2 * 2) = 21 of 24.
    pCells[1 + 4 * (1 + 2 * 2)] = 0xff0000ffu;
    EXPECT_FALSE(m_Context.ResizeWorldVolume({4, 2, 3})) << "same size keeps the contents";
    EXPECT_EQ(m_Context.GetColorCells()[1 + 4 * (1 + 2 * 2)], 0xff0000ffu);

    StructuredBuffer* pVolume = m_Context.GetColorVolume();
    uint32_t* pEventAddress = nullptr;
    pVolume->m_OnPointerChanged.Subscribe(Delegate<uint32_t*>([&](uint32_t* p) { pEventAddress = p; }, &pEventAddress));
    // Subscribers receive the address of the copy that is now current; a raw pointer taken before
    // the swap keeps pointing at the other copy.
    pVolume->SwapCopies();
    EXPECT_EQ(pVolume->GetCurrentCopy(), 1u);
    EXPECT_EQ(pEventAddress, pVolume->GetCopy(1));
    EXPECT_EQ(m_Context.GetColorCells(), pVolume->GetCopy(1)) << "the context follows the swap";
    // The write to cell 21 went to copy 0. A swap changes which copy is current and moves no
    // contents, so copy 1 still reads 0.
    EXPECT_EQ(m_Context.GetColorCells()[1 + 4 * (1 + 2 * 2)], 0u);

    // A new size gives 4 * 2 * 4 = 32 cells and zeroes both copies. The StructuredBuffer object
    // stays the same, so pVolume can still be used.
    EXPECT_TRUE(m_Context.ResizeWorldVolume({4, 2, 4}));
    for (uint32_t copy = 0; copy < 2; ++copy)
        for (uint32_t cell = 0; cell < 32; ++cell)
            ASSERT_EQ(static_cast<uint32_t*>(pVolume->GetCopy(copy))[cell], 0u);
}

TEST(IDManager, AllocatesTheLowestFreeSlot)
{
    IDManager ids(130);
    for (uint32_t expected = 0; expected < 130; ++expected)
        ASSERT_EQ(ids.Allocate(), expected);
    EXPECT_EQ(ids.Allocate(), 0xFFFFFFFFu) << "exhausted";
    ids.Free(97);
    ids.Free(3);
    ids.Free(64);
    // The slots were freed in the order 97, 3, 64 but come back ascending, whichever was freed
    // last.
    EXPECT_EQ(ids.Allocate(), 3u);
    EXPECT_EQ(ids.Allocate(), 64u);
    EXPECT_EQ(ids.Allocate(), 97u);
    ids.Free(500);
    EXPECT_EQ(ids.Allocate(), 0xFFFFFFFFu) << "freeing a slot past the end frees nothing";

    // Asking for no slots reports a maximum of 1, yet none can be allocated.
    IDManager none(0);
    EXPECT_EQ(none.GetMaxCount(), 1u);
    EXPECT_EQ(none.Allocate(), 0xFFFFFFFFu);
}

TEST(Buffer, ValuesAndInstancesAddUp)
{
    BufferDesc desc;
    Buffer buffer(desc);
    buffer.AddMatrix(glm::mat4(1.0f));
    buffer.AddMatrix(glm::mat4(2.0f));
    for (int index = 0; index < 5; ++index)
        buffer.AddVector(glm::vec4(static_cast<float>(index)));
    // Two matrices of 64 bytes and five vectors of 16 make 208. The value count is the number of
    // Add calls, not of floats, and values added singly form one instance.
    EXPECT_EQ(buffer.GetTotalSize(), 208u);
    EXPECT_EQ(buffer.GetInstanceSize(), 208u);
    EXPECT_EQ(buffer.GetValueCount(), 7u);
    buffer.Reset();
    buffer.AddValue(7.5f);
    EXPECT_EQ(buffer.GetTotalSize(), 4u);
    EXPECT_FLOAT_EQ(*reinterpret_cast<const float*>(buffer.GetData()), 7.5f) << "staging reused from the start";

    const VoxelModelRecord records[3];
    Buffer instances(desc);
    instances.SetData(records, sizeof(VoxelModelRecord), 3);
    // A record takes 32 bytes, so three of them make 96.
    EXPECT_EQ(instances.GetTotalSize(), 96u);
    EXPECT_EQ(instances.GetInstanceCount(), 3u);
}

TEST(DXBuffer, ConstantBlocksRoundUpTo256Bytes)
{
    const struct
    {
        uint32_t m_uiBytes;
        uint64_t m_uiBlock;
    } cases[] = {{16, 256}, {224, 256}, {256, 256}, {260, 512}};
    // A size that is already a multiple of 256 is kept, while 260 goes on to 512. The buffer is
    // never uploaded, so it can do without a render context.
    for (const auto& entry : cases)
    {
        BufferDesc desc;
        desc.m_Kind = BufferKind::Constant;
        DXBuffer buffer(nullptr, desc);
        for (uint32_t value = 0; value < entry.m_uiBytes / 4; ++value)
            buffer.AddValue(value);
        EXPECT_EQ(buffer.GetBlockSize(), entry.m_uiBlock) << entry.m_uiBytes;
    }
    // These lengths are in pixels. At 4 bytes a pixel, 512 pixels are 2048 bytes, which meets the
    // 256-byte row alignment that Direct3D 12 asks of texture copies.
    EXPECT_EQ(DXTextureManager::GetUploadRowPixels(300), 512u);
    EXPECT_EQ(DXTextureManager::GetUploadRowPixels(256), 256u);
}
