/*
 * Tries the SDL sink first and, if it does not start, hands back a silent one together with the
 * reason.
 */
#include "standins/audio/DeviceOutput.h"

#include "standins/audio/SdlSink.h"
#include "standins/audio/SilentSink.h"

namespace audio
{
Sink* DeviceOutput::Open(Mixer& mixer, std::string& outFallbackReason)
{
    outFallbackReason.clear();
    SdlSink* pDevice = new SdlSink();
    if (pDevice->Start(mixer))
        return pDevice;
    // Copied out before the failed sink is deleted.
    outFallbackReason = pDevice->GetError();
    if (outFallbackReason.empty())
        outFallbackReason = "no sound device";
    delete pDevice;
    SilentSink* pSilent = new SilentSink();
    pSilent->Start(mixer);
    return pSilent;
}
}
