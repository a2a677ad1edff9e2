/*
 * Builds a fixed voxel scene in code, renders it offscreen and compares the pixels with a stored
 * image. A test creates a context, fills it with Build or BuildScenery, lets RenderFrames present
 * and read back, then passes the image to MatchReference. Cells and box records are written
 * separately and have to cover the same places. BuildScenery also sets the camera, so a test with
 * its own view calls PlaceCamera afterwards.
 */
#include "TestScene.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// The references are decoded here, apart from the engine's texture loading.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/platform/rendering/dx12/DXCommandEngine.h"
#include "core/platform/rendering/dx12/managers/DXTextureManager.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"
#include "standins/d3d12/Readback.h"

namespace scene
{
namespace
{
// Cells along x, y and z. FillBox computes its indices from this, so the context's volume must
// have been resized to the same value first.
constexpr glm::uvec3 kVolume{48, 24, 48};

// Red lands in the lowest byte: Pack(255, 80, 200) gives 0xFFC850FF. Channels are not masked, so a
// value above 255 would spill into the next one.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }

// The upper corner is exclusive, and the caller keeps the box inside the volume. Cells lie x
// first, then y, then z: cell (1, 2, 3) is at 1 + 48 * (2 + 24 * 3) = 3553.
void FillBox(DX12RenderContext& context, glm::ivec3 lower, glm::ivec3 upper, uint32_t color)
{
    uint32_t* pCells = context.GetColorCells();
    for (int z = lower.z; z < upper.z; ++z)
        for (int y = lower.y; y < upper.y; ++y)
            for (int x = lower.x; x < upper.x; ++x)
                pCells[x + kVolume.x * (y + kVolume.y * z)] = color;
}

// Turns two corners into the centre and half extents a record holds: (8, 2, 10) to (16, 8, 18)
// becomes centre (12, 5, 14) and half extents (4, 3, 4).
void SubmitBox(DX12RenderContext& context, glm::vec3 lower, glm::vec3 upper, uint32_t handle)
{
    VoxelModelRecord record;
    const glm::vec3 center = (lower + upper) * 0.5f;
    const glm::vec3 half = (upper - lower) * 0.5f;
    std::memcpy(record.m_Position, glm::value_ptr(center), sizeof(record.m_Position));
    std::memcpy(record.m_HalfExtents, glm::value_ptr(half), sizeof(record.m_HalfExtents));
    record.m_uiModelHandle = handle;
    context.SubmitVoxelModel(record);
}
} // namespace

std::unique_ptr<DX12RenderContext> CreateContext(Application& application, bool bShadows)
{
    // The settings are written before the context is constructed and initialized, so that its
    // setup already finds them.
    Settings& settings = application.GetSettings();
    settings.m_InitialWindowSize = {kWidth, kHeight};
    settings.SetShadowsEnabled(bShadows);
    settings.SetVSyncEnabled(false);
    auto pContext = std::make_unique<DX12RenderContext>(&application);
    pContext->Initialize();
    return pContext;
}

void PlaceCamera(DX12RenderContext& context, const glm::vec3& eye, const glm::vec3& target)
{
    CameraBlock& camera = context.GetCameraBlock();
    const float fov = glm::radians(60.0f);
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    // The view direction must not be parallel to the up vector, or the cross product behind the
    // view's axes becomes zero.
    camera.m_View = glm::lookAtLH(eye, target, glm::vec3(0.0f, 1.0f, 0.0f));
    camera.m_Projection = glm::perspectiveLH_NO(fov, aspect, 0.1f, 500.0f);
    // The view is applied first, then the projection. Whoever replaces either matrix later has to
    // recompute this product as well.
    camera.m_ViewProjection = camera.m_Projection * camera.m_View;
    camera.m_CameraWorld = glm::inverse(camera.m_View);
    // 1 / tan(30 degrees) is about 1.732, the same factor the projection applies to y.
    camera.m_fProjectionYScale = 1.0f / std::tan(fov * 0.5f);
    camera.m_fAspectRatio = aspect;
    camera.m_CameraPosition = glm::vec4(eye, 1.0f);
    camera.m_VolumeOrigin = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
}

void Build(DX12RenderContext& context)
{
    BuildScenery(context);
    DXStructuredBuffer* pParticles = context.GetParticleBuffer();
    pParticles->Resize(16, 16);
    // Three floats and a colour fill 16 bytes without padding. The records are written straight
    // into the buffer's memory, so this layout is part of the data format.
    struct Particle
    {
        float m_X, m_Y, m_Z;
        uint32_t m_uiColor;
    };
    auto* pRecords = static_cast<Particle*>(pParticles->GetCopy(0));
    const uint32_t colors[5] = {Pack(255, 80, 200), Pack(255, 255, 255), Pack(80, 255, 255), Pack(255, 140, 0),
                                Pack(170, 90, 255)};
    // Puts the particles in a row at x = 14, 16, 18, 20 and 22, with y alternating between 9 and
    // 10.
    for (uint32_t index = 0; index < 5; ++index)
        pRecords[index] = {14.0f + 2.0f * static_cast<float>(index), 9.0f + static_cast<float>(index % 2), 32.0f,
                           colors[index]};
    context.SetParticleCount(5);
}

void BuildScenery(DX12RenderContext& context)
{
    context.ResizeWorldVolume(kVolume);
    // A chequered floor, two boxes and a tall pillar whose shadow falls across the floor.
    for (int z = 0; z < 48; ++z)
        for (int x = 0; x < 48; ++x)
            FillBox(context, {x, 0, z}, {x + 1, 2, z + 1}, ((x / 4 + z / 4) % 2) ? Pack(120, 160, 90) : Pack(100, 140, 80));
    // The boxes start at y = 2, on top of the two-cell floor.
    FillBox(context, {8, 2, 10}, {16, 8, 18}, Pack(200, 60, 50, 1));
    FillBox(context, {26, 2, 24}, {34, 6, 30}, Pack(60, 90, 210, 1));
    FillBox(context, {30, 2, 8}, {34, 16, 12}, Pack(230, 200, 70, 1));
    // The cells were written through a plain pointer, which the context cannot notice by itself.
    context.SetColorVolumeChanged(true);

    PlaceCamera(context, glm::vec3(6.0f, 30.0f, 60.0f), glm::vec3(24.0f, 2.0f, 18.0f));

    // These three records repeat the extents filled above; change both together. The fourth spans
    // the floor and reaches up to y = 5, so it overlaps the lower part of the others.
    SubmitBox(context, {8, 2, 10}, {16, 8, 18}, 0xFFFFFFFFu);
    SubmitBox(context, {26, 2, 24}, {34, 6, 30}, 0xFFFFFFFFu);
    SubmitBox(context, {30, 2, 8}, {34, 16, 12}, 0xFFFFFFFFu);
    SubmitBox(context, {0, 0, 0}, {48, 5, 48}, 0u);

    // A 4 x 4 texture in the texture heap, shown as a screen sprite in the top-left corner.
    uint8_t pixels[4 * 4 * 4];
    for (uint32_t index = 0; index < 16; ++index)
    {
        const bool bLight = ((index % 4) + (index / 4)) % 2 == 0;
        pixels[index * 4 + 0] = bLight ? 250 : 40;
        pixels[index * 4 + 1] = bLight ? 250 : 40;
        pixels[index * 4 + 2] = bLight ? 250 : 120;
        pixels[index * 4 + 3] = 220;
    }
    auto* pTextures = static_cast<DXTextureManager*>(context.GetTextureManager());
    SpriteRecord sprite;
    // The scale acts first, so the offset stays (8, -8). In the other order it would grow to (48,
    // -48).
    const glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(8.0f, -8.0f, 0.0f)) *
                            glm::scale(glm::mat4(1.0f), glm::vec3(6.0f, 6.0f, 1.0f));
    std::memcpy(sprite.m_ModelMatrix, glm::value_ptr(model), sizeof(sprite.m_ModelMatrix));
    // The sprite refers to its texture by slot, so the texture has to exist before the record is
    // submitted.
    sprite.m_uiTextureSlot = pTextures->CreateTexture(context.GetEngine("Texture"), "Sprite", pixels, 4, 4);
    sprite.m_TextureSize[0] = 4.0f;
    sprite.m_TextureSize[1] = 4.0f;
    sprite.m_uiAlignment = 1;
    sprite.m_uiScreenAlignment = 1;
    sprite.m_uiUseScreenSpace = 1;
    context.SubmitSprite(sprite);

    // The red box's centre with half a cell added to its half extents, which keeps the lines clear
    // of its faces.
    context.DrawDebugBox({glm::vec3(12.0f, 5.0f, 14.0f), glm::vec3(4.5f, 3.5f, 4.5f), Pack(255, 255, 0)});
    context.SetFade(1.0f);
}

Image RenderFrames(DX12RenderContext& context)
{
    uint32_t last = 0;
    // The first frame starts the voxel image; a later one hands it to the screen.
    for (int frame = 0; frame < 3; ++frame)
    {
        // Read before Present, which moves on to another back buffer.
        last = context.GetBackBufferIndex();
        context.Present();
        context.WaitForGPU();
    }
    Image image;
    dx::Resource* pBuffer = context.GetBackBuffer(last);
    // The size comes from the buffer, not from kWidth and kHeight, so a resized window is read
    // back whole.
    image.m_uiWidth = static_cast<uint32_t>(pBuffer->GetDesc().m_uiWidth);
    image.m_uiHeight = pBuffer->GetDesc().m_uiHeight;
    dx::ReadbackTexture(context.GetDevice(), context.GetEngine("Direct")->GetQueue(), pBuffer, image.m_vPixels);
    return image;
}

double DifferingShare(const Image& a, const Image& b, int iTolerance)
{
    // Images of different size, or empty ones, count as wholly different. This also keeps the
    // division below from having a zero divisor.
    if (a.m_uiWidth != b.m_uiWidth || a.m_uiHeight != b.m_uiHeight || a.m_vPixels.size() != b.m_vPixels.size() ||
        a.m_vPixels.empty())
        return 1.0;
    size_t differing = 0;
    // Alpha is ignored. With a tolerance of 12, values 100 and 112 still match, while 100 and 113
    // do not.
    for (size_t pixel = 0; pixel < a.m_vPixels.size(); pixel += 4)
        for (size_t channel = 0; channel < 3; ++channel)
            if (std::abs(int(a.m_vPixels[pixel + channel]) - int(b.m_vPixels[pixel + channel])) > iTolerance)
            {
                ++differing;
                // One channel is enough; going on would count the same pixel again.
                break;
            }
    return static_cast<double>(differing) / static_cast<double>(a.m_vPixels.size() / 4);
}

std::string MatchReference(const Image& image, const std::string& sName)
{
    const std::string reference = std::string(KM_SOURCE_DIR) + "/tests/core/platform/rendering/passes/references/" + sName;
    const char* pUpdate = std::getenv("KM_UPDATE_REFERENCES");
    // Only the exact value 1 rewrites the reference, and nothing is compared then.
    if (pUpdate && std::string(pUpdate) == "1")
        return dx::WritePng(reference, image.m_uiWidth, image.m_uiHeight, image.m_vPixels) ? "" : "cannot write " + reference;

    int width = 0;
    int height = 0;
    int channels = 0;
    // Asks for four channels whatever the file holds, so the byte count can match the image read
    // back.
    stbi_uc* pPixels = stbi_load(reference.c_str(), &width, &height, &channels, 4);
    if (!pPixels)
        return "no reference image " + reference;
    Image expected;
    expected.m_uiWidth = static_cast<uint32_t>(width);
    expected.m_uiHeight = static_cast<uint32_t>(height);
    expected.m_vPixels.assign(pPixels, pPixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pPixels);
    // Small differences in rounding between drivers are allowed; a misplaced object is not.
    const double share = DifferingShare(image, expected, 12);
    // At 480 x 270 this allows 648 of the 129600 pixels to differ.
    if (share <= 0.005)
        return "";
    // Named after the reference, so a later failure with the same name overwrites it.
    const std::filesystem::path actual = std::filesystem::temp_directory_path() / ("actual-" + sName);
    dx::WritePng(actual.string(), image.m_uiWidth, image.m_uiHeight, image.m_vPixels);
    return sName + ": " + std::to_string(share * 100.0) + "% of the pixels differ; the image is in " + actual.string();
}
} // namespace scene
