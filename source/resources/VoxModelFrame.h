#pragma once
// One model of a .vox file: the voxels as read and the compact lists of its visible voxels that the
// renderers, the animator and the voxel baker walk without testing palettes.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

class VoxModel;
class FMODSoundReference;

// An XYZI entry as stored in the file: file axes x, y (depth), z (height) and the colour index.
struct VoxRawVoxel
{
    uint8_t m_uiX = 0;
    uint8_t m_uiY = 0;
    uint8_t m_uiZ = 0;
    uint8_t m_uiColorIndex = 0;
};

struct VoxModelFrame
{
    // Engine axes (x, height, depth). After building, the tight extent of the visible voxels;
    // (0, 0, 0) for a frame without any.
    glm::vec3 m_vSize{0.0f};
    // Smallest (x, height, depth) of the visible voxels.
    glm::vec3 m_vMinimum{0.0f};
    uint32_t m_uiRawVoxelCount = 0;
    uint32_t m_uiVisibleCount = 0;
    VoxModel* m_pOwner = nullptr;
    std::vector<VoxRawVoxel> m_vRawVoxels;
    // One reference held, given back when the model unloads.
    FMODSoundReference* m_pFrameSound = nullptr;
    // Parallel lists, one entry per visible voxel in file order: the palette word, and the position
    // inside the bounds packed as byte 0 x (mirrored), byte 1 height, byte 2 depth (mirrored).
    std::vector<uint32_t> m_vColors;
    std::vector<uint32_t> m_vPackedPositions;
    int32_t m_iGPUModelHandle = -1;
};
