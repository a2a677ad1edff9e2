// Debug pass, pixel stage: the line's own colour, alpha included.
struct DebugVertex
{
    float4 m_Position : SV_Position;
    float4 m_Color : COLOR;
};

float4 main(DebugVertex input) : SV_Target0
{
    return input.m_Color;
}
