#pragma once
// "Voxel": one box (a 14-vertex strip) per voxel-model record, shaded by marching the colour volume
// inside it and compositing the particle target. Two frames: it draws into frame 0 while the screen
// samples frame 1, and the frame sequence trades their resources once an image is finished. It
// keeps the brick occupancy of the colour volume that its walks step through.
//
// An image with particles is one draw of every box at the depth of its hit, in which a fragment
// behind a nearer box's skips its shadow walk: the shadowed shader keeps the nearest depth written
// so far at each pixel. An image without particles leaves the particle target unread and is up to
// two draws: first the boxes that take their hit's depth, then those drawn at their faces' depth
// (see OrderByDepthSource), which the device tests before it shades them, so that what is already
// drawn in front of them is never shaded. Neither of those shaders writes the nearest-hit store: the
// software device finishes what it has drawn before a second draw that binds a store written.
//
// After the boxes, two draws over the whole image stand in for its clears: the sky wherever no box
// wrote a depth, then the depth back to the far plane for the next image. Clears at the start would
// be filled one at a time by the software device's submitting thread, or finished apart from the
// boxes, each at the cost of a whole pass.
#include "core/platform/rendering/BrickOccupancy.h"
#include "core/platform/rendering/dx12/DXRenderPass.h"

// The voxel pass's pixel shaders, which cast shadow rays or not alike.
struct VoxelPixelShaders
{
    Shader* m_pWithParticles = nullptr;
    // For images without particles: the boxes that take their hit's depth, and the others.
    Shader* m_pNoParticles = nullptr;
    Shader* m_pFaceDepth = nullptr;
};

// The background's shaders: the full-screen triangle on the far plane, and the sky.
struct VoxelBackgroundShaders
{
    Shader* m_pVertex = nullptr;
    Shader* m_pSky = nullptr;
};

class VoxelPass final : public DXRenderPass
{
public:
    // bShadows says whether the pixel shaders cast shadow rays: only the one with particles of those
    // keeps the nearest-hit store.
    VoxelPass(DX12RenderContext* pContext, Shader* pVertexShader, const VoxelPixelShaders& pixelShaders,
              const VoxelBackgroundShaders& backgroundShaders, bool bShadows, Sampler* pPointSampler,
              DXStructuredBuffer* pColorVolume, DXBuffer* pCameraData, DXBuffer* pModelData, DXView* pParticles);
    ~VoxelPass() override;
    void Begin(CommandEngine* pEngine) override;
    void OnResize(const glm::uvec2& size) override;
    // An image that is drawn needs no clear: its background covers what the boxes leave, and the
    // depth is at the far plane from the image before, once the first clear has put it there.
    void ClearTargets(CommandEngine* pEngine) override;
    // Every variant draws its instance at its own pipeline, so that each one is compiled.
    void WarmUp(CommandEngine* pEngine) override;
    // How many of the uploaded records, from the first, take their hit's depth; images without
    // particles draw those after them at their faces' depth.
    void SetHitDepthBoxCount(uint32_t uiCount) { m_uiHitDepthBoxCount = uiCount; }

    // Called with what the volume's writers changed, while no voxel image is drawn.
    void UpdateOccupancy(const uint32_t* puiCells, const glm::uvec3& volumeSize, const ColorVolumeChanges& changes);
    const BrickOccupancy& GetOccupancy() const { return m_Occupancy; }
    const DXBuffer* GetNearestHits() const { return m_pNearestHits; }

protected:
    void Draw(dx::GraphicsCommandList* pList) override;

private:
    void BuildBackground(const VoxelBackgroundShaders& shaders);
    void DrawBoxes(dx::GraphicsCommandList* pList);
    void DrawBackground(dx::GraphicsCommandList* pList);
    void UploadOccupancy();
    // One word a pixel of the image after a header holding the image's width.
    void SizeNearestHits();
    void ClearNearestHits();

    dx::Ref<dx::PipelineState> m_pSky;
    dx::Ref<dx::PipelineState> m_pDepthReset;
    bool m_bDepthAtFar = false;
    DXBuffer* m_pModelData;
    DXStructuredBuffer* m_pBrickData;
    DXBuffer* m_pNearestHits;
    bool m_bShadows;
    uint32_t m_uiHitDepthBoxCount = 0;
    BrickOccupancy m_Occupancy;
};
