#pragma once
// The world's drawing: collects the drawable components, bakes voxel models into the colour volume
// (through its VoxelBaker), submits per frame the model and floor instance records, the sprites in
// layer order and the text windows, paints the floor and drives the screen fade.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "core/ecs/ComponentSystem.h"
#include "core/ecs/systems/VoxelBaker.h"

class Entity;
class PhysicsSystem;
class RenderContext;
class SpriteRenderer;
class TextRenderer;
class VoxAnimator;
class VoxRenderer;

class RenderSystem : public ComponentSystem
{
public:
    static constexpr uint32_t kDebugBoxColor = 0xFFFACE87u;
    static constexpr uint32_t kPlainFloorColor = 0xFF323232u;

    explicit RenderSystem(World* pWorld);
    ~RenderSystem() override;

    // Sizes and clears the colour volume, paints the floor, starts the fade-in of a game and asks
    // the next render step to bake every renderer.
    void Initialize() override;
    bool CanProcess(Component* pComponent) override;
    void OnComponentAdded(Component* pComponent) override;
    void OnComponentRemoved(Component* pComponent) override;
    void FixedTick(const GameTimer& timer) override;
    void PostFixedTick(const GameTimer& timer) override;
    void PostTick(float deltaSeconds) override;

    // The world's render step, run only in frames in which a fixed step ran.
    void Render(const GameTimer& timer);
    // Tiles the ground texture over the bottom layer of the world, or paints it plain grey.
    void UpdateFloor(const std::string& sGroundTexture);
    const std::string& GetFloorTexture() const { return m_sFloorTexture; }
    // A value not above 0 gives one second.
    void SetFadeDuration(float fSeconds);
    bool IsFadedOut() const;
    // (w / 1280, h / 720) of the render resolution.
    glm::vec2 GetScreenScale() const;

    RenderContext* GetRenderContext() const { return m_pRenderContext; }
    PhysicsSystem* GetPhysicsSystem() const { return m_pPhysicsSystem; }
    VoxelBaker& GetBaker() { return m_Baker; }
    const std::vector<VoxRenderer*>& GetVoxRenderers() const { return m_vVoxRenderers; }
    const std::vector<VoxAnimator*>& GetVoxAnimators() const { return m_vVoxAnimators; }
    const std::vector<TextRenderer*>& GetTextRenderers() const { return m_vTextRenderers; }
    const std::vector<SpriteRenderer*>& GetSpriteRenderers() const { return m_vSpriteRenderers; }

    // Set at creation and by Initialize: the next render step unbakes and bakes every renderer.
    bool m_bRebakeAll = true;
    // True fades the screen toward black; the world clears it when it resumes.
    bool m_bFadeOut = false;

private:
    // Zeroes both copies when the volume kept its size; the fade of a game starts from black.
    void PrepareVolumeAndFade();
    // Both copies of the colour volume.
    void ClearVolume();
    void OnResumed();
    // Copies the colours of the grid's solid voxels (floor, terrain, static models) into the volume.
    void RestoreVolumeFromGrid();
    void OnStaticChanged(Entity* pEntity);
    void DetectChange(VoxRenderer* pRenderer);
    void SubmitModel(VoxRenderer* pRenderer);
    void SubmitFloor();
    void DrawTextWindows();
    void SubmitSprite(SpriteRenderer* pSprite);

    uint32_t m_uiSizeX = 0;
    uint32_t m_uiSizeY = 0;
    uint32_t m_uiSizeZ = 0;
    uint32_t m_uiCellCount = 0;
    RenderContext* m_pRenderContext = nullptr;
    std::vector<VoxRenderer*> m_vVoxRenderers;
    std::vector<VoxAnimator*> m_vVoxAnimators;
    std::vector<TextRenderer*> m_vTextRenderers;
    std::vector<SpriteRenderer*> m_vSpriteRenderers;
    PhysicsSystem* m_pPhysicsSystem = nullptr;
    VoxelBaker m_Baker;
    std::string m_sFloorTexture;
};
