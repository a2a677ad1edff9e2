/*
 * Plays the audio sources of one world through the shared audio context and keeps a registered
 * play state for each of them. Sound effects use channel slots stored in their source, while music
 * uses the context's single music channel, whose holder and waiting successor are remembered here.
 * Tick runs a fade between two pieces of music; PostTick places the listener, detects finished
 * sounds and moves the channels. Pausing the world leaves the registered states untouched, and
 * resuming relies on them to know what to start again.
 */
#include "core/ecs/systems/AudioSystem.h"

#include <algorithm>

#include "core/ecs/Camera.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/platform/audio/AudioContext.h"
#include "standins/profiler/Profiler.h"
#include "resources/FMODSoundReference.h"

namespace
{
bool IsUnset(const glm::vec3& position)
{
    // Exact comparison is enough, because the marker is assigned and not computed.
    return position.x == AudioSource::kUnsetPosition && position.y == AudioSource::kUnsetPosition &&
           position.z == AudioSource::kUnsetPosition;
}

// Where the listener is when the world has no main camera.
struct ListenerPlacement
{
    glm::vec3 m_vPosition{0.0f};
    glm::vec3 m_vForward{0.0f, 0.0f, 1.0f};
    glm::vec3 m_vUp{0.0f, 1.0f, 0.0f};
};
} // namespace

AudioSystem::AudioSystem(World* pWorld) : ComponentSystem(pWorld)
{
    if (WorldServices* pServices = pWorld ? pWorld->GetServices() : nullptr)
        m_pAudioContext = pServices->GetAudioContext();
    if (pWorld)
    {
        // The system itself is passed as the key, which the destructor uses to unsubscribe both
        // handlers.
        pWorld->OnPause.Subscribe(Delegate<World*>([this](World* pPaused) { OnWorldPaused(pPaused); }, this));
        pWorld->OnResume.Subscribe(Delegate<World*>([this](World* pResumed) { OnWorldResumed(pResumed); }, this));
    }
}

AudioSystem::~AudioSystem()
{
    if (m_pWorld)
    {
        // The handlers capture this system, so they must be gone before it is.
        m_pWorld->OnPause.Unsubscribe(this);
        m_pWorld->OnResume.Unsubscribe(this);
    }
    for (auto& [pSource, state] : m_mSources)
        pSource->DetachAudioSystem();
}

bool AudioSystem::IsActive(const AudioSource& source)
{
    // A source without an owner is inactive, so code past this check may use the owner directly.
    return source.GetEnabled() && source.GetOwner() && source.GetOwner()->IsEnabled(true);
}

bool AudioSystem::IsWorldPlayed() const
{
    const WorldServices* pServices = m_pWorld ? m_pWorld->GetServices() : nullptr;
    return pServices && !pServices->IsEditing();
}

int32_t AudioSystem::GetRegisteredState(AudioSource* pSource) const
{
    auto found = m_mSources.find(pSource);
    // A result of -1 means the source is not registered.
    return found == m_mSources.end() ? -1 : found->second;
}

void AudioSystem::SetRegisteredState(AudioSource* pSource, int32_t state)
{
    // Sources are registered only through OnComponentAdded, which also ties them to their removal.
    auto found = m_mSources.find(pSource);
    if (found != m_mSources.end())
        found->second = state;
}

bool AudioSystem::CanProcess(Component* pComponent)
{
    return dynamic_cast<AudioSource*>(pComponent) != nullptr;
}

void AudioSystem::AutoPlay(AudioSource* pSource)
{
    if (!IsWorldPlayed() || !pSource->GetAutoPlay())
        return;
    if (pSource->GetIsBGM())
    {
        // Music starts through the source's own call, here without a fade.
        pSource->PlayAsBGM(0.0f);
        return;
    }
    pSource->SetPlayState(AudioSource::PS_PLAYING);
    Play(pSource);
}

void AudioSystem::Initialize()
{
    // The sources are copied first, so that nothing a source does while starting can disturb the
    // walk over the map.
    std::vector<AudioSource*> vSources;
    for (auto& [pSource, state] : m_mSources)
        vSources.push_back(pSource);
    for (AudioSource* pSource : vSources)
        AutoPlay(pSource);
}

void AudioSystem::OnComponentAdded(Component* pComponent)
{
    auto* pSource = dynamic_cast<AudioSource*>(pComponent);
    if (!pSource)
        return;
    // Registration comes before AutoPlay, because SetRegisteredState ignores sources that are not
    // in the map.
    m_mSources[pSource] = pSource->GetPlayState();
    AutoPlay(pSource);
}

void AudioSystem::OnComponentRemoved(Component* pComponent)
{
    auto* pSource = dynamic_cast<AudioSource*>(pComponent);
    if (!pSource)
        return;
    if (!pSource->GetFile().empty())
    {
        Stop(pSource);
        // Stop returns early without an audio context, so the channel handles are cleared here in
        // any case.
        for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
            for (AudioSource::ChannelSlot& slot : vSlots)
                slot.m_Channel = audio::Channel();
        pSource->ClearCurrentSound();
    }
    Forget(pSource);
}

void AudioSystem::Forget(AudioSource* pSource)
{
    m_mSources.erase(pSource);
    // The music plays on; only this system's hold on the source ends.
    if (m_pCurrentMusic == pSource)
        m_pCurrentMusic = nullptr;
    if (m_pPendingMusic == pSource)
    {
        m_pPendingMusic = nullptr;
        // An elapsed time equal to the duration is how this class marks that no fade is running,
        // so Tick will not hand over to a source that is gone.
        m_fFadeElapsed = m_fFadeDuration;
    }
}

void AudioSystem::Play(AudioSource* pSource)
{
    FMODSoundReference* pSound = pSource->GetCurrentSound();
    // A source that cannot play keeps its registered state, since the state is only changed below.
    if (!IsActive(*pSource) || !pSound || !m_pAudioContext)
        return;
    SetRegisteredState(pSource, AudioSource::PS_PLAYING);
    if (pSource->GetIsBGM())
    {
        // The music channel is this source's now, unless a fade is about to hand it over.
        if (pSource != m_pPendingMusic)
            m_pCurrentMusic = pSource;
        m_pAudioContext->PlayBGM(pSound, pSource->GetVolume(), pSource->GetLoopStart(), pSource->GetLoopEnd());
        return;
    }
    AudioSource::ChannelSlot* pSlot = pSource->AcquireChannelSlot(pSound);
    const glm::vec3 position = pSource->GetOwner()->GetTransform()->GetWorldPosition();
    // The master volume scales sound effects only; music above gets the source's volume alone.
    m_pAudioContext->PlaySound(pSound, pSlot->m_Channel, position, m_fMasterVolume * pSource->GetVolume(), false);
    m_pAudioContext->SetLoopCount(pSlot->m_Channel, pSource->GetChannelLoopCount());
    // Equal loop points, or a start after the end, mean that no loop region is set.
    if (pSource->GetLoopStart() < pSource->GetLoopEnd())
        m_pAudioContext->SetLoopPoints(pSlot->m_Channel, pSource->GetLoopStart(), pSource->GetLoopEnd());
}

void AudioSystem::Pause(AudioSource* pSource, bool bSetState)
{
    // The record changes even without an audio context. Passing false pauses the channels and
    // leaves the source counted as before.
    if (bSetState)
        SetRegisteredState(pSource, AudioSource::PS_PAUSED);
    if (!m_pAudioContext)
        return;
    for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
        for (AudioSource::ChannelSlot& slot : vSlots)
            m_pAudioContext->PauseChannel(slot.m_Channel);
}

void AudioSystem::Resume(AudioSource* pSource)
{
    // While the world is paused no channel may start again, whatever the source asks for.
    if (!m_pAudioContext || m_bWorldPaused || !IsActive(*pSource))
        return;
    bool bResumed = false;
    for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
    {
        for (AudioSource::ChannelSlot& slot : vSlots)
        {
            if (!slot.m_Channel || !m_pAudioContext->IsPlaying(slot.m_Channel))
                continue;
            m_pAudioContext->PlaySound(pSound, slot.m_Channel, glm::vec3(0.0f), 1.0f, false);
            bResumed = true;
        }
    }
    // If no channel was left to continue, the source is started anew.
    if (bResumed)
        SetRegisteredState(pSource, AudioSource::PS_PLAYING);
    else
        Play(pSource);
}

void AudioSystem::Stop(AudioSource* pSource)
{
    if (!m_pAudioContext)
        return;
    SetRegisteredState(pSource, AudioSource::PS_STOPPED);
    for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
    {
        for (AudioSource::ChannelSlot& slot : vSlots)
        {
            m_pAudioContext->StopChannel(slot.m_Channel);
            // Slots are emptied in place and not erased, so the loops over the map and its vectors
            // stay valid.
            slot = AudioSource::ChannelSlot{};
        }
    }
}

void AudioSystem::ApplyLoopPoints(AudioSource* pSource)
{
    if (!m_pAudioContext)
        return;
    // Reaches the channels a source already has; Play sets the points only on the channel it
    // starts.
    for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
        for (AudioSource::ChannelSlot& slot : vSlots)
            m_pAudioContext->SetLoopPoints(slot.m_Channel, pSource->GetLoopStart(), pSource->GetLoopEnd());
}

bool AudioSystem::UpdateFinished(AudioSource* pSource)
{
    if (!m_pAudioContext)
        return false;
    // A source without any occupied slot counts as finished.
    bool bFinished = true;
    for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
    {
        for (AudioSource::ChannelSlot& slot : vSlots)
        {
            if (!slot.m_Channel)
                continue;
            // The position is the one PostTick stored just before. With a length of 2.0, a
            // position of 2.0 ends the slot and 1.9 does not; a negative position never does.
            if (slot.m_fPosition >= 0.0f && slot.m_fPosition >= pSound->GetLength())
            {
                m_pAudioContext->StopChannel(slot.m_Channel);
                slot = AudioSource::ChannelSlot{};
            }
            else
            {
                bFinished = false;
            }
        }
    }
    if (bFinished)
        SetRegisteredState(pSource, AudioSource::PS_STOPPED);
    return bFinished;
}

void AudioSystem::PauseMusic(AudioSource* pSource)
{
    // No check for the audio context here or in StartMusic: SwitchMusic and Tick return before
    // calling them when there is none.
    m_pAudioContext->PauseBGM();
    // The music channel is shared, so the position has to be read before the next music takes it.
    pSource->SetPlaybackPositionSeconds(m_pAudioContext->GetPosition(m_pAudioContext->GetBGMChannel()));
    // The source's own "Play" stays as it was. Only the system stops counting it as playing: a source
    // still counted would take the music channel back from its successor when its world is uncovered.
    SetRegisteredState(pSource, AudioSource::PS_PAUSED);
}

void AudioSystem::StartMusic(AudioSource* pSource)
{
    // The source becomes the current music even when it has no sound to play.
    m_pCurrentMusic = pSource;
    if (FMODSoundReference* pSound = pSource->GetCurrentSound())
        m_pAudioContext->PlayBGM(pSound, pSource->GetVolume(), pSource->GetLoopStart(), pSource->GetLoopEnd());
}

void AudioSystem::SwitchMusic(AudioSource* pSource, float fadeSeconds)
{
    if (!m_pAudioContext)
        return;
    if (m_pPendingMusic)
    {
        // A switch asked for during a fade ends the fade at once.
        if (m_pCurrentMusic)
        {
            m_pCurrentMusic->SetPlayState(AudioSource::PS_PAUSED);
            Pause(m_pCurrentMusic, true);
        }
        // The successor moves up and the pending pointer is cleared before Play, so that Play
        // treats it as the holder of the music channel.
        m_pCurrentMusic = m_pPendingMusic;
        m_pPendingMusic = nullptr;
        m_fFadeElapsed = m_fFadeDuration;
        m_pCurrentMusic->SetPlayState(AudioSource::PS_PLAYING);
        Play(m_pCurrentMusic);
    }
    // The source asked for may be the one the ended fade has just started, and it should not start
    // twice.
    if (pSource == m_pCurrentMusic || pSource == m_pPendingMusic)
        return;
    if (fadeSeconds > 0.0f)
    {
        // The old music goes on for now; Tick lowers its volume and hands over once the time has
        // passed.
        m_pPendingMusic = pSource;
        m_fFadeDuration = fadeSeconds;
        m_fFadeElapsed = 0.0f;
        return;
    }
    if (m_pCurrentMusic)
        PauseMusic(m_pCurrentMusic);
    StartMusic(pSource);
}

void AudioSystem::Tick(float deltaSeconds)
{
    KM_PROFILE_EVENT("Audio");
    KM_PROFILE_FUNCTION();
    // Covers both a fade that has ended and none having been started.
    if (m_fFadeElapsed >= m_fFadeDuration || !m_pAudioContext)
        return;
    m_fFadeElapsed += deltaSeconds;
    // Without a music channel a volume would be kept for the next music; the fade is for this one.
    const bool bMusicPlays = static_cast<bool>(m_pAudioContext->GetBGMChannel());
    // With a duration of 2 and 0.5 elapsed the volume is 0.75. The last step may overshoot, and
    // 2.1 elapsed would give -0.05, hence the lower limit of 0.
    if (m_pCurrentMusic && bMusicPlays)
        m_pAudioContext->SetBGMVolume(std::max(0.0f, (m_fFadeDuration - m_fFadeElapsed) / m_fFadeDuration));
    if (m_fFadeElapsed < m_fFadeDuration)
        return;
    if (m_pCurrentMusic)
        PauseMusic(m_pCurrentMusic);
    if (AudioSource* pPending = m_pPendingMusic)
    {
        m_pPendingMusic = nullptr;
        // The fade has left the channel silent, so the successor's volume is set before it starts.
        if (bMusicPlays)
            m_pAudioContext->SetBGMVolume(pPending->GetVolume());
        StartMusic(pPending);
    }
}

void AudioSystem::PostTick(float)
{
    KM_PROFILE_EVENT("Audio");
    KM_PROFILE_FUNCTION();
    if (!m_pAudioContext)
        return;

    ListenerPlacement listener;
    if (Camera* pCamera = m_pWorld ? m_pWorld->GetMainCamera() : nullptr)
    {
        const Transform* pTransform = pCamera->GetTransform();
        listener.m_vPosition = pTransform->GetWorldPosition();
        listener.m_vForward = pTransform->GetForward();
        listener.m_vUp = pTransform->GetUp();
    }
    else if (!IsUnset(m_vLastListenerPosition))
    {
        // Without a camera the listener stays where it last was instead of jumping to the origin.
        listener.m_vPosition = m_vLastListenerPosition;
    }
    // On the first call the previous position becomes the current one, so the listener does not
    // appear to have moved.
    if (IsUnset(m_vLastListenerPosition))
        m_vLastListenerPosition = listener.m_vPosition;
    m_pAudioContext->SetListener(listener.m_vPosition, listener.m_vPosition - m_vLastListenerPosition,
                                 listener.m_vForward, listener.m_vUp);
    m_vLastListenerPosition = listener.m_vPosition;

    const audio::Channel music = m_pAudioContext->GetBGMChannel();
    FMODSoundReference* pMusic = m_pAudioContext->GetCurrentBGM();
    // Music from outside the BGM path is carried along with the listener, so it keeps no distance
    // to it.
    if (music && pMusic && !FMODSoundReference::IsBGMPath(pMusic->GetPath()))
        m_pAudioContext->Set3DAttributes(music, listener.m_vPosition, glm::vec3(0.0f));

    for (auto& [pSource, state] : m_mSources)
    {
        if (state != AudioSource::PS_PLAYING || !IsActive(*pSource))
            continue;
        AudioSource::ChannelSlotMap& slots = pSource->GetChannelSlots();
        // Positions must be refreshed before UpdateFinished, which compares them with the sound's
        // length.
        for (auto& [pSound, vSlots] : slots)
            for (AudioSource::ChannelSlot& slot : vSlots)
                if (slot.m_Channel)
                    slot.m_fPosition = m_pAudioContext->GetPosition(slot.m_Channel);
        // Music loops on its own channel until it is switched or stopped. An endlessly looping channel
        // never reaches its sound's end; one that loops a counted number of times does, and is over.
        if (!pSource->GetIsBGM() && UpdateFinished(pSource))
            pSource->SetPlayState(AudioSource::PS_STOPPED);

        // A source without 3D audio is placed at the listener with no velocity.
        glm::vec3 position = listener.m_vPosition;
        glm::vec3 velocity(0.0f);
        if (pSource->Get3DAudio())
        {
            position = pSource->GetOwner()->GetTransform()->GetWorldPosition();
            glm::vec3& lastPosition = pSource->GetLastPosition();
            // The first measured position is also taken as the previous one, which gives a
            // velocity of zero instead of a leap from the marker value.
            if (IsUnset(lastPosition))
                lastPosition = position;
            velocity = position - lastPosition;
            lastPosition = position;
        }
        for (auto& [pSound, vSlots] : slots)
            for (AudioSource::ChannelSlot& slot : vSlots)
                m_pAudioContext->Set3DAttributes(slot.m_Channel, position, velocity);
    }

    m_pAudioContext->Update();
}

void AudioSystem::OnWorldPaused(World*)
{
    m_bWorldPaused = true;
    if (!m_pAudioContext)
        return;
    // The channels are paused directly and the registered state stays playing, which is how
    // OnWorldResumed recognises them.
    for (auto& [pSource, state] : m_mSources)
    {
        if (state != AudioSource::PS_PLAYING || !IsActive(*pSource))
            continue;
        for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
            for (AudioSource::ChannelSlot& slot : vSlots)
                m_pAudioContext->PauseChannel(slot.m_Channel);
    }
}

void AudioSystem::OnWorldResumed(World*)
{
    // Cleared first, because Resume does nothing while it is set.
    m_bWorldPaused = false;
    // Collected before anything starts, since Play and Resume write to the states this loop reads.
    std::vector<AudioSource*> vResumed;
    for (auto& [pSource, state] : m_mSources)
        if (state == AudioSource::PS_PLAYING && IsActive(*pSource))
            vResumed.push_back(pSource);
    for (AudioSource* pSource : vResumed)
    {
        // Music has no channel slots for Resume to look through, so it goes straight to Play.
        if (pSource->GetIsBGM())
            Play(pSource);
        else
            Resume(pSource);
    }
}
