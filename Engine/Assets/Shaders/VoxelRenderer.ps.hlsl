// Voxel pass, pixel stage with shadows: marches the colour volume inside the record's box, lights
// the hit with the camera data's light direction, casts a shadow ray towards the light through the
// whole volume unless a nearer hit was already written at its pixel, writes the hit's depth and
// composites the nearer particle.
#define VOXEL_NEAREST_HITS
#include "VoxelCommon.hlsli"

VoxelOutput main(VoxelVertex input)
{
    return ShadeVoxel(input, true, true, false);
}
