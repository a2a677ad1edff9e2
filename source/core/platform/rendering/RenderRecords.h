#pragma once
// The fixed-size records a frame is described with. Their byte layouts are those of the GPU
// buffers they are uploaded into, so every member is a scalar: no vector type whose padding could
// differ between compilers and shader languages.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

// One drawn voxel model, and the world floor; the element of the "AABB Data" buffer.
struct VoxelModelRecord
{
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    float m_HalfExtents[3] = {0.0f, 0.0f, 0.0f};
    uint32_t m_uiModelHandle = 0xFFFFFFFFu;
    float m_fCameraDistance = 0.0f;
};
static_assert(sizeof(VoxelModelRecord) == 32);
static_assert(offsetof(VoxelModelRecord, m_HalfExtents) == 12);
static_assert(offsetof(VoxelModelRecord, m_uiModelHandle) == 24);
static_assert(offsetof(VoxelModelRecord, m_fCameraDistance) == 28);

// One sprite; the element of the "Sprite Data" buffer.
struct SpriteRecord
{
    float m_ModelMatrix[16] = {};
    uint32_t m_uiTextureSlot = 0;
    float m_Color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    uint8_t m_Reserved0[8] = {};
    float m_TextureSize[2] = {0.0f, 0.0f};
    uint32_t m_uiAlignment = 0;
    uint32_t m_uiScreenAlignment = 0;
    uint32_t m_uiUseScreenSpace = 0;
    int32_t m_iRenderLayer = 0;
    float m_Tiling[2] = {1.0f, 1.0f};
    float m_CullingStart[2] = {0.0f, 0.0f};
    float m_CullingEnd[2] = {1.0f, 1.0f};
    uint8_t m_Reserved1[4] = {};
};
static_assert(sizeof(SpriteRecord) == 144);
static_assert(offsetof(SpriteRecord, m_uiTextureSlot) == 64);
static_assert(offsetof(SpriteRecord, m_Color) == 68);
static_assert(offsetof(SpriteRecord, m_TextureSize) == 92);
static_assert(offsetof(SpriteRecord, m_uiAlignment) == 100);
static_assert(offsetof(SpriteRecord, m_uiScreenAlignment) == 104);
static_assert(offsetof(SpriteRecord, m_uiUseScreenSpace) == 108);
static_assert(offsetof(SpriteRecord, m_iRenderLayer) == 112);
static_assert(offsetof(SpriteRecord, m_Tiling) == 116);
static_assert(offsetof(SpriteRecord, m_CullingStart) == 124);
static_assert(offsetof(SpriteRecord, m_CullingEnd) == 132);

// One end of a debug line; the element of the "Debug Lines" buffer.
struct DebugLineVertex
{
    float m_Position[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float m_Color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(DebugLineVertex) == 32);
static_assert(offsetof(DebugLineVertex, m_Color) == 16);

// Kept in memory only: no back end reads it.
struct VolumeUpdateRecord
{
    uint64_t m_uiStartOffset = 0;
    uint32_t m_uiLength = 0;
    std::vector<uint32_t> m_vElementSizes;
    int32_t m_iFlag = 0;
};

// Colours are 32-bit words with red in the low byte.
struct DebugBox
{
    glm::vec3 m_Center{0.0f};
    glm::vec3 m_HalfExtents{0.0f};
    uint32_t m_uiColor = 0xFFFFFFFFu;
};
struct DebugSphere
{
    glm::vec3 m_Center{0.0f};
    float m_fRadius = 0.0f;
    uint32_t m_uiColor = 0xFFFFFFFFu;
};
struct DebugLine
{
    glm::vec3 m_Start{0.0f};
    glm::vec3 m_End{0.0f};
    uint32_t m_uiColor = 0xFFFFFFFFu;
};

// Copied as a whole from the main camera every frame.
struct CameraBlock
{
    glm::mat4 m_ViewProjection{1.0f};
    glm::mat4 m_CameraWorld{1.0f};
    glm::mat4 m_View{1.0f};
    glm::mat4 m_Projection{1.0f};
    float m_fProjectionYScale = 1.0f;
    float m_fAspectRatio = 1.0f;
    bool m_bOrthographic = false;
    bool m_bChanged = false;
    glm::vec4 m_CameraPosition{0.0f, 0.0f, 0.0f, 1.0f};
    glm::vec4 m_VolumeOrigin{0.0f, 0.0f, 0.0f, 1.0f};
};
