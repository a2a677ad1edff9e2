#pragma once
// Plays frame animations on the entity's VoxRenderer: a list of animation files (one model per file,
// one frame per step), a frame clock advanced in fixed steps, and each frame's sound selected in the
// entity's AudioPlaylist.
#include <cstdint>
#include <string>
#include <vector>

#include "core/ecs/Component.h"

class AudioPlaylist;
class AudioSource;
class VoxModel;
class VoxRenderer;

class VoxAnimator : public Component
{
public:
    static constexpr uint32_t kNoAnimation = 0xFFFFFFFFu;

    explicit VoxAnimator(Entity* pOwner);
    ~VoxAnimator() override;

    void Awake() override;
    void Start() override;
    void OnEnabled() override;
    void OnDisabled() override;

    // The render system's fixed step: advances the frame clock by dt seconds.
    void AdvanceClock(float dt);

    // By value: the getter computes its text, and reflection wants one type for both.
    void SetFile(std::string sPath);
    std::string GetFile() const;
    void PlayAnimation(const std::string& sPath);
    void SetAnimationIndex(uint32_t uiIndex);
    uint32_t GetAnimationIndex() const { return m_uiCurrentAnimation; }
    void SetAnimations(const std::vector<std::string>& vPaths);
    const std::vector<std::string>& GetAnimations() const { return m_vAnimationPaths; }
    // Only for a slot up to the count; the count itself appends a slot.
    void SetAnimationPath(const std::string& sPath, uint32_t uiSlot);
    void RemoveAnimation(uint32_t uiSlot);
    uint32_t FindAnimation(const std::string& sPath) const;
    void SetFrame(uint32_t uiFrame);
    void ApplyAnimation(uint32_t uiFrame);

    uint32_t GetCurrentFrame() const { return m_uiCurrentFrame; }
    void SetCurrentFrame(uint32_t uiFrame) { m_uiCurrentFrame = uiFrame; }
    uint32_t GetFramesPerSecond() const { return m_uiFramesPerSecond; }
    void SetFramesPerSecond(uint32_t uiFramesPerSecond) { m_uiFramesPerSecond = uiFramesPerSecond; }
    VoxRenderer* GetRenderer() const { return m_pRenderer; }
    const std::vector<VoxModel*>& GetAnimationModels() const { return m_vAnimationModels; }
    AudioPlaylist* GetPlaylist() const { return m_pPlaylist; }

    float m_fPlaybackSpeed = 1.0f;

    RTTR_ENABLE(Component)

private:
    void FindRenderer();
    // The model of the current slot, or null when the slot is out of range or empty.
    VoxModel* GetCurrentModel() const;
    // What PlayAnimation does after choosing the index.
    void ShowCurrentAnimation();

    VoxRenderer* m_pRenderer = nullptr;
    AudioSource* m_pAudioSource = nullptr;
    AudioPlaylist* m_pPlaylist = nullptr;
    std::vector<std::string> m_vAnimationPaths;
    std::vector<VoxModel*> m_vAnimationModels;
    bool m_bHasFrameSounds = false;
    uint32_t m_uiCurrentAnimation = 0;
    uint32_t m_uiCurrentFrame = 0;
    uint32_t m_uiFramesPerSecond = 10;
    float m_fFrameTimer = 0.0f;
    VoxModel* m_pFileModel = nullptr;
};
