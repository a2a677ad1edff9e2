// Particle pass, pixel stage: the particle's colour lit by its face, and its distance from the
// camera in the second target (which is cleared to 0, so 0 means no particle there).
#include "Common.hlsli"

struct ParticleVertex
{
    float4 m_Position : SV_Position;
    float3 m_World : WORLD;
    float3 m_Normal : NORMAL;
    nointerpolation float4 m_Color : COLOR;
};

struct ParticleOutput
{
    float4 m_Color : SV_Target0;
    float m_Distance : SV_Target1;
};

ParticleOutput main(ParticleVertex input)
{
    float light = saturate(dot(input.m_Normal, -normalize(g_LightDirection.xyz)));
    ParticleOutput output;
    output.m_Color = float4(input.m_Color.rgb * (0.5 + 0.5 * light), 1.0);
    output.m_Distance = max(length(input.m_World - g_CameraPosition.xyz), 1e-3);
    return output;
}
