#pragma once
// An indexed list of sounds that the AudioSource on the same entity switches between: the voxel
// animator fills it with the sounds of its frames and selects the entry of the frame it shows.
#include <cstdint>
#include <vector>

#include "core/ecs/Component.h"

class AudioSource;
class FMODSoundReference;

class AudioPlaylist : public Component
{
public:
    explicit AudioPlaylist(Entity* pOwner);
    ~AudioPlaylist() override;

    void Awake() override;
    void OnEnabled() override;
    void OnDisabled() override;

    // Makes the clip the target's current sound without playing it. The target holds one reference per
    // distinct clip it was given, however often the clip is loaded.
    void LoadClip(uint32_t index);
    // Loads and plays the clip unless it is the current one; an index past the list is lowered to the
    // clip count, which names no clip.
    void SetCurrentAudio(uint32_t index);
    uint32_t GetCurrentAudio() const { return m_uiCurrentIndex; }
    void ClearClips();

    // Entries may be null; the animator writes them directly.
    std::vector<FMODSoundReference*>& GetClips() { return m_vClips; }
    AudioSource* GetTarget() const { return m_pTarget; }

    RTTR_ENABLE(Component)

private:
    void FindTarget();

    AudioSource* m_pTarget = nullptr;
    std::vector<FMODSoundReference*> m_vClips;
    uint32_t m_uiCurrentIndex = 0;
};
