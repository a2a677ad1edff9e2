// Voxel pass, pixel stage without shadows: as the shadowed one, but every lit face gets the full
// light (no shadow rays), for machines where the shadow march costs too much.
#include "VoxelCommon.hlsli"

VoxelOutput main(VoxelVertex input)
{
    return ShadeVoxel(input, false, true, false);
}
