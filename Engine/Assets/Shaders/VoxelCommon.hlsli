// The voxel pass's bindings and its shading of the voxel a pixel's ray hits, shared by the pixel
// shaders with and without shadows.
#ifndef KESTAMOR_VOXEL_COMMON_HLSLI
#define KESTAMOR_VOXEL_COMMON_HLSLI
#include "VoxelMarch.hlsli"

// One voxel-model record: members are scalars so that the layout is the 32 bytes the CPU writes.
struct ModelRecord
{
    float m_PositionX, m_PositionY, m_PositionZ;
    float m_HalfX, m_HalfY, m_HalfZ;
    uint m_uiModelHandle;
    float m_fCameraDistance;
};
StructuredBuffer<ModelRecord> g_Models : register(t0);
Texture2D<float4> g_ParticleColor : register(t1);
Texture2D<float> g_ParticleDistance : register(t2);
SamplerState g_PointSampler : register(s0);

static const uint kMaxSteps = 768;

struct VoxelVertex
{
    float4 m_Position : SV_Position;
    float3 m_World : WORLD;
    nointerpolation uint m_uiInstance : INSTANCE;
};

// What the pixel stages write. The depth is never nearer than the box face drawn (see the vertex
// stage; a particle in front of the face is written at the face). The shadow ray is left for the
// shadow pass: x is the colour the pixel takes when the ray towards the light is blocked (see
// PackShadowed), 0 where no ray is to be cast; y is the hit's distance from the camera with the
// face the ray entered through in its lowest bits (see PackHitDistance).
struct VoxelShading
{
    float4 m_Color;
    float m_Depth;
    float2 m_ShadowRay;
};

float3 ModelCenter(ModelRecord model)
{
    return float3(model.m_PositionX, model.m_PositionY, model.m_PositionZ);
}

float3 ModelHalf(ModelRecord model)
{
    return float3(model.m_HalfX, model.m_HalfY, model.m_HalfZ);
}

// Shades the voxel the ray through this pixel hits inside the instance's box and composites the
// particle nearest the camera; pixels with neither are discarded. With shadows, the hit is lit as
// if nothing stood between it and the light and the shadow ray is left for the shadow pass.
VoxelShading ShadeVoxel(VoxelVertex input, bool bShadows)
{
    ModelRecord model = g_Models[input.m_uiInstance];
    float3 origin = g_CameraPosition.xyz - g_VolumeOrigin.xyz;
    float3 direction = ViewRay(input.m_World);
    if (IsOrthographic())
        origin = input.m_World - g_VolumeOrigin.xyz - direction * 4096.0;
    float3 lower = max(ModelCenter(model) - ModelHalf(model), 0.0);
    float3 upper = min(ModelCenter(model) + ModelHalf(model), float3(g_VolumeSize.xyz));
    float2 span = IntersectBox(origin, direction, lower, upper);

    int2 pixel = int2(input.m_Position.xy);
    float particleDistance = g_ParticleDistance.Load(int3(pixel, 0));
    float4 particleColor = g_ParticleColor.Load(int3(pixel, 0));
    float cameraOffset = IsOrthographic() ? 4096.0 : 0.0;

    int3 cell;
    float t;
    float3 normal;
    bool bHit = span.x <= span.y && MarchCells(origin, direction, max(span.x, 0.0), span.y,
                                               EntryNormal(origin, direction, lower, upper), kMaxSteps, cell, t, normal);
    float hitDistance = t - cameraOffset;
    VoxelShading shading;
    shading.m_ShadowRay = float2(0.0, 0.0);
    if (particleDistance > 0.0 && (!bHit || particleDistance < hitDistance))
    {
        shading.m_Color = float4(particleColor.rgb, 1.0);
        shading.m_Depth = max(DepthOf(origin + g_VolumeOrigin.xyz + direction * (particleDistance + cameraOffset)),
                              input.m_Position.z);
        return shading;
    }
    if (!bHit)
        discard;

    float4 albedo = CellColor(cell);
    float3 hitPoint = origin + direction * t;
    float light = saturate(dot(normal, -normalize(g_LightDirection.xyz)));
    // Baked models carry their highlight in the top byte (1 is none); terrain carries 255.
    float highlight = albedo.a < 0.99 && albedo.a > 1.5 / 255.0 ? 0.25 : 0.0;
    float3 color = albedo.rgb * (0.35 + 0.65 * light) + highlight;
    shading.m_Color = float4(saturate(color), 1.0);
    shading.m_Depth = max(DepthOf(hitPoint + g_VolumeOrigin.xyz), input.m_Position.z);
    // Faces away from the light are dark already: no ray. The shadow pass finds the hit again from
    // the pixel's ray through the camera, which an orthographic view does not have: there the ray
    // is cast here (nested, not joined by &&: the shader language evaluates both sides of && and ||,
    // and the walk must run only where it can change the light).
    float3 shadowed = albedo.rgb * 0.35 + highlight;
    if (bShadows && light > 0.0)
    {
        if (!IsOrthographic())
            shading.m_ShadowRay = float2(PackShadowed(shadowed), PackHitDistance(t, normal));
        else if (InShadow(hitPoint + normal * 0.01))
            shading.m_Color = float4(saturate(shadowed), 1.0);
    }
    return shading;
}
#endif
