#pragma once
// Puts one frame of a voxel model into the world at its entity's transform. It draws nothing itself:
// the render system bakes its voxels into the colour volume (and, for static entities, into the
// physics grid) and submits its instance record and debug box.
#include <cstdint>
#include <string>
#include <utility>

#include <glm/glm.hpp>

#include "core/Event.h"
#include "core/ecs/Component.h"
#include "core/ecs/components/VoxelBakeState.h"

class VoxModel;
class RenderSystem;
struct VoxModelFrame;

class VoxRenderer final : public Component
{
public:
    explicit VoxRenderer(Entity* pOwner);
    ~VoxRenderer() override;

    // The one place the frame changes; with bAddReference a new model gains a reference here.
    void SetModelFrame(const VoxModelFrame* pFrame, bool bAddReference);
    // Takes over the caller's reference, and gives it back when it shows nothing of the model: while
    // an active animator drives the entity, for a model without frames, or when the model is already
    // the one shown.
    void SetModel(VoxModel* pModel);
    void SetFile(const std::string& sPath);
    const std::string& GetFile() const { return m_sFile; }
    // The box around the eight transformed corners of the frame; a point at the origin without one.
    std::pair<glm::vec3, glm::vec3> GetWorldBounds() const;

    const VoxModelFrame* GetModelFrame() const { return m_pModelFrame; }
    uint32_t GetOverrideColor() const { return m_uiOverrideColor; }
    // A changed colour only shows once the voxels are baked again.
    void SetOverrideColor(uint32_t uiColor)
    {
        if (uiColor == m_uiOverrideColor)
            return;
        m_uiOverrideColor = uiColor;
        m_bRebake = true;
    }
    uint32_t GetHighlight() const { return m_uiHighlight; }
    void SetHighlight(uint32_t uiHighlight) { m_uiHighlight = uiHighlight; }
    bool GetRoundOnAxis() const { return m_bRoundOnAxis; }
    void SetRoundOnAxis(bool bRound) { m_bRoundOnAxis = bRound; }
    uint32_t GetLimitRotationAngle() const { return m_uiLimitRotationAngle; }
    void SetLimitRotationAngle(uint32_t uiDegrees) { m_uiLimitRotationAngle = uiDegrees % 360u; }

    // Forces the next render step to bake the renderer whatever else changed.
    bool m_bRebake = false;
    bool m_bFrameChanged = false;
    // Set by the chunk storage when the model's voxels already came back with its chunk.
    bool m_bBakedInChunk = false;
    VoxelBakeState m_BakeState;
    // Set when the render system registers the renderer.
    RenderSystem* m_pRenderSystem = nullptr;

    Event<VoxRenderer*> OnModelChanged;

    RTTR_ENABLE(Component)

private:
    const VoxModelFrame* m_pModelFrame = nullptr;
    uint32_t m_uiOverrideColor = 0;
    uint32_t m_uiHighlight = 2;
    std::string m_sFile;
    uint32_t m_uiLimitRotationAngle = 90;
    bool m_bRoundOnAxis = false;
};
