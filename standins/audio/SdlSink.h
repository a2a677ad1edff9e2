#pragma once
// The sound device, through SDL's audio subsystem; its callback thread pulls from the mixer.
#include <cstdint>
#include <string>

#include "standins/audio/Sink.h"

namespace audio
{
class SdlSink final : public Sink
{
public:
    ~SdlSink() override { Stop(); }

    // False when the subsystem or the device cannot be opened; GetError tells why.
    bool Start(Mixer& mixer) override;
    void Stop() override;
    const std::string& GetError() const { return m_sError; }

private:
    static void Callback(void* pUserData, uint8_t* pStream, int length);

    uint32_t m_uiDevice = 0;
    Mixer* m_pMixer = nullptr;
    std::string m_sError;
};
}
