// Voxel pass, pixel stage without shadows for images without particles: as the shadowless one,
// without reading the particle target.
#include "VoxelCommon.hlsli"

VoxelOutput main(VoxelVertex input)
{
    return ShadeVoxel(input, false, false);
}
