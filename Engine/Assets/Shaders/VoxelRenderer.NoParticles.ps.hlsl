// Voxel pass, pixel stage with shadows for images without particles, for the boxes that take their
// hit's depth: as the shadowed one, without reading the particle target or keeping the nearest-hit
// store (the boxes behind them are drawn at their faces' depth, which hides what they hide before
// it is shaded).
#include "VoxelCommon.hlsli"

VoxelOutput main(VoxelVertex input)
{
    return ShadeVoxel(input, true, false, false);
}
