// Post processing, shared by its pixel stages: every pixel of the back buffer gets the finished
// voxel image (scaled up from its render resolution, with a sky where no voxel was drawn), the
// debug lines and then the UI blended over it by their alpha, and the screen fade on top of all.
// Each stage leaves out the layers that hold nothing this frame: the software device pays for every
// texture read of every pixel, even one that a branch skips.
#ifndef KESTAMOR_POST_PROCESSING_HLSLI
#define KESTAMOR_POST_PROCESSING_HLSLI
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

float4 Compose(ScreenVertex input, bool bScreenSizedImage, bool bOverlays)
{
    // The triangle's interpolated coordinates are the pixel's place on the screen; dividing the
    // position by the size in every pixel is a measurable share of this pass on the software device.
    float2 uv = input.m_Uv;
    // The post-processing pass writes the same sky without a draw when there is nothing to compose.
    float3 color = SkyColor(uv.y);
    // An image of the screen's size is read texel for texel: filtering it at the pixel centres
    // gives the same colours at a good deal more cost on the software device.
    float4 voxel;
    if (bScreenSizedImage)
        voxel = g_VoxelImage.Load(int3(input.m_Position.xy, 0));
    else
        voxel = g_VoxelImage.Sample(g_LinearSampler, uv);
    // A voxel image the voxel pass drew holds this sky, opaque, wherever no box is, so it shows
    // through as it is; only an image cleared without boxes holds zero, and then the sky computed
    // here shows instead.
    color = color * (1.0 - voxel.a) + voxel.rgb;
    if (bOverlays)
    {
        // The debug lines and the UI are drawn at the screen's size: one texel a pixel.
        int3 texel = int3(input.m_Position.xy, 0);
        float4 debug = g_DebugLines.Load(texel);
        color = lerp(color, debug.rgb, saturate(debug.a));
        // The sprites are blended by their alpha into a target cleared to zero, so its colour is
        // already weighted by their coverage: it goes over the rest as it is, and the alpha (the top
        // sprite's) only says how much of the rest still shows.
        float4 ui = g_Interface.Load(texel);
        color = color * (1.0 - saturate(ui.a)) + ui.rgb;
    }
    return float4(color * saturate(g_Fade), 1.0);
}
#endif
