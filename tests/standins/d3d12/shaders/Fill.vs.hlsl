// One full-screen triangle from the vertex index.
struct Output
{
    float4 position : SV_Position;
};

Output main(uint vertexId : SV_VertexID)
{
    Output output;
    float2 uv = float2((vertexId << 1) & 2, vertexId & 2);
    output.position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    return output;
}
