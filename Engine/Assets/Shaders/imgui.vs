// ImGui, vertex stage: a 20-byte ImGui vertex through the display projection in b0.
cbuffer ProjectionBuffer : register(b0)
{
    float4x4 g_Projection;
};

struct ImVertexIn
{
    float2 m_Position : POSITION;
    float4 m_Color : COLOR0;
    float2 m_Uv : TEXCOORD0;
};

struct ImVertexOut
{
    float4 m_Position : SV_POSITION;
    float4 m_Color : COLOR0;
    float2 m_Uv : TEXCOORD0;
};

ImVertexOut main(ImVertexIn input)
{
    ImVertexOut output;
    output.m_Position = mul(g_Projection, float4(input.m_Position, 0.0, 1.0));
    output.m_Color = input.m_Color;
    output.m_Uv = input.m_Uv;
    return output;
}
