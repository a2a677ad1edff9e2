// Debug pass, vertex stage: one end of a debug line (two vertices an instance) in world space.
#include "Common.hlsli"

struct LineVertex
{
    float4 m_Position;
    float4 m_Color;
};
StructuredBuffer<LineVertex> g_Lines : register(t0);

struct DebugVertex
{
    float4 m_Position : SV_Position;
    float4 m_Color : COLOR;
};

DebugVertex main(uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID)
{
    LineVertex lineVertex = g_Lines[instanceId * 2u + vertexId];
    DebugVertex output;
    output.m_Position = mul(g_ViewProjection, float4(lineVertex.m_Position.xyz, 1.0));
    output.m_Color = lineVertex.m_Color;
    return output;
}
