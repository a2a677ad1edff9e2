// Voxel pass, vertex stage: the box of one voxel-model record as a 14-vertex triangle strip, in
// world space, with the world position for the pixel stage's ray. The pipeline keeps the strip's
// back faces; a box the camera is outside of is mirrored through its centre, so that its faces
// towards the camera are the ones kept. Their depth is no further than the voxel the pixel stage
// finds behind them, which lets the depth test reject hidden pixels before they are shaded. A box
// around the camera (or any box under an orthographic camera) keeps its far faces at depth 0.
#include "VoxelCommon.hlsli"

// Farther from a box than this, the near plane cannot cut into its faces towards the camera. The
// render context draws a box at depth 0 at the depth of its hit (OrderByDepthSource), and takes a
// wider margin than this one for it.
static const float kNearMargin = 1.0;

VoxelVertex main(uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID)
{
    // Corner bits of the strip that covers all six faces of a cube.
    uint bit = 1u << vertexId;
    float3 corner = float3((0x287au & bit) != 0u, (0x02afu & bit) != 0u, (0x31e3u & bit) != 0u);
    ModelRecord model = g_Models[instanceId];
    float3 center = ModelCenter(model) + g_VolumeOrigin.xyz;
    float3 half = ModelHalf(model);
    bool bFacing = !IsOrthographic() && any(abs(g_CameraPosition.xyz - center) > half + kNearMargin);
    if (bFacing)
        corner = 1.0 - corner;
    VoxelVertex output;
    output.m_World = center + (corner * 2.0 - 1.0) * half;
    output.m_Position = mul(g_ViewProjection, float4(output.m_World, 1.0));
    // The same 0..1 depth the pixel stage writes, whichever clip depth range the projection uses.
    output.m_Position.z = bFacing ? output.m_Position.z * 0.5 + output.m_Position.w * 0.5 : 0.0;
    output.m_Lower = max(ModelCenter(model) - half, 0.0);
    output.m_Upper = min(ModelCenter(model) + half, float3(g_VolumeSize.xyz));
    return output;
}
