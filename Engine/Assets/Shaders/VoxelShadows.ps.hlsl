// Voxel shadows, pixel stage: one shadow ray a pixel, towards the light from the hit the voxel pass
// left for it; a pixel whose ray is blocked takes the shadowed colour left with the ray. Drawn over
// the voxel pass's image once the depth test there has settled which surface each pixel shows.
#include "VoxelMarch.hlsli"

Texture2D<float2> g_ShadowRays : register(t0);

struct ScreenVertex
{
    float4 m_Position : SV_Position;
    float2 m_Uv : TEXCOORD0;
};

float4x4 Inverse(float4x4 m)
{
    float b00 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    float b01 = m[0][0] * m[1][2] - m[0][2] * m[1][0];
    float b02 = m[0][0] * m[1][3] - m[0][3] * m[1][0];
    float b03 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    float b04 = m[0][1] * m[1][3] - m[0][3] * m[1][1];
    float b05 = m[0][2] * m[1][3] - m[0][3] * m[1][2];
    float b06 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    float b07 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    float b08 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    float b09 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    float b10 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    float b11 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    float determinant = b00 * b11 - b01 * b10 + b02 * b09 + b03 * b08 - b04 * b07 + b05 * b06;
    float4x4 adjugate = float4x4(
        m[1][1] * b11 - m[1][2] * b10 + m[1][3] * b09, m[0][2] * b10 - m[0][1] * b11 - m[0][3] * b09,
        m[3][1] * b05 - m[3][2] * b04 + m[3][3] * b03, m[2][2] * b04 - m[2][1] * b05 - m[2][3] * b03,
        m[1][2] * b08 - m[1][0] * b11 - m[1][3] * b07, m[0][0] * b11 - m[0][2] * b08 + m[0][3] * b07,
        m[3][2] * b02 - m[3][0] * b05 - m[3][3] * b01, m[2][0] * b05 - m[2][2] * b02 + m[2][3] * b01,
        m[1][0] * b10 - m[1][1] * b08 + m[1][3] * b06, m[0][1] * b08 - m[0][0] * b10 - m[0][3] * b06,
        m[3][0] * b04 - m[3][1] * b02 + m[3][3] * b00, m[2][1] * b02 - m[2][0] * b04 - m[2][3] * b00,
        m[1][1] * b07 - m[1][0] * b09 - m[1][2] * b06, m[0][0] * b09 - m[0][1] * b07 + m[0][2] * b06,
        m[3][1] * b01 - m[3][0] * b03 - m[3][2] * b00, m[2][0] * b03 - m[2][1] * b01 + m[2][2] * b00);
    return adjugate / determinant;
}

// Where the shadow ray starts: the hit found again at its distance along the camera's ray through
// this pixel, moved off the face it was entered through as the voxel pass would have.
float3 ShadowRayStart(float2 pixel, float packedDistance)
{
    uint width;
    uint height;
    g_ShadowRays.GetDimensions(width, height);
    float2 ndc = float2(pixel.x / float(width) * 2.0 - 1.0, 1.0 - pixel.y / float(height) * 2.0);
    float4 far = mul(Inverse(g_ViewProjection), float4(ndc, 1.0, 1.0));
    float3 direction = normalize(far.xyz / far.w - g_CameraPosition.xyz);
    float3 hitPoint = g_CameraPosition.xyz - g_VolumeOrigin.xyz + direction * packedDistance;
    return hitPoint + UnpackFaceNormal(packedDistance) * 0.01;
}

float4 main(ScreenVertex input) : SV_Target0
{
    float2 ray = g_ShadowRays.Load(int3(input.m_Position.xy, 0));
    // The walk runs only where a ray was left, in a loop entered at most once (see MarchCells): a
    // group of pixels of sky or of faces away from the light skips it and its set-up.
    bool bBlocked = false;
    for (uint cast = ray.x > 0.0 ? 1u : 0u; cast != 0u; cast = 0u)
        bBlocked = InShadow(ShadowRayStart(input.m_Position.xy, ray.y));
    if (!bBlocked)
        discard;
    return float4(UnpackShadowed(ray.x), 1.0);
}
