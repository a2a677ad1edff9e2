#pragma once
// The engine's audio context over a sink the test pulls, which also writes down every one-shot it
// starts: the entity whose source played it and the sound's file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/audio/FMODContext.h"

class WorldManager;

struct PlayedSound
{
    // Zero and empty when no source of the top world owned the channel.
    uint64_t m_uiEntityId = 0;
    std::string m_sEntityName;
    std::string m_sFile;
};

class RecordingAudioContext final : public FMODContext
{
public:
    RecordingAudioContext(Platform* pPlatform, Logger* pLogger, audio::Sink* pSink, const WorldManager& worlds);

    void PlaySound(FMODSoundReference* pSound, audio::Channel& channel, const glm::vec3& position, float volume,
                   bool bPaused) override;

    const std::vector<PlayedSound>& GetPlayedSounds() const { return m_vPlayed; }
    void ClearPlayedSounds() { m_vPlayed.clear(); }

private:
    const WorldManager& m_Worlds;
    std::vector<PlayedSound> m_vPlayed;
};
