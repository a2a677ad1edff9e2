/*
 * Plays decoded sounds through a fixed array of voices that callers address by packed handles.
 * Starting a play takes a voice index, sets the voice up and packs slot, generation and sound
 * length into the handle; later calls resolve it again through Find. Mix sums the running voices
 * into the output block and ends those that have played out, which queues their indices for reuse.
 * Find, StartVoice, EndVoice and Spatialize take no lock: their callers already hold the mutex,
 * and it is not recursive.
 */
#include "standins/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include <glm/geometric.hpp>

#include "standins/audio/OggDecoder.h"
#include "standins/audio/Sound.h"

namespace audio
{
namespace
{
// Handle layout: voice index + 1 in the low 10 bits, the voice's generation in the next 22, the
// sound's length in milliseconds in the high 32.
constexpr uint64_t INDEX_BITS = 10;
// Slots up to 1023 fit, enough for MAX_VOICES plus the music voice, 1001 in all.
constexpr uint64_t INDEX_MASK = (1u << INDEX_BITS) - 1;
// A voice's counter may outgrow 22 bits, so Find masks it before comparing.
constexpr uint64_t GENERATION_MASK = (1u << 22) - 1;

// Within the minimum distance a 3D sound plays at full gain; past the maximum it stops fading.
// Both scale with the distance factor (world units per metre).
constexpr float MIN_DISTANCE_METRES = 1.0f;
constexpr float MAX_DISTANCE_METRES = 10000.0f;
}

// A sample rate of 0 falls back to 48000. The voice count is clamped first and the music voice
// added after: 512 gives 513 voices, with index 512 for music.
Mixer::Mixer(uint32_t voiceCount, uint32_t sampleRate)
    : m_uiSampleRate(sampleRate ? sampleRate : 48000),
      m_vVoices(std::clamp<uint32_t>(voiceCount, 1, MAX_VOICES) + 1)
{
    // Leaves out the last index, so PlaySound can never take the music voice.
    for (uint32_t index = 0; index + 1 < m_vVoices.size(); ++index)
        m_FreeVoices.push_back(index);
}

Mixer::~Mixer()
{
    // No lock is taken here, so no sink may still be mixing when the mixer is destroyed.
    for (Sound* pSound : m_Sounds)
        delete pSound;
}

Result Mixer::CreateSound(const std::string& path, uint32_t mode, Sound*& pOutSound)
{
    DecodedPcm pcm;
    // Decoding runs before any lock is taken, so a long file does not hold up Mix.
    const Result result = OggDecoder::DecodeFile(path, pcm);
    if (result != RESULT_OK)
        return result;
    return CreateSoundFromPcm(std::move(pcm.m_vSamples), pcm.m_uiChannelCount, pcm.m_uiSampleRate, mode, pOutSound);
}

Result Mixer::CreateSoundFromPcm(std::vector<int16_t> samples, uint32_t channelCount, uint32_t sampleRate,
                                 uint32_t mode, Sound*& pOutSound)
{
    if (channelCount < 1 || channelCount > 2 || sampleRate < OggDecoder::MIN_SAMPLE_RATE ||
        sampleRate > OggDecoder::MAX_SAMPLE_RATE)
        return RESULT_FORMAT;
    // Only whole frames are accepted: 5 samples in stereo are refused. At least one frame is
    // therefore certain, which SetLoopPoints relies on.
    if (samples.empty() || samples.size() % channelCount != 0)
        return RESULT_INVALID_PARAM;
    if (samples.size() / channelCount > uint64_t(sampleRate) * OggDecoder::MAX_SECONDS)
        return RESULT_TOO_LARGE;
    Sound* pSound = new Sound(this, std::move(samples), channelCount, sampleRate, mode);
    std::lock_guard lock(m_Mutex);
    m_Sounds.insert(pSound);
    pOutSound = pSound;
    return RESULT_OK;
}

Result Mixer::ReleaseSound(Sound* pSound)
{
    std::lock_guard lock(m_Mutex);
    // The pointer is looked up by address and not dereferenced, so null or an unknown sound is
    // simply refused.
    if (!m_Sounds.erase(pSound))
        return RESULT_INVALID_PARAM;
    // Covers the music voice too, since it may be playing the same sound.
    for (uint32_t index = 0; index < m_vVoices.size(); ++index)
    {
        if (m_vVoices[index].GetSound() == pSound)
            EndVoice(index);
    }
    delete pSound;
    return RESULT_OK;
}

Result Mixer::PlaySound(Sound* pSound, bool bPaused, Channel& outChannel)
{
    std::lock_guard lock(m_Mutex);
    if (!m_Sounds.count(pSound))
        return RESULT_INVALID_PARAM;
    if (m_FreeVoices.empty())
        return RESULT_NO_FREE_VOICE;
    const uint32_t index = m_FreeVoices.front();
    m_FreeVoices.pop_front();
    return StartVoice(index, pSound, bPaused, outChannel);
}

Result Mixer::PlayMusic(Sound* pSound, bool bPaused, Channel& outChannel)
{
    std::lock_guard lock(m_Mutex);
    if (!m_Sounds.count(pSound))
        return RESULT_INVALID_PARAM;
    const uint32_t musicIndex = static_cast<uint32_t>(m_vVoices.size()) - 1;
    if (m_vVoices[musicIndex].IsActive())
        EndVoice(musicIndex);
    return StartVoice(musicIndex, pSound, bPaused, outChannel);
}

Result Mixer::StartVoice(uint32_t voiceIndex, Sound* pSound, bool bPaused, Channel& outChannel)
{
    Voice& voice = m_vVoices[voiceIndex];
    voice.Start(pSound, m_uiSampleRate, bPaused);
    // Done under the same lock as the start, so the first block mixed already has the right gains.
    Spatialize(voice);
    outChannel = MakeHandle(voiceIndex);
    return RESULT_OK;
}

// Voice 4 in generation 3 with a sound of 2000 ms gives 2000 in the high half and 3 * 1024 + 5 =
// 3077 in the low half. Adding 1 to the index keeps every handle different from the null channel.
// The voice must have been started, as its sound is read here.
Channel Mixer::MakeHandle(uint32_t voiceIndex) const
{
    const Voice& voice = m_vVoices[voiceIndex];
    return Channel((uint64_t(voice.GetSound()->GetLengthMs()) << 32) |
                   ((uint64_t(voice.m_uiGeneration) & GENERATION_MASK) << INDEX_BITS) | (uint64_t(voiceIndex) + 1));
}

// Invalid means that the slot number cannot exist. An idle voice or another generation means that
// the handle's own play is over, even if the voice now plays something else. pOutVoice is set only
// for Live.
Mixer::Lookup Mixer::Find(Channel channel, Voice*& pOutVoice)
{
    const uint64_t slot = channel.m_uiValue & INDEX_MASK;
    if (slot == 0 || slot > m_vVoices.size())
        return Lookup::Invalid;
    Voice& voice = m_vVoices[slot - 1];
    const uint64_t generation = (channel.m_uiValue >> INDEX_BITS) & GENERATION_MASK;
    if (!voice.IsActive() || (uint64_t(voice.m_uiGeneration) & GENERATION_MASK) != generation)
        return Lookup::Ended;
    pOutVoice = &voice;
    return Lookup::Live;
}

void Mixer::EndVoice(uint32_t voiceIndex)
{
    m_vVoices[voiceIndex].Clear();
    // With 513 voices, index 511 returns to the queue and the music voice, 512, does not.
    if (voiceIndex + 1 < m_vVoices.size())
        m_FreeVoices.push_back(voiceIndex);
}

Result Mixer::Stop(Channel channel)
{
    return ChangeLiveVoice(channel, [this](Voice& voice) {
        // The index comes from the voice's place in the array, which is never resized after
        // construction.
        EndVoice(static_cast<uint32_t>(&voice - m_vVoices.data()));
        return RESULT_OK;
    });
}

Result Mixer::IsPlaying(Channel channel, bool& bOutPlaying)
{
    std::lock_guard lock(m_Mutex);
    Voice* pVoice = nullptr;
    const Lookup lookup = Find(channel, pVoice);
    // A paused voice counts as playing. The output is written for an invalid handle as well, as
    // false.
    bOutPlaying = lookup == Lookup::Live;
    return lookup == Lookup::Invalid ? RESULT_INVALID_HANDLE : RESULT_OK;
}

Result Mixer::SetPaused(Channel channel, bool bPaused)
{
    return ChangeLiveVoice(channel, [bPaused](Voice& voice) {
        voice.m_bPaused = bPaused;
        return RESULT_OK;
    });
}

Result Mixer::GetPaused(Channel channel, bool& bOutPaused)
{
    return ReadLiveVoice(channel, [&bOutPaused](const Voice& voice) { bOutPaused = voice.m_bPaused; });
}

Result Mixer::SetVolume(Channel channel, float volume)
{
    if (!std::isfinite(volume))
        return RESULT_INVALID_PARAM;
    return ChangeLiveVoice(channel, [volume](Voice& voice) {
        // Negative volumes become silence. There is no upper limit here; Mix clamps the final sum.
        voice.m_fVolume = std::max(volume, 0.0f);
        return RESULT_OK;
    });
}

Result Mixer::GetVolume(Channel channel, float& outVolume)
{
    return ReadLiveVoice(channel, [&outVolume](const Voice& voice) { outVolume = voice.m_fVolume; });
}

Result Mixer::SetPositionMs(Channel channel, uint32_t milliseconds)
{
    return ChangeLiveVoice(channel, [milliseconds](Voice& voice) {
        const Sound* pSound = voice.GetSound();
        // Widened to 64 bits because 100000 ms at 48000 Hz is already 4.8 billion before the
        // division. 1500 ms at 44100 Hz gives frame 66150.
        const uint64_t frame = uint64_t(milliseconds) * pSound->GetSampleRate() / 1000u;
        if (frame >= pSound->GetLengthFrames())
            return RESULT_INVALID_POSITION;
        voice.SetFrame(static_cast<uint32_t>(frame));
        return RESULT_OK;
    });
}

Result Mixer::GetPositionMs(Channel channel, uint32_t& outMilliseconds)
{
    // Does its own lookup, because ReadLiveVoice would refuse an ended channel, which here must
    // still answer with the length packed in its handle.
    std::lock_guard lock(m_Mutex);
    Voice* pVoice = nullptr;
    const Lookup lookup = Find(channel, pVoice);
    if (lookup == Lookup::Invalid)
        return RESULT_INVALID_HANDLE;
    if (lookup == Lookup::Ended)
        outMilliseconds = static_cast<uint32_t>(channel.m_uiValue >> 32);
    else
        outMilliseconds =
            static_cast<uint32_t>(uint64_t(pVoice->GetFrame()) * 1000u / pVoice->GetSound()->GetSampleRate());
    return RESULT_OK;
}

Result Mixer::Set3D(Channel channel, bool b3D)
{
    return ChangeLiveVoice(channel, [this, b3D](Voice& voice) {
        voice.m_b3D = b3D;
        // Applied at once instead of waiting for Update, which only acts on listener and settings
        // changes.
        Spatialize(voice);
        return RESULT_OK;
    });
}

Result Mixer::Set3DAttributes(Channel channel, const glm::vec3& position, const glm::vec3& velocity)
{
    return ChangeLiveVoice(channel, [this, &position, &velocity](Voice& voice) {
        voice.m_Position = position;
        voice.m_Velocity = velocity;
        Spatialize(voice);
        return RESULT_OK;
    });
}

Result Mixer::SetLoopPoints(Channel channel, uint32_t start, uint32_t end)
{
    return ChangeLiveVoice(channel, [start, end](Voice& voice) {
        // For a sound of 1000 frames an end of 5000 becomes 999; a start of 999 is then accepted
        // and 1000 refused.
        const uint32_t lastFrame = std::min(end, voice.GetSound()->GetLengthFrames() - 1);
        if (start > lastFrame)
            return RESULT_INVALID_PARAM;
        voice.m_uiLoopStart = start;
        voice.m_uiLoopEnd = lastFrame;
        return RESULT_OK;
    });
}

Result Mixer::GetLoopPoints(Channel channel, uint32_t& outStart, uint32_t& outEnd)
{
    return ReadLiveVoice(channel, [&outStart, &outEnd](const Voice& voice) {
        outStart = voice.m_uiLoopStart;
        outEnd = voice.m_uiLoopEnd;
    });
}

Result Mixer::SetLoopCount(Channel channel, int32_t count)
{
    if (count < -1)
        return RESULT_INVALID_PARAM;
    return ChangeLiveVoice(channel, [count](Voice& voice) {
        voice.m_iLoopCount = count;
        return RESULT_OK;
    });
}

void Mixer::SetListener(const glm::vec3& position, const glm::vec3&, const glm::vec3& forward, const glm::vec3& up)
{
    std::lock_guard lock(m_Mutex);
    m_ListenerPosition = position;
    m_ListenerForward = forward;
    m_ListenerUp = up;
    // Only marks the change, so several in one frame cost a single pass in Update. A voice started
    // before then already uses the new listener.
    m_bListenerChanged = true;
}

void Mixer::Set3DSettings(float, float distanceFactor, float rolloffScale)
{
    std::lock_guard lock(m_Mutex);
    // Zero, negative or NaN becomes 1, which keeps the minimum distance, and so the divisor in
    // Spatialize, above zero.
    m_fDistanceFactor = distanceFactor > 0.0f ? distanceFactor : 1.0f;
    m_fRolloffScale = std::max(rolloffScale, 0.0f);
    m_bListenerChanged = true;
}

void Mixer::Update()
{
    std::lock_guard lock(m_Mutex);
    if (!m_bListenerChanged)
        return;
    m_bListenerChanged = false;
    for (Voice& voice : m_vVoices)
    {
        if (voice.IsActive())
            Spatialize(voice);
    }
}

// Derives a voice's left and right gain from its position relative to the listener. It must run
// again whenever either of them changes, because Mix does not call it.
void Mixer::Spatialize(Voice& voice) const
{
    if (!voice.m_b3D)
    {
        voice.m_fGainLeft = 1.0f;
        voice.m_fGainRight = 1.0f;
        return;
    }
    const glm::vec3 offset = voice.m_Position - m_ListenerPosition;
    const float distance = glm::length(offset);
    const float minDistance = MIN_DISTANCE_METRES * m_fDistanceFactor;
    const float maxDistance = MAX_DISTANCE_METRES * m_fDistanceFactor;
    float gain = 1.0f;
    // Inverse distance fading: with both scales at 1, a distance of 4 gives 1 / (1 + 3) = 0.25. A
    // rolloff of 0 keeps the gain at 1 everywhere.
    if (distance > minDistance)
        gain = minDistance / (minDistance + m_fRolloffScale * (std::min(distance, maxDistance) - minDistance));

    // Left-handed axes: right is up x forward.
    const glm::vec3 right = glm::cross(m_ListenerUp, m_ListenerForward);
    const float rightLength = glm::length(right);
    float pan = 0.0f;
    // At the listener's own position, or with up parallel to forward, there is no direction to
    // divide by, so the sound stays centred.
    if (distance > 1e-6f && rightLength > 1e-6f)
        pan = std::clamp(glm::dot(offset, right) / (distance * rightLength), -1.0f, 1.0f);
    // Panning only lowers the far side: a pan of 0.5 gives half the gain on the left and all of it
    // on the right, and 0 leaves both full.
    voice.m_fGainLeft = gain * (1.0f - std::max(pan, 0.0f));
    voice.m_fGainRight = gain * (1.0f + std::min(pan, 0.0f));
}

void Mixer::Mix(float* pOut, uint32_t frames)
{
    // The voices add to the buffer, so it has to start at zero.
    std::memset(pOut, 0, sizeof(float) * 2 * frames);
    std::lock_guard lock(m_Mutex);
    for (uint32_t index = 0; index < m_vVoices.size(); ++index)
    {
        Voice& voice = m_vVoices[index];
        // A paused voice is skipped before MixInto and so keeps its place. MixInto returning false
        // means the voice has finished, and its index is freed at once.
        if (voice.IsActive() && !voice.m_bPaused && !voice.MixInto(pOut, frames))
            EndVoice(index);
    }
    // Clamped after all voices are summed: two at 0.8 make 1.6, which is cut to 1.
    for (uint32_t sample = 0; sample < 2 * frames; ++sample)
        pOut[sample] = std::clamp(pOut[sample], -1.0f, 1.0f);
}
}
