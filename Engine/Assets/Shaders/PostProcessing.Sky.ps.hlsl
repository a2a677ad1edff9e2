// Post processing, pixel stage for frames with nothing drawn: the sky alone.
#include "PostProcessing.hlsli"

float4 main(ScreenVertex input) : SV_Target0
{
    return Compose(input, false, false);
}
