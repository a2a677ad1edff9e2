// Voxel pass, pixel stage with shadows for the boxes of an image without particles that are drawn at
// their faces' depth (boxes that overlap no other): as the one without particles, but the depth
// test takes the depth of the face drawn, which the device tests before the shader runs, and so
// writes neither a depth of its own nor the nearest-hit store.
#include "VoxelCommon.hlsli"

float4 main(VoxelVertex input) : SV_Target0
{
    return ShadeVoxel(input, true, false).m_Color;
}
