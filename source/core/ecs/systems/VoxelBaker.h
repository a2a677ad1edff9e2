#pragma once
// Writes voxel renderers into the world: every model voxel into the render context's colour volume
// and, for static entities, into the physics grid, so that models are drawn, collided against and
// destroyed like terrain. Unbaking clears exactly the cells a bake wrote.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class PhysicsSystem;
class RenderContext;
class RenderSystem;
class VoxRenderer;
struct VoxelBakeState;
struct VoxModelFrame;

class VoxelBaker
{
public:
    VoxelBaker(RenderContext* pRenderContext, RenderSystem* pRenderSystem, PhysicsSystem* pPhysicsSystem);
    virtual ~VoxelBaker() = default;
    VoxelBaker(const VoxelBaker&) = delete;
    VoxelBaker& operator=(const VoxelBaker&) = delete;

    // Re-bakes the renderers that changed, or all of them while the render system asks for it.
    virtual void BakeAll();
    // A null state means the renderer's own. Returns the cells written, or null when nothing was baked.
    virtual const std::vector<uint32_t>* Bake(VoxRenderer* pRenderer, VoxelBakeState* pState);
    virtual void Unbake(VoxRenderer* pRenderer, VoxelBakeState* pState);

    // How far the frame's tight box sits from frame 0's (y pointing down the model), which keeps an
    // animated model anchored to its first frame; zero for models of fewer than two frames.
    static glm::vec3 GetFrameAnchorOffset(const VoxModelFrame& frame);

private:
    // Null when the colour volume does not match the grid (no render context, or not yet sized).
    uint32_t* GetColorCells() const;
    void MarkVolumeChanged(const glm::ivec3& cell);
    bool IsQuitting() const;
    // False for a scale whose copies of the frame's voxels outnumber the grid's cells; the error is
    // logged when the state's scale was not refused already.
    bool IsBakeableScale(const VoxRenderer& renderer, VoxelBakeState& state, const glm::vec3& scale,
                         uint32_t uiGridCells) const;
    // A renderer read back with its chunk has no cell list: its static voxels are found by its bounds.
    void UnbakeByBounds(VoxRenderer* pRenderer, const VoxelBakeState& state, uint32_t* pCells);

    RenderContext* m_pRenderContext;
    RenderSystem* m_pRenderSystem;
    PhysicsSystem* m_pPhysicsSystem;
};
