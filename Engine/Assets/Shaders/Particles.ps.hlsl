// Particle pass, pixel stage: the particle's distance from the camera and its colour lit by its face,
// in one target (cleared to 0, so a distance of 0 means no particle there), so that the voxel pass
// reads both with one load.
#include "Common.hlsli"

struct ParticleVertex
{
    float4 m_Position : SV_Position;
    float3 m_World : WORLD;
    float3 m_Normal : NORMAL;
    nointerpolation float4 m_Color : COLOR;
};

float2 main(ParticleVertex input) : SV_Target0
{
    float light = saturate(dot(input.m_Normal, -g_LightDirection.xyz));
    float3 color = input.m_Color.rgb * (0.5 + 0.5 * light);
    return float2(max(length(input.m_World - g_CameraPosition.xyz), 1e-3), PackParticleColor(color));
}
