// Full-screen pass, vertex stage: the one triangle that covers the screen, from the vertex ID. It
// lies on the far plane: passes without depth ignore that, and the voxel pass's background tests
// it against the depth its boxes left.
struct ScreenVertex
{
    float4 m_Position : SV_Position;
    float2 m_Uv : TEXCOORD0;
};

ScreenVertex main(uint vertexId : SV_VertexID)
{
    float2 uv = float2((vertexId << 1) & 2u, vertexId & 2u);
    ScreenVertex output;
    output.m_Position = float4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, 1.0, 1.0);
    output.m_Uv = uv;
    return output;
}
