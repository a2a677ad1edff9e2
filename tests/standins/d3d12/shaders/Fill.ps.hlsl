#include "FillColor.hlsli"

// The top half takes the constant colour, the bottom half the colour of the structured buffer's
// second record, so that both binding kinds are checked.
struct Record
{
    float r;
    float g;
    float b;
    float a;
};
StructuredBuffer<Record> records : register(t0);

float4 main(float4 position : SV_Position) : SV_Target
{
    if (position.y < 8.0)
        return fillColor;
    Record record = records[1];
    return float4(record.r, record.g, record.b, record.a);
}
