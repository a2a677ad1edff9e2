/*
 * Plays sounds and one music track through a mixer that Initialize creates and a sink pulls
 * samples from. Until then m_pMixer is null: playback calls do nothing, queries return a default,
 * and CreateSound logs an error. Callers keep the channel handles of their sounds, while the
 * music's state lives here in m_BGMChannel and m_pCurrentBGM. PlayBGM sets both and holds one
 * reference on the resource; StopBGM clears both and gives that reference back.
 */
#include "core/platform/audio/FMODContext.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "standins/audio/DeviceOutput.h"
#include "standins/audio/Mixer.h"
#include "standins/audio/Sink.h"
#include "standins/audio/Sound.h"
#include "core/Logger.h"
#include "core/platform/Platform.h"
#include "resources/FMODSoundReference.h"

namespace
{
const char* const CATEGORY = "FMOD";
}

// A null sink makes this object the owner of the one that Initialize opens later, so ownership is
// settled here, before m_pSink changes.
FMODContext::FMODContext(Platform* pPlatform, Logger* pLogger, audio::Sink* pSink)
    : m_pPlatform(pPlatform), m_pLogger(pLogger), m_pSink(pSink), m_bOwnsSink(pSink == nullptr)
{
}

FMODContext::~FMODContext()
{
    // The sink stops pulling before the mixer and its sounds go.
    if (m_pSink)
        m_pSink->Stop();
    if (m_bOwnsSink)
        delete m_pSink;
    delete m_pMixer;
}

bool FMODContext::Check(audio::Result result)
{
    if (result == audio::RESULT_OK)
        return true;
    if (m_pLogger)
        m_pLogger->Log(kLogError, CATEGORY, audio::DescribeResult(result));
    return false;
}

void FMODContext::Initialize()
{
    // The mixer doubles as the "already initialized" mark, so a second call neither replaces it
    // nor starts the sink again.
    if (m_pMixer)
        return;
    m_pMixer = new audio::Mixer(VOICE_COUNT, SAMPLE_RATE);
    m_pMixer->Set3DSettings(0.0f, 100.0f, 1.0f);
    if (!m_bOwnsSink)
    {
        m_pSink->Start(*m_pMixer);
        return;
    }
    // Open gets the finished mixer to pull from and reports a missing device through the reason
    // text, so a non-empty reason is only a warning and playback carries on.
    std::string fallbackReason;
    m_pSink = audio::DeviceOutput::Open(*m_pMixer, fallbackReason);
    if (!fallbackReason.empty() && m_pLogger)
        m_pLogger->Log(kLogWarning, CATEGORY, "No sound device, playing silently: " + fallbackReason);
}

void FMODContext::Update()
{
    if (m_pMixer)
        m_pMixer->Update();
}

bool FMODContext::CreateSound(const std::string& path, audio::Sound*& pOutSound, bool b3D)
{
    if (!m_pMixer)
        return Check(audio::RESULT_NOT_INITIALIZED);
    // The two parts are joined as they are, with no separator added, so one of them has to supply
    // it.
    const std::string fullPath = (m_pPlatform ? m_pPlatform->GetWorkingDirectory() : std::string()) + path;
    const uint32_t mode = audio::MODE_LOOP_NORMAL | audio::MODE_CREATE_SAMPLE | (b3D ? audio::MODE_3D : 0u);
    audio::Sound* pSound = nullptr;
    if (!Check(m_pMixer->CreateSound(fullPath, mode, pSound)))
        return false;
    // Written only on success; after a failure the caller's pointer keeps its old value.
    pOutSound = pSound;
    return true;
}

void FMODContext::PlaySound(FMODSoundReference* pSound, audio::Channel& channel, const glm::vec3& position,
                            float volume, bool bPaused)
{
    if (!pSound || !pSound->GetSound() || !m_pMixer)
        return;
    if (channel)
    {
        Check(m_pMixer->SetPaused(channel, bPaused));
        return;
    }
    // The sound starts paused so that its volume and 3D placement are in place before the first
    // sample is heard; the caller's pause choice comes last. The caller's channel is set only if
    // the start succeeded.
    audio::Channel started;
    if (!Check(m_pMixer->PlaySound(pSound->GetSound(), true, started)))
        return;
    m_pMixer->SetVolume(started, volume);
    // Sounds with a music path skip the placement, so the given position has no effect on them.
    if (!FMODSoundReference::IsBGMPath(pSound->GetPath()))
    {
        m_pMixer->Set3D(started, true);
        m_pMixer->Set3DAttributes(started, position, glm::vec3(0.0f));
    }
    m_pMixer->SetPaused(started, bPaused);
    channel = started;
}

void FMODContext::PauseChannel(audio::Channel channel)
{
    if (channel && m_pMixer)
        Check(m_pMixer->SetPaused(channel, true));
}

void FMODContext::StopChannel(audio::Channel channel)
{
    if (channel && m_pMixer)
        Check(m_pMixer->Stop(channel));
}

void FMODContext::PlayBGM(FMODSoundReference* pSound, float volume, uint32_t loopStart, uint32_t loopEnd)
{
    // The current music is ignored here even when it is paused or has ended; StopBGM has to clear
    // it before the same resource can start again.
    if (!pSound || !pSound->GetSound() || pSound == m_pCurrentBGM || !m_pMixer)
        return;
    // After SetBGMVolume(0.3) with no music channel, PlayBGM with volume 0.8 starts at 0.3. The
    // mark is then cleared, so the next track given 0.8 plays at 0.8. Negative volumes become 0.
    volume = m_bBGMVolumePending ? m_fBGMVolume : std::max(volume, 0.0f);
    m_bBGMVolumePending = false;

    // The old music stops before its reference goes, so its sound is never freed mid-play.
    if (m_BGMChannel)
        m_pMixer->Stop(m_BGMChannel);
    m_BGMChannel = audio::Channel();
    if (m_pCurrentBGM)
        m_pCurrentBGM->Release();
    m_pCurrentBGM = pSound;
    pSound->AddReference();

    if (!Check(m_pMixer->PlayMusic(pSound->GetSound(), true, m_BGMChannel)))
    {
        // Music that never started is not current: a later call may try it again.
        m_pCurrentBGM->Release();
        m_pCurrentBGM = nullptr;
        return;
    }
    // Loop range and volume are set while the music is still paused, so no sample plays with the
    // wrong ones.
    ApplyLoopPoints(m_BGMChannel, loopStart, loopEnd);
    m_pMixer->SetVolume(m_BGMChannel, volume);
    m_pMixer->SetPaused(m_BGMChannel, false);
    m_fBGMVolume = volume;
}

void FMODContext::ResumeBGM()
{
    if (m_BGMChannel && m_pMixer)
        Check(m_pMixer->SetPaused(m_BGMChannel, false));
}

void FMODContext::PauseBGM()
{
    if (m_BGMChannel && m_pMixer)
        Check(m_pMixer->SetPaused(m_BGMChannel, true));
}

void FMODContext::StopBGM()
{
    if (!m_BGMChannel || !m_pMixer)
        return;
    // The result is kept and logged last: even if the mixer reports a failure, the channel and the
    // reference are given up.
    const audio::Result result = m_pMixer->Stop(m_BGMChannel);
    m_BGMChannel = audio::Channel();
    if (m_pCurrentBGM)
        m_pCurrentBGM->Release();
    m_pCurrentBGM = nullptr;
    Check(result);
}

void FMODContext::SetBGMVolume(float volume)
{
    m_fBGMVolume = std::max(volume, 0.0f);
    // Without a music channel the value can only be remembered; PlayBGM picks it up through this
    // mark. With one, it applies at once and nothing stays pending.
    m_bBGMVolumePending = !m_BGMChannel;
    if (m_BGMChannel && m_pMixer)
        Check(m_pMixer->SetVolume(m_BGMChannel, m_fBGMVolume));
}

bool FMODContext::IsBGMPlaying()
{
    return IsPlaying(m_BGMChannel);
}

bool FMODContext::IsPlaying(audio::Channel channel)
{
    bool bPlaying = false;
    // The result is not passed to Check, so asking about a channel the mixer rejects logs nothing.
    if (channel && m_pMixer)
        m_pMixer->IsPlaying(channel, bPlaying);
    return bPlaying;
}

float FMODContext::GetLength(FMODSoundReference* pSound)
{
    if (!pSound || !pSound->GetSound())
        return 0.0f;
    return static_cast<float>(pSound->GetSound()->GetLengthMs()) * 0.001f;
}

uint32_t FMODContext::GetLastSample(FMODSoundReference* pSound)
{
    if (!pSound || !pSound->GetSound())
        return 0;
    // Frames count from 0, so a sound of 48000 frames ends at sample 47999.
    return pSound->GetSound()->GetLengthFrames() - 1;
}

float FMODContext::GetPosition(audio::Channel channel)
{
    uint32_t milliseconds = 0;
    if (channel && m_pMixer)
        m_pMixer->GetPositionMs(channel, milliseconds);
    return static_cast<float>(milliseconds) * 0.001f;
}

float FMODContext::GetVolume(audio::Channel channel)
{
    if (!channel || !m_pMixer)
        return 1.0f;
    // Full gain is the answer for an unset channel, a missing mixer or a failed query.
    float volume = 1.0f;
    if (!Check(m_pMixer->GetVolume(channel, volume)))
        return 1.0f;
    return volume;
}

void FMODContext::SetVolume(audio::Channel channel, float volume)
{
    if (channel && m_pMixer)
        Check(m_pMixer->SetVolume(channel, volume));
}

void FMODContext::SetPosition(audio::Channel channel, float seconds)
{
    if (!channel || !m_pMixer)
        return;
    // Converting a NaN, negative or too large double to uint32_t is undefined, so the value is
    // brought into range first: 1.5 s gives 1500 ms, -2 s gives 0. The work is done in double
    // because float cannot hold the largest uint32_t exactly.
    const double milliseconds = std::isnan(seconds) ? 0.0 : double(seconds) * 1000.0;
    const double clamped = std::clamp(milliseconds, 0.0, double(std::numeric_limits<uint32_t>::max()));
    Check(m_pMixer->SetPositionMs(channel, static_cast<uint32_t>(clamped)));
}

void FMODContext::SetListener(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& forward,
                              const glm::vec3& up)
{
    if (m_pMixer)
        m_pMixer->SetListener(position, velocity, forward, up);
}

void FMODContext::Set3DAttributes(audio::Channel channel, const glm::vec3& position, const glm::vec3& velocity)
{
    if (channel && m_pMixer)
        Check(m_pMixer->Set3DAttributes(channel, position, velocity));
}

void FMODContext::GetLoopPoints(audio::Channel channel, uint32_t& outStart, uint32_t& outEnd)
{
    // With an unset channel or no mixer both outputs keep the caller's values, so they should be
    // initialized beforehand.
    if (channel && m_pMixer)
        Check(m_pMixer->GetLoopPoints(channel, outStart, outEnd));
}

void FMODContext::SetLoopPoints(audio::Channel channel, uint32_t start, uint32_t end)
{
    if (channel && m_pMixer)
        Check(ApplyLoopPoints(channel, start, end));
}

// Uses the mixer without a null test, so callers check it first. The result goes back unlogged,
// which leaves SetLoopPoints to log it.
audio::Result FMODContext::ApplyLoopPoints(audio::Channel channel, uint32_t start, uint32_t end)
{
    // An empty range means the whole sound: the mixer holds an end past the sound at its last sample.
    if (start == end)
        return m_pMixer->SetLoopPoints(channel, 0, std::numeric_limits<uint32_t>::max());
    return m_pMixer->SetLoopPoints(channel, start, end);
}

void FMODContext::SetLoopCount(audio::Channel channel, int32_t count)
{
    if (channel && m_pMixer)
        Check(m_pMixer->SetLoopCount(channel, count));
}
