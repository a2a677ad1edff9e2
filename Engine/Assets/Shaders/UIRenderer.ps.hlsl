// UI pass, pixel stage: the sprite's texture, tiled, tinted by its colour, with the part outside
// its culling rectangle (in 0..1 of the sprite) cut away. Only the first 126 texture slots can be
// sampled here (with the sampler and the render target they fill a stage's 128 resources); a sprite
// whose texture lies beyond them is drawn in its plain colour.
struct SpriteVertex
{
    float4 m_Position : SV_Position;
    float2 m_Uv : TEXCOORD0;
    nointerpolation float4 m_Color : COLOR;
    nointerpolation uint m_uiTextureSlot : SLOT;
    nointerpolation float4 m_Culling : CULLING;
    nointerpolation float2 m_Tiling : TILING;
};

Texture2D<float4> g_Textures[126] : register(t1);
SamplerState g_LinearSampler : register(s0);

float4 main(SpriteVertex input) : SV_Target0
{
    if (any(input.m_Uv < input.m_Culling.xy) || any(input.m_Uv > input.m_Culling.zw))
        discard;
    float4 texel = float4(1.0, 1.0, 1.0, 1.0);
    if (input.m_uiTextureSlot < 126u)
        texel = g_Textures[input.m_uiTextureSlot].Sample(g_LinearSampler, input.m_Uv * input.m_Tiling);
    float4 color = texel * input.m_Color;
    if (color.a <= 0.0)
        discard;
    return color;
}
