// Particle pass, vertex stage: one small box per particle, drawn as its three faces that look at
// the camera (18 of the 24 vertices; the last six collapse to nothing). Positions are world units.
#include "Common.hlsli"

struct Particle
{
    float m_X, m_Y, m_Z;
    uint m_uiColor;
};
StructuredBuffer<Particle> g_Particles : register(t0);

struct ParticleVertex
{
    float4 m_Position : SV_Position;
    float3 m_World : WORLD;
    float3 m_Normal : NORMAL;
    nointerpolation float4 m_Color : COLOR;
};

static const float kHalfSize = 0.5;
static const float2 kQuad[6] = {float2(-1, -1), float2(-1, 1), float2(1, 1), float2(-1, -1), float2(1, 1), float2(1, -1)};

ParticleVertex main(uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID)
{
    Particle particle = g_Particles[instanceId];
    float3 center = float3(particle.m_X, particle.m_Y, particle.m_Z);
    uint face = min(vertexId / 6u, 2u);
    float2 quad = vertexId < 18u ? kQuad[vertexId % 6u] : float2(0.0, 0.0);
    float3 toCamera = g_CameraPosition.xyz - center;
    float3 side = float3(toCamera.x >= 0.0 ? 1.0 : -1.0, toCamera.y >= 0.0 ? 1.0 : -1.0, toCamera.z >= 0.0 ? 1.0 : -1.0);
    float3 normal = face == 0u ? float3(side.x, 0, 0) : face == 1u ? float3(0, side.y, 0) : float3(0, 0, side.z);
    float3 offset = face == 0u ? float3(side.x, quad.x, quad.y) : face == 1u ? float3(quad.x, side.y, quad.y)
                                                                              : float3(quad.x, quad.y, side.z);
    if (vertexId >= 18u)
        offset = float3(0.0, 0.0, 0.0);
    ParticleVertex output;
    output.m_World = center + offset * kHalfSize;
    output.m_Position = mul(g_ViewProjection, float4(output.m_World, 1.0));
    output.m_Normal = normal;
    output.m_Color = UnpackColor(particle.m_uiColor);
    return output;
}
