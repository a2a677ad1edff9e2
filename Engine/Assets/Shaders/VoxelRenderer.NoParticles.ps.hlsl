// Voxel pass, pixel stage with shadows for images without particles: as the shadowed one, without
// reading the particle target.
#include "VoxelCommon.hlsli"

VoxelOutput main(VoxelVertex input)
{
    return ShadeVoxel(input, true, false);
}
