// Voxel pass, pixel stage without shadows for images without particles, for the boxes that take their
// hit's depth: as the shadowless one, without reading the particle target.
#include "VoxelCommon.hlsli"

VoxelOutput main(VoxelVertex input)
{
    return ShadeVoxel(input, false, false, false);
}
