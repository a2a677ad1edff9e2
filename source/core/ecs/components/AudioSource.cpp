/*
 * Holds the playback settings of one entity's sound and passes changes on to the world's
 * AudioSystem or its AudioContext. A sound enters through AcquireChannelSlot, which picks a slot
 * and makes sound and slot current; the loop range, position and playback calls then refer to that
 * pair. The slot map owns one reference per sound, however many slots the sound has, and the
 * destructor gives them back. Without an audio system most setters still store their value, and it
 * reaches no channel.
 */
#include "core/ecs/components/AudioSource.h"

#include <algorithm>

#include <rttr/registration>

#include "core/Logger.h"
#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/RttrPropertyType.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/platform/audio/AudioContext.h"
#include "core/serialization/TypedAccess.h"
#include "resources/FMODSoundReference.h"
#include "resources/ResourceManager.h"

namespace
{

// Null when the entity, its world or the world's services are absent, so callers need a single
// test.
WorldServices* ServicesOf(const Entity* pEntity)
{
    World* pWorld = pEntity ? pEntity->GetWorld() : nullptr;
    return pWorld ? pWorld->GetServices() : nullptr;
}
} // namespace

AudioSource::AudioSource(Entity* pOwner) : Component(pOwner)
{
    TakeAudioSystem();
}

AudioSource::~AudioSource()
{
    // Stop and Forget need the slots intact, so they run before the map is emptied.
    m_iPlayState = PS_STOPPED;
    if (m_pAudioSystem)
    {
        m_pAudioSystem->Stop(this);
        m_pAudioSystem->Forget(this);
    }
    m_sFile.clear();
    // Moved out first, so that the member map is already empty while the references are released.
    // Each sound is released once, not once per slot.
    ChannelSlotMap slots = std::move(m_mChannelSlots);
    m_mChannelSlots.clear();
    m_pCurrentSound = nullptr;
    for (auto& [pSound, vSlots] : slots)
        pSound->Release();
}

// Called at construction and again on awake, since the owner may gain a world with an audio system
// in between. A system found earlier is kept when the world has none.
void AudioSource::TakeAudioSystem()
{
    World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
    if (pWorld && pWorld->GetAudioSystem())
        m_pAudioSystem = pWorld->GetAudioSystem();
}

void AudioSource::Awake()
{
    TakeAudioSystem();
}

void AudioSource::OnEnabled()
{
    // A source stopped or paused through its play state stays silent when it is enabled.
    if (m_pAudioSystem && m_iPlayState == PS_PLAYING)
        m_pAudioSystem->Resume(this);
}

void AudioSource::OnDisabled()
{
    if (m_pAudioSystem)
        m_pAudioSystem->Pause(this, false);
}

void AudioSource::SetFile(const std::string& path)
{
    if (path.empty())
        return;
    WorldServices* pServices = ServicesOf(m_pOwner);
    if (!pServices)
        return;
    m_sFile = path;
    FMODSoundReference* pSound = pServices->GetResourceManager().GetSound(path);
    // The slots hold one reference per sound.
    if (HoldsSound(pSound))
        pSound->Release();
    // Has to follow the HoldsSound test, because it adds the sound to the map, and precede
    // SetLoopRange, which measures the current sound when both loop points are equal.
    AcquireChannelSlot(pSound);
    SetLoopRange(pSound->GetLoopStart(), pSound->GetLoopEnd());
}

AudioSource::ChannelSlot* AudioSource::AcquireChannelSlot(FMODSoundReference* pSound)
{
    if (!pSound)
        return nullptr;
    // The lookup creates an empty list for a new sound, so HoldsSound is true from here on and the
    // caller must see to it that the map's one reference exists.
    std::vector<ChannelSlot>& vSlots = m_mChannelSlots[pSound];
    // A slot without a channel is free. With slots 0 and 1 both in use, a third is appended and
    // index 2 becomes current.
    auto freeSlot = std::find_if(vSlots.begin(), vSlots.end(), [](const ChannelSlot& slot) { return !slot.m_Channel; });
    if (freeSlot == vSlots.end())
    {
        // The first slot of a sound is expected and not logged; only overlapping playback is.
        if (!vSlots.empty() && m_pAudioSystem)
        {
            if (WorldServices* pServices = ServicesOf(m_pOwner))
                pServices->GetLogger().Log(kLogMessage, "Audio",
                                           "Opening channel slot " + std::to_string(vSlots.size() + 1) +
                                               " for a sound that is still playing: " + pSound->GetPath());
        }
        // Growing the list may move its slots, so the iterator is taken anew and slot pointers
        // returned earlier for this sound no longer hold.
        vSlots.push_back(ChannelSlot{});
        freeSlot = vSlots.end() - 1;
    }
    m_pCurrentSound = pSound;
    m_uiCurrentSlot = static_cast<size_t>(freeSlot - vSlots.begin());
    return &*freeSlot;
}

AudioSource::ChannelSlot* AudioSource::GetCurrentSlot()
{
    // Looked up on each call, since the current sound can be cleared and the slot lists are open
    // to change through GetChannelSlots.
    auto found = m_mChannelSlots.find(m_pCurrentSound);
    if (!m_pCurrentSound || found == m_mChannelSlots.end() || m_uiCurrentSlot >= found->second.size())
        return nullptr;
    return &found->second[m_uiCurrentSlot];
}

void AudioSource::SetLoopRange(uint32_t first, uint32_t second)
{
    // 900 and 100 are stored as 100 to 900.
    m_uiLoopStart = std::min(first, second);
    m_uiLoopEnd = std::max(first, second);
    if (m_uiLoopStart == m_uiLoopEnd)
    {
        // The range covers the whole sound, up to its last PCM sample.
        AudioContext* pContext = m_pAudioSystem ? m_pAudioSystem->GetAudioContext() : nullptr;
        // Measures m_pCurrentSound, so the sound must have been made current first. Without an
        // audio context the length counts as 0.
        const uint32_t lastSample = pContext ? pContext->GetLastSample(m_pCurrentSound) : 0;
        m_uiLoopStart = 0;
        m_uiLoopEnd = lastSample;
        // With no known length the range stays 0 to 0 and no loop points are applied.
        if (lastSample == 0)
            return;
    }
    if (m_pAudioSystem)
        m_pAudioSystem->ApplyLoopPoints(this);
}

void AudioSource::SetPlay(bool bPlay)
{
    // Without a system the play state is left alone too, unlike with SetPlayState.
    if (!m_pAudioSystem)
        return;
    if (bPlay)
    {
        m_iPlayState = PS_PLAYING;
        m_pAudioSystem->Play(this);
        return;
    }
    m_iPlayState = PS_STOPPED;
    m_pAudioSystem->Stop(this);
}

void AudioSource::SetLoopCount(int32_t count)
{
    // A count of -5 is stored as -1.
    m_iLoopCount = std::max(count, -1);
    AudioContext* pContext = m_pAudioSystem ? m_pAudioSystem->GetAudioContext() : nullptr;
    if (!pContext)
        return;
    // A looping source with count 0 sends -1 and with count 3 sends 3; a source that does not loop
    // sends 0 whatever the count.
    for (auto& [pSound, vSlots] : m_mChannelSlots)
        for (ChannelSlot& slot : vSlots)
            pContext->SetLoopCount(slot.m_Channel, m_bLooping ? GetChannelLoopCount() : 0);
}

// Stores the source's own volume, 12 becoming 10, and sends the channels its product with the
// master volume: a master of 0.5 and a volume of 2 give 1.
void AudioSource::SetVolume(float volume)
{
    // A NaN from a file counts as silence.
    m_fVolume = volume == volume ? std::clamp(volume, 0.0f, kMaxVolume) : 0.0f;
    AudioContext* pContext = m_pAudioSystem ? m_pAudioSystem->GetAudioContext() : nullptr;
    if (!pContext)
        return;
    for (auto& [pSound, vSlots] : m_mChannelSlots)
        for (ChannelSlot& slot : vSlots)
            pContext->SetVolume(slot.m_Channel, m_pAudioSystem->GetMasterVolume() * m_fVolume);
}

float AudioSource::GetPlaybackPosition() const
{
    // A length of 0 would otherwise be a divisor below.
    if (!m_pCurrentSound || m_pCurrentSound->GetLength() <= 0.0f || m_mChannelSlots.empty())
        return 0.0f;
    auto found = m_mChannelSlots.find(m_pCurrentSound);
    if (found == m_mChannelSlots.end() || m_uiCurrentSlot >= found->second.size())
        return 0.0f;
    // Slot positions are in seconds: 3 in a sound of 12 gives 0.25.
    return found->second[m_uiCurrentSlot].m_fPosition / m_pCurrentSound->GetLength();
}

void AudioSource::SetPlaybackPosition(float fraction)
{
    // The lookup only compares the pointer, so a null current sound may be tested after it.
    auto found = m_mChannelSlots.find(m_pCurrentSound);
    if (!m_pCurrentSound || found == m_mChannelSlots.end())
        return;
    // NaN is the one value unequal to itself, and clamp would let it through; it becomes 0. A
    // fraction of 0.5 in a sound of 12 seconds stores 6.
    const float clamped = fraction == fraction ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
    for (ChannelSlot& slot : found->second)
        slot.m_fPosition = clamped * m_pCurrentSound->GetLength();
}

void AudioSource::SetPlaybackPositionSeconds(float seconds)
{
    auto found = m_mChannelSlots.find(m_pCurrentSound);
    if (!m_pCurrentSound || found == m_mChannelSlots.end())
        return;
    // Seconds are limited to the sound's length, so 20 in a sound of 12 is stored as 12.
    const float clamped = seconds == seconds ? std::clamp(seconds, 0.0f, m_pCurrentSound->GetLength()) : 0.0f;
    for (ChannelSlot& slot : found->second)
        slot.m_fPosition = clamped;
}

// Music and 3D placement exclude each other. Switching 3D on ends the music role and stops the
// source; switching it off changes nothing else.
void AudioSource::Set3DAudio(bool b3DAudio)
{
    if (b3DAudio == m_b3DAudio)
        return;
    m_b3DAudio = b3DAudio;
    if (m_b3DAudio && m_bIsBGM)
    {
        m_bIsBGM = false;
        m_iPlayState = PS_STOPPED;
        if (m_pAudioSystem)
            m_pAudioSystem->Stop(this);
    }
}

// Giving up the music role does not bring 3D back: after true and then false, the source is
// neither music nor positioned.
void AudioSource::SetIsBGM(bool bIsBGM)
{
    if (bIsBGM == m_bIsBGM)
        return;
    m_bIsBGM = bIsBGM;
    m_iPlayState = PS_STOPPED;
    if (m_pAudioSystem)
        m_pAudioSystem->Stop(this);
    if (m_bIsBGM)
        m_b3DAudio = false;
}

void AudioSource::PlayAsBGM(float fadeSeconds)
{
    // Only a source that was not music yet is stopped; one that already is goes straight to
    // SwitchMusic and is not interrupted here.
    if (!m_bIsBGM)
    {
        m_bIsBGM = true;
        m_iPlayState = PS_STOPPED;
        if (m_pAudioSystem)
            m_pAudioSystem->Stop(this);
        m_b3DAudio = false;
    }
    if (m_pAudioSystem)
        m_pAudioSystem->SwitchMusic(this, fadeSeconds);
}

// Loop Start and Loop End are read-only because SetLoopRange derives them from the sound. Playback
// Position uses the setter that takes a fraction, not seconds.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<AudioSource>("AudioSource")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("File", (&AudioSource::GetFile, &AudioSource::SetFile),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(RPT_FILE_EXTENSION, std::string("ogg")))
        .KM_PROPERTY("Looping", (&AudioSource::GetLooping, &AudioSource::SetLooping),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Loop Count", (&AudioSource::GetLoopCount, &AudioSource::SetLoopCount),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .property_readonly("Loop Start", &AudioSource::GetLoopStart)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property_readonly("Loop End", &AudioSource::GetLoopEnd)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Volume", (&AudioSource::GetVolume, &AudioSource::SetVolume),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Play", (&AudioSource::IsPlay, &AudioSource::SetPlay), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Playback Position", (&AudioSource::GetPlaybackPosition, &AudioSource::SetPlaybackPosition),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("3D Audio", (&AudioSource::Get3DAudio, &AudioSource::Set3DAudio),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Auto Play", (&AudioSource::GetAutoPlay, &AudioSource::SetAutoPlay),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Is BGM", (&AudioSource::GetIsBGM, &AudioSource::SetIsBGM),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}
