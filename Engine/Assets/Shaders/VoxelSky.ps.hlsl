// Voxel pass, pixel stage of the background: the sky, opaque, wherever no box was drawn.
#include "Common.hlsli"

// As ScreenQuad.vs hands it down.
struct ScreenVertex
{
    float4 m_Position : SV_Position;
    float2 m_Uv : TEXCOORD0;
};

float4 main(ScreenVertex input) : SV_Target0
{
    return float4(SkyColor(input.m_Uv.y), 1.0);
}
