#pragma once
// The game's application with the devices a test drives: the headless render context at a 1280 x 720
// client, and after start-up the audio context over a sink the test pulls.
#include <memory>

#include "KestamorApp.h"
#include "game/harness/RecordingAudioContext.h"

namespace audio
{
class ManualSink;
}

class HarnessApplication final : public KestamorApp
{
public:
    HarnessApplication();

    // Replaces the audio context that start-up built on the sound device; call before any sound loads.
    void UseAudioSink(audio::ManualSink& sink);
    RecordingAudioContext* GetRecordingAudio() const { return m_pRecordingAudio; }

private:
    RecordingAudioContext* m_pRecordingAudio = nullptr;
};
