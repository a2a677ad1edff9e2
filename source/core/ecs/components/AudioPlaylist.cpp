/*
 * Switches the entity's AudioSource between the sounds of a list by index. The target is looked up
 * on awake and enable and dropped on disable; LoadClip hands it a clip's sound, loop range and
 * path, and SetCurrentAudio also starts playback.
 */
#include "core/ecs/components/AudioPlaylist.h"

#include <algorithm>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/serialization/TypedAccess.h"
#include "resources/FMODSoundReference.h"

AudioPlaylist::AudioPlaylist(Entity* pOwner) : Component(pOwner)
{
    m_vRequiredTypes.push_back(rttr::type::get<AudioSource>());
}

AudioPlaylist::~AudioPlaylist()
{
    ClearClips();
}

void AudioPlaylist::FindTarget()
{
    m_pTarget = m_pOwner ? m_pOwner->GetComponent<AudioSource>() : nullptr;
}

void AudioPlaylist::Awake()
{
    FindTarget();
}

void AudioPlaylist::OnEnabled()
{
    FindTarget();
}

void AudioPlaylist::OnDisabled()
{
    m_pTarget = nullptr;
}

void AudioPlaylist::LoadClip(uint32_t index)
{
    // Stored even when nothing can be loaded, so the index may name no clip, a null entry or one
    // chosen without a target.
    m_uiCurrentIndex = index;
    if (index >= m_vClips.size() || !m_vClips[index] || !m_pTarget)
        return;
    FMODSoundReference* pClip = m_vClips[index];
    // The reference is the target's: it gives one back per distinct sound when it goes.
    const bool bNewToTarget = !m_pTarget->HoldsSound(pClip);
    // This adds the sound to the target's map, so HoldsSound has to be asked before it. It also
    // makes the clip current, which SetLoopRange relies on when start and end are equal.
    m_pTarget->AcquireChannelSlot(pClip);
    m_pTarget->SetLoopRange(pClip->GetLoopStart(), pClip->GetLoopEnd());
    if (bNewToTarget)
        pClip->AddReference();
    // SetFile would request the sound again and take another slot.
    m_pTarget->SetFileDirectly(pClip->GetPath());
}

void AudioPlaylist::SetCurrentAudio(uint32_t index)
{
    // With 3 clips, index 7 becomes 3: LoadClip stores it and returns, and whatever is playing
    // goes on.
    index = std::min(index, static_cast<uint32_t>(m_vClips.size()));
    if (index == m_uiCurrentIndex)
        return;
    LoadClip(index);
    if (index >= m_vClips.size() || !m_vClips[index] || !m_pTarget)
        return;
    m_pTarget->SetPlayState(AudioSource::PS_PLAYING);
    if (AudioSystem* pSystem = m_pTarget->GetAudioSystem())
        pSystem->Play(m_pTarget);
}

void AudioPlaylist::ClearClips()
{
    // The clips are the animation's; the list holds no reference of its own.
    m_vClips.clear();
}

// The property is set through LoadClip, so writing it selects a clip without playing it and does
// not lower the index.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<AudioPlaylist>("AudioPlaylist")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Current Audio", (&AudioPlaylist::GetCurrentAudio, &AudioPlaylist::LoadClip),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}
