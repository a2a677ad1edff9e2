// UI pass, vertex stage: one sprite as a 4-vertex strip. A screen-space sprite is placed in render
// pixels: the model matrix's translation is an offset (y up) from the screen-alignment anchor, its
// scale multiplies the texture size, and the sprite's own alignment anchor sits at that point. A
// world sprite is a quad of texture size / 16 units through the model and view-projection matrices.
// Later records (the render system sorts them by layer) are drawn in front of earlier ones.
#include "Common.hlsli"

struct SpriteRecord
{
    float4 m_Model0;
    float4 m_Model1;
    float4 m_Model2;
    float4 m_Model3;
    uint m_uiTextureSlot;
    float m_ColorR, m_ColorG, m_ColorB, m_ColorA;
    uint m_Reserved0, m_Reserved1;
    float m_TextureWidth, m_TextureHeight;
    uint m_uiAlignment;
    uint m_uiScreenAlignment;
    uint m_uiUseScreenSpace;
    int m_iRenderLayer;
    float m_TilingX, m_TilingY;
    float m_CullStartX, m_CullStartY;
    float m_CullEndX, m_CullEndY;
    uint m_Reserved2;
};
StructuredBuffer<SpriteRecord> g_Sprites : register(t0);

struct SpriteVertex
{
    float4 m_Position : SV_Position;
    float2 m_Uv : TEXCOORD0;
    nointerpolation float4 m_Color : COLOR;
    nointerpolation uint m_uiTextureSlot : SLOT;
    nointerpolation float4 m_Culling : CULLING;
    nointerpolation float2 m_Tiling : TILING;
    nointerpolation float2 m_TextureSize : TEXTURESIZE;
};

// x: 0 left, 1 right; y: 0 top, 1 bottom.
float2 Anchor(uint alignment)
{
    static const float2 kAnchors[9] = {float2(0.5, 0.5), float2(0, 0), float2(0.5, 0), float2(1, 0), float2(1, 0.5),
                                       float2(0, 0.5), float2(0, 1), float2(0.5, 1), float2(1, 1)};
    return alignment < 9u ? kAnchors[alignment] : float2(0.5, 0.5);
}

SpriteVertex main(uint vertexId : SV_VertexID, uint instanceId : SV_InstanceID)
{
    SpriteRecord sprite = g_Sprites[instanceId];
    // Strip corners with uv (0, 0) at the top left.
    float2 uv = float2(vertexId & 1u, (vertexId >> 1) & 1u);
    float4x4 model = transpose(float4x4(sprite.m_Model0, sprite.m_Model1, sprite.m_Model2, sprite.m_Model3));
    float2 size = float2(sprite.m_TextureWidth, sprite.m_TextureHeight);
    float depth = 1.0 - float(instanceId + 1u) / 65536.0;
    SpriteVertex output;
    if (sprite.m_uiUseScreenSpace != 0u)
    {
        float2 render = g_RenderInfo.xy;
        float2 scale = float2(length(sprite.m_Model0.xyz), length(sprite.m_Model1.xyz));
        float2 pixelSize = size * scale;
        float2 anchor = Anchor(sprite.m_uiScreenAlignment) * render;
        float2 position = anchor + float2(sprite.m_Model3.x, -sprite.m_Model3.y);
        float2 pixel = position + (uv - Anchor(sprite.m_uiAlignment)) * pixelSize;
        output.m_Position = float4(pixel.x / render.x * 2.0 - 1.0, 1.0 - pixel.y / render.y * 2.0, depth, 1.0);
    }
    else
    {
        float2 local = (float2(uv.x, 1.0 - uv.y) - (float2(0.0, 1.0) + float2(1.0, -1.0) * Anchor(sprite.m_uiAlignment))) *
                       size / 16.0;
        float4 world = mul(model, float4(local, 0.0, 1.0));
        output.m_Position = mul(g_ViewProjection, world);
        output.m_Position.z = depth * output.m_Position.w;
    }
    output.m_Uv = uv;
    output.m_Color = float4(sprite.m_ColorR, sprite.m_ColorG, sprite.m_ColorB, sprite.m_ColorA);
    output.m_uiTextureSlot = sprite.m_uiTextureSlot;
    output.m_Culling = float4(sprite.m_CullStartX, sprite.m_CullStartY, sprite.m_CullEndX, sprite.m_CullEndY);
    output.m_Tiling = float2(sprite.m_TilingX, sprite.m_TilingY);
    output.m_TextureSize = size;
    return output;
}
