// Shared by every pass: the "Camera Data" constants and small helpers for colours and cells.
#ifndef KESTAMOR_COMMON_HLSLI
#define KESTAMOR_COMMON_HLSLI

cbuffer CameraData : register(b0)
{
    float4x4 g_ViewProjection;
    float4x4 g_CameraWorld;
    float4 g_CameraPosition;
    float4 g_VolumeOrigin;
    // Render width, render height, projection y scale (0 when orthographic), aspect ratio.
    float4 g_RenderInfo;
    // The direction the light travels, of unit length.
    float4 g_LightDirection;
    uint4 g_VolumeSize;
    float g_ResolutionScale;
    float g_Fade;
    uint g_ParticleCount;
    uint g_ModelCount;
    // The box of cells that holds every solid cell of the volume: lower corner, then upper.
    float4 g_OccupiedLower;
    float4 g_OccupiedUpper;
};

// A colour word: red in the low byte, alpha in the top byte.
float4 UnpackColor(uint word)
{
    return float4(word & 0xff, (word >> 8) & 0xff, (word >> 16) & 0xff, word >> 24) / 255.0;
}

// A particle's colour as a float holding its three 8-bit channels (red in the low byte): 24 bits, which
// a float holds exactly.
float PackParticleColor(float3 color)
{
    uint3 channels = uint3(round(saturate(color) * 255.0));
    return float(channels.r | (channels.g << 8) | (channels.b << 16));
}

float3 UnpackParticleColor(float packed)
{
    return UnpackColor(uint(packed)).rgb;
}

// The sky behind the voxels at a height on the screen, from 0 at the top to 1 at the bottom.
float3 SkyColor(float fHeight)
{
    return lerp(float3(0.62, 0.75, 0.90), float3(0.30, 0.45, 0.70), fHeight);
}

bool IsOrthographic()
{
    return g_RenderInfo.z == 0.0;
}

// The direction from the camera through a world point.
float3 ViewRay(float3 worldPosition)
{
    if (IsOrthographic())
        return normalize(float3(g_CameraWorld._13, g_CameraWorld._23, g_CameraWorld._33));
    return normalize(worldPosition - g_CameraPosition.xyz);
}

// Depth in 0..1 of a world point, whichever clip depth range the projection uses.
float DepthOf(float3 worldPosition)
{
    float4 clip = mul(g_ViewProjection, float4(worldPosition, 1.0));
    return saturate(clip.z / clip.w * 0.5 + 0.5);
}

#endif
