// Voxel pass, pixel stage without shadows: as the shadowed one, but every lit face keeps the full
// light (no shadow rays), for machines where the shadow march costs too much.
#include "VoxelCommon.hlsli"

// The depth is conservative (see VoxelShading), so the depth test may run before the pixel stage.
struct VoxelOutput
{
    float4 m_Color : SV_Target0;
    float m_Depth : SV_DepthGreaterEqual;
};

VoxelOutput main(VoxelVertex input)
{
    VoxelShading shading = ShadeVoxel(input, false);
    VoxelOutput output;
    output.m_Color = shading.m_Color;
    output.m_Depth = shading.m_Depth;
    return output;
}
