#pragma once
// Picks the output of a running program: the sound device when one opens, otherwise the silent
// sink, so that a machine without sound still runs every channel in real time.
#include <string>

namespace audio
{
class Mixer;
class Sink;

class DeviceOutput
{
public:
    // The started sink, owned by the caller. outFallbackReason is empty when the device opened.
    static Sink* Open(Mixer& mixer, std::string& outFallbackReason);
};
}
