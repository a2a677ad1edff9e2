#pragma once
// A sound file opened through the audio context, with the loop points of its optional side file
// (the sound's path with ".cfg" appended: "start;end;", PCM samples, C number notation).
#include <cstdint>
#include <string>
#include <utility>

#include "resources/SoundReference.h"

class AudioContext;
namespace audio
{
class Sound;
}

class FMODSoundReference : public SoundReference
{
public:
    // Side files are read only this far: they hold two numbers.
    static constexpr int64_t MAX_SIDE_FILE_BYTES = 64 * 1024;

    explicit FMODSoundReference(std::string path) : SoundReference(std::move(path)) {}
    ~FMODSoundReference() override;

    // Created 2D when the path contains "_BGM", 3D otherwise; the side file is read either way.
    bool Load(const std::string& path) override;
    void Unload() override;

    audio::Sound* GetSound() const { return m_pSound; }
    void SetAudioContext(AudioContext* pAudioContext) { m_pAudioContext = pAudioContext; }
    uint32_t GetLoopStart() const { return m_uiLoopStart; }
    uint32_t GetLoopEnd() const { return m_uiLoopEnd; }
    float GetLength() const { return m_fLength; }
    void SetLength(float seconds) { m_fLength = seconds; }

    static bool IsBGMPath(const std::string& path) { return path.find("_BGM") != std::string::npos; }

private:
    void ReadSideFile(const std::string& path);

    audio::Sound* m_pSound = nullptr;
    AudioContext* m_pAudioContext = nullptr;
    uint32_t m_uiLoopStart = 0;
    uint32_t m_uiLoopEnd = 0;
    float m_fLength = 0.0f;
};
