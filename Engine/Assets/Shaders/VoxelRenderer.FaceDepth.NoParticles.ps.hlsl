// Voxel pass, pixel stage with shadows for the boxes of an image without particles that are drawn at
// their faces' depth (all but those the camera is near outside of): as the one without particles,
// but the depth test takes the depth of the face drawn, which the device tests before the shader
// runs, and so it writes no depth of its own.
#include "VoxelCommon.hlsli"

float4 main(VoxelVertex input) : SV_Target0
{
    return ShadeVoxel(input, true, false, true).m_Color;
}
