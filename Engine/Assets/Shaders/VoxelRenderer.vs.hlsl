// Voxel pass, vertex stage: the box of one voxel-model record as a 14-vertex triangle strip, in
// world space, with the world position for the pixel stage's ray.
#include "VoxelCommon.hlsli"

VoxelVertex main(uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID)
{
    // Corner bits of the strip that covers all six faces of a cube.
    uint bit = 1u << vertexId;
    float3 corner = float3((0x287au & bit) != 0u, (0x02afu & bit) != 0u, (0x31e3u & bit) != 0u);
    ModelRecord model = g_Models[instanceId];
    float3 cell = ModelCenter(model) + (corner * 2.0 - 1.0) * ModelHalf(model);
    VoxelVertex output;
    output.m_World = cell + g_VolumeOrigin.xyz;
    output.m_Position = mul(g_ViewProjection, float4(output.m_World, 1.0));
    output.m_uiInstance = instanceId;
    return output;
}
