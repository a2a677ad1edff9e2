// Post processing, pixel stage for frames without debug lines or UI whose voxel image has the
// screen's size: the voxel image on the sky.
#include "PostProcessing.hlsli"

float4 main(ScreenVertex input) : SV_Target0
{
    return Compose(input, true, false);
}
