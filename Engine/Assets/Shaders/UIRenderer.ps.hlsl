// UI pass, pixel stage: the sprite's texture, tiled, tinted by its colour, with the part outside
// its culling rectangle (in 0..1 of the sprite) cut away. Only the first 126 texture slots can be
// sampled here (with the pass's sampler and render target they fill a stage's 128 resources); a sprite
// whose texture lies beyond them is drawn in its plain colour.
struct SpriteVertex
{
    float4 m_Position : SV_Position;
    float2 m_Uv : TEXCOORD0;
    nointerpolation float4 m_Color : COLOR;
    nointerpolation uint m_uiTextureSlot : SLOT;
    nointerpolation float4 m_Culling : CULLING;
    nointerpolation float2 m_Tiling : TILING;
    // The texture's size in texels, from the record.
    nointerpolation float2 m_TextureSize : TEXTURESIZE;
};

Texture2D<float4> g_Textures[126] : register(t1);

// The texture's bilinear sample with wrapping, as the linear sampler gives it, from four texel
// reads: the software device's filtered sample of a texture picked from the array at run time
// gives the first texel wherever it is taken, for every slot but the first, which shows the whole
// sprite in one colour. (Its compiler also fails on a size query of such a texture, so the size
// comes from the record.)
float4 SampleSlot(uint slot, float2 uv, float2 textureSize)
{
    float2 size = max(textureSize, 1.0);
    // Wrapped into the texture first, so that the texels below are at most one step outside it.
    float2 position = frac(uv) * size - 0.5;
    float2 lower = floor(position);
    float2 weight = position - lower;
    float2 wrapped = lower < 0.0 ? lower + size : lower;
    float2 next = wrapped + 1.0 >= size ? 0.0 : wrapped + 1.0;
    int2 first = int2(wrapped);
    int2 second = int2(next);
    float4 top = lerp(g_Textures[slot].Load(int3(first.x, first.y, 0)),
                      g_Textures[slot].Load(int3(second.x, first.y, 0)), weight.x);
    float4 bottom = lerp(g_Textures[slot].Load(int3(first.x, second.y, 0)),
                         g_Textures[slot].Load(int3(second.x, second.y, 0)), weight.x);
    return lerp(top, bottom, weight.y);
}

float4 main(SpriteVertex input) : SV_Target0
{
    if (any(input.m_Uv < input.m_Culling.xy) || any(input.m_Uv > input.m_Culling.zw))
        discard;
    float4 texel = float4(1.0, 1.0, 1.0, 1.0);
    if (input.m_uiTextureSlot < 126u)
        texel = SampleSlot(input.m_uiTextureSlot, input.m_Uv * input.m_Tiling, input.m_TextureSize);
    float4 color = texel * input.m_Color;
    if (color.a <= 0.0)
        discard;
    return color;
}
