/*
 * Notes who played which sound before letting the engine's audio context play it. PlaySound gets
 * only a channel, so the owner is found by searching the current world's audio sources for the
 * slot holding that very channel.
 */
#include "game/harness/RecordingAudioContext.h"

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/components/AudioSource.h"
#include "resources/FMODSoundReference.h"

namespace
{
// The audio system hands over the channel of the source's own slot, so the slot's address names the
// source.
const Entity* OwnerOfChannel(const World* pWorld, const audio::Channel& channel)
{
    if (!pWorld)
        return nullptr;
    for (const Entity* pEntity : pWorld->GetEntities())
    {
        auto* pSource = pEntity->GetComponent<AudioSource>();
        if (!pSource)
            continue;
        // Slots are walked by reference: a copy would have another address and never match.
        for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
            for (const AudioSource::ChannelSlot& slot : vSlots)
                if (&slot.m_Channel == &channel)
                    return pEntity;
    }
    return nullptr;
}
} // namespace

RecordingAudioContext::RecordingAudioContext(Platform* pPlatform, Logger* pLogger, audio::Sink* pSink,
                                             const WorldManager& worlds)
    : FMODContext(pPlatform, pLogger, pSink), m_Worlds(worlds)
{
}

void RecordingAudioContext::PlaySound(FMODSoundReference* pSound, audio::Channel& channel, const glm::vec3& position,
                                      float volume, bool bPaused)
{
    PlayedSound played;
    // A null sound is still recorded, with an empty file name.
    played.m_sFile = pSound ? pSound->GetPath() : std::string();
    if (const Entity* pOwner = OwnerOfChannel(m_Worlds.GetCurrentWorld(), channel))
    {
        // Id and name are copied, so the record stays readable after the entity is gone.
        played.m_uiEntityId = pOwner->GetId();
        played.m_sEntityName = pOwner->GetName();
    }
    m_vPlayed.push_back(played);
    FMODContext::PlaySound(pSound, channel, position, volume, bPaused);
}
