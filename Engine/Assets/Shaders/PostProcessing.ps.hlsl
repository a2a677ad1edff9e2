// Post processing, pixel stage for frames without debug lines or UI: the voxel image on the sky.
#include "PostProcessing.hlsli"

float4 main(ScreenVertex input) : SV_Target0
{
    return Compose(input, false, false);
}
