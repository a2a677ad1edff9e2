// Post processing, pixel stage with every layer: the voxel image, the debug lines and the UI.
#include "PostProcessing.hlsli"

float4 main(ScreenVertex input) : SV_Target0
{
    return Compose(input, false, true);
}
