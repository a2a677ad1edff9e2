// Fuzz target of the .vox reader. Built into the deterministic driver beside it; with a compiler that
// has libFuzzer it links on its own (-fsanitize=fuzzer) for open-ended runs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "resources/VoxModel.h"

namespace
{
// What every consumer of a frame relies on: parallel lists of visible voxels whose packed positions
// lie inside the frame's size, within the format's 256 cells a side.
bool IsFrameSound(const VoxModelFrame& frame)
{
    if (frame.m_vColors.size() != frame.m_uiVisibleCount || frame.m_vPackedPositions.size() != frame.m_uiVisibleCount)
        return false;
    if (frame.m_vRawVoxels.size() != frame.m_uiRawVoxelCount || frame.m_uiVisibleCount > frame.m_uiRawVoxelCount)
        return false;
    if (frame.m_iGPUModelHandle != -1 || frame.m_pFrameSound)
        return false;
    for (int axis = 0; axis < 3; ++axis)
        if (frame.m_vSize[axis] < 0.0f || frame.m_vMinimum[axis] < 0.0f ||
            frame.m_vMinimum[axis] + frame.m_vSize[axis] > static_cast<float>(VoxModel::MAX_AXIS))
            return false;
    if (frame.m_uiVisibleCount == 0)
        return frame.m_vSize.x == 0.0f && frame.m_vSize.y == 0.0f && frame.m_vSize.z == 0.0f;
    for (size_t index = 0; index < frame.m_uiVisibleCount; ++index)
    {
        const uint32_t packed = frame.m_vPackedPositions[index];
        if ((frame.m_vColors[index] >> 24) == 0 || (packed >> 24) != 0 ||
            static_cast<float>(packed & 0xff) >= frame.m_vSize.x ||
            static_cast<float>((packed >> 8) & 0xff) >= frame.m_vSize.y ||
            static_cast<float>((packed >> 16) & 0xff) >= frame.m_vSize.z)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    VoxModel model("Fuzz.vox");
    if (!model.Parse(pData, size))
    {
        if (!model.GetFrames().empty() || model.GetVersion() != 0)
            std::abort();
        return 0;
    }
    if (model.GetFrames().empty() || model.GetVersion() != VoxModel::VERSION)
        std::abort();
    for (const VoxModelFrame& frame : model.GetFrames())
        if (frame.m_pOwner != &model || !IsFrameSound(frame))
            std::abort();
    return 0;
}
