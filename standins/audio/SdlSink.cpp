/*
 * Opens the default audio device through SDL and lets its callback pull stereo float frames from
 * the mixer. Start stores the mixer, opens the device and unpauses it; Stop closes it again, and
 * the mixer must outlive that span.
 */
#include "standins/audio/SdlSink.h"

#include <SDL.h>

#include "standins/audio/Mixer.h"

namespace audio
{
bool SdlSink::Start(Mixer& mixer)
{
    Stop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        m_sError = SDL_GetError();
        return false;
    }
    // Set before the device opens, because the callback uses it without a check.
    m_pMixer = &mixer;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(mixer.GetSampleRate());
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512;
    wanted.callback = &SdlSink::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device takes, so the mixer's format holds.
    m_uiDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_uiDevice == 0)
    {
        m_sError = SDL_GetError();
        m_pMixer = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(m_uiDevice, 0);
    return true;
}

void SdlSink::Stop()
{
    if (m_uiDevice == 0)
        return;
    // Closing comes first: once it returns no callback runs, so the mixer pointer can be cleared.
    SDL_CloseAudioDevice(m_uiDevice);
    m_uiDevice = 0;
    m_pMixer = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlSink::Callback(void* pUserData, uint8_t* pStream, int length)
{
    SdlSink* pSink = static_cast<SdlSink*>(pUserData);
    // The length is in bytes; 4096 bytes make 512 stereo frames of 8 bytes.
    pSink->m_pMixer->Mix(reinterpret_cast<float*>(pStream), static_cast<uint32_t>(length) / (2 * sizeof(float)));
}
}
