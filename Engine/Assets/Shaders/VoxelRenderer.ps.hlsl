// Voxel pass, pixel stage with shadows: marches the colour volume inside the record's box, lights
// the hit with the camera data's light direction, writes the hit's depth, composites the nearer
// particle and leaves the shadow pass its ray towards the light in a second target.
#include "VoxelCommon.hlsli"

// The depth is conservative (see VoxelShading), so the depth test may run before the pixel stage.
struct VoxelOutput
{
    float4 m_Color : SV_Target0;
    float2 m_ShadowRay : SV_Target1;
    float m_Depth : SV_DepthGreaterEqual;
};

VoxelOutput main(VoxelVertex input)
{
    VoxelShading shading = ShadeVoxel(input, true);
    VoxelOutput output;
    output.m_Color = shading.m_Color;
    output.m_ShadowRay = shading.m_ShadowRay;
    output.m_Depth = shading.m_Depth;
    return output;
}
