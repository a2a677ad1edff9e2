cbuffer Constants : register(b0)
{
    float4 fillColor;
};
