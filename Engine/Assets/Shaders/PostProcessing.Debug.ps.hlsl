// Post processing, pixel stage: every pixel of the back buffer gets the finished voxel image
// (scaled up from its render resolution, with a sky where no voxel was drawn), the debug lines and
// then the UI blended over it by their alpha, and the screen fade on top of all.
#include "Common.hlsli"

Texture2D<float4> g_VoxelImage : register(t0);
Texture2D<float4> g_Interface : register(t1);
Texture2D<float4> g_DebugLines : register(t2);
SamplerState g_LinearSampler : register(s0);

struct ScreenVertex
{
    float4 m_Position : SV_Position;
    float2 m_Uv : TEXCOORD0;
};

float4 main(ScreenVertex input) : SV_Target0
{
    float2 uv = input.m_Position.xy / g_RenderInfo.xy;
    float4 voxel = g_VoxelImage.Sample(g_LinearSampler, uv);
    float3 sky = lerp(float3(0.62, 0.75, 0.90), float3(0.30, 0.45, 0.70), uv.y);
    float3 color = lerp(sky, voxel.rgb / max(voxel.a, 1e-4), saturate(voxel.a));
    float4 debug = g_DebugLines.Sample(g_LinearSampler, uv);
    color = lerp(color, debug.rgb, saturate(debug.a));
    float4 ui = g_Interface.Sample(g_LinearSampler, uv);
    color = lerp(color, ui.rgb, saturate(ui.a));
    return float4(color * saturate(g_Fade), 1.0);
}
