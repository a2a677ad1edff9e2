#pragma once
// Everything the physics system hands the renderer, in one place: the colour volume it mirrors voxel
// changes into, the particle records it writes each step, and its debug shapes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "core/ecs/systems/physics/ParticleRecord.h"

class RenderContext;
class World;

class PhysicsRenderLink
{
public:
    // A cell's new colour, by the world position of its low corner.
    struct ColorEdit
    {
        glm::vec3 m_vWorld{0.0f};
        uint32_t m_uiColor = 0;
    };

    PhysicsRenderLink(World* pWorld, uint32_t uiMaxParticles);

    // The colour volume's cells when it holds exactly uiCellCount of them, else null: a volume set
    // here, else the render context's current copy.
    uint32_t* GetColorCells(size_t uiCellCount) const;
    // A change drawn beside the cells (the particles): raises the render context's changed flag as well.
    void MarkColorChanged();
    // A cell of the colour volume was written: the render context is told which.
    void MarkColorCellChanged(const glm::ivec3& cell);
    bool IsColorChanged() const { return m_bColorChanged; }
    void ClearColorChanged() { m_bColorChanged = false; }
    // Points the mirror at a volume of its own (a headless world, a test).
    void SetColorVolume(uint32_t* puiCells, size_t uiCount);

    // While the chunk system fills the volume's other copy for a window move, voxel changes are kept,
    // so that they can be written into that copy once it is current instead of being lost with the
    // copy that was current when they happened.
    void StartRecordingEdits();
    void RecordEdit(const glm::vec3& world, uint32_t uiColor);
    // Stops recording.
    std::vector<ColorEdit> TakeRecordedEdits();

    // Where this step's particle records go: the render context's particle buffer, sized to the
    // particle capacity, or without one a buffer of the link's own.
    ParticleRecord* GetParticles();
    // Tells the render context how many records to draw.
    void SetParticleCount(uint32_t uiCount);
    uint32_t GetParticleCount() const { return m_uiParticleCount; }

    void DrawDebugBox(const glm::vec3& centre, const glm::vec3& halfExtents, uint32_t uiColor);
    void DrawDebugLine(const glm::vec3& start, const glm::vec3& end, uint32_t uiColor);
    void DrawDebugSphere(const glm::vec3& centre, float fRadius, uint32_t uiColor);

private:
    // The application's render context; none for a world without an application or a headless run
    // that never created one.
    RenderContext* GetRenderContext() const;

    World* m_pWorld;
    uint32_t m_uiMaxParticles;
    uint32_t* m_puiColorCells = nullptr;
    size_t m_uiColorCellCount = 0;
    bool m_bColorChanged = false;
    bool m_bRecordingEdits = false;
    std::vector<ColorEdit> m_vEdits;
    // Only allocated while no render context takes the records.
    std::vector<ParticleRecord> m_vParticles;
    uint32_t m_uiParticleCount = 0;
};
