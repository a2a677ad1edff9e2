/*
 * Turns voxel models into cells of the world and takes them out again. BakeAll goes through the
 * render system's renderers, unbakes those that changed or are inactive and bakes the active ones
 * anew. Bake places a frame's voxels by the entity's transform, writes colours into the volume
 * and, for static entities, voxels into the grid, and keeps the indices of the written cells in
 * the bake state. Unbake reads that list back, shifted if the grid's origin has moved since, or
 * searches the renderer's bounds if there is no list. Both do nothing once a quit is requested.
 */
#include "core/ecs/systems/VoxelBaker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Logger.h"
#include "core/ecs/ComponentActivity.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "resources/VoxModel.h"

namespace
{
constexpr float kRoundStep = 45.0f;
// Above this angle a 45-degree snap has turned the model past its half turn on that axis.
constexpr float kRoundThreshold = 112.5f;

// The transform's all-zero quaternion stands for no rotation.
glm::quat UsableRotation(const glm::quat& rotation)
{
    if (rotation.w == 0.0f && rotation.x == 0.0f && rotation.y == 0.0f && rotation.z == 0.0f)
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return rotation;
}

// Snaps the rotation per Euler axis to multiples of the step; a turn past the threshold about x or z
// mirrors the model onto the neighbouring cell, which the offset moves it back from.
glm::quat SnapRotation(const glm::vec3& eulerDegrees, float fStep, float fThreshold, glm::vec3& offset)
{
    // Maps the angles into 0 to 360, so -90 becomes 270. With step 45 and threshold 112.5, a turn
    // of -90 about x snaps to 270 and moves the offset by one cell along z, while a turn of 100
    // snaps to 90 and moves nothing.
    glm::vec3 angles;
    for (int axis = 0; axis < 3; ++axis)
        angles[axis] = std::fmod(eulerDegrees[axis] + 360.0f, 360.0f);
    if (std::fabs(angles.x) > fThreshold)
        offset.z += 1.0f;
    if (std::fabs(angles.z) > fThreshold)
        offset.x += 1.0f;
    return glm::quat(glm::radians(glm::round(angles / fStep) * fStep));
}

// Undoes the index x + size.x * (y + size.y * z). For size (4, 3, 2), index 17 gives x = 17 % 4 =
// 1, y = 4 % 3 = 1 and z = 17 / 12 = 1.
glm::ivec3 CellOfIndex(uint32_t uiIndex, const glm::uvec3& size)
{
    return glm::ivec3(static_cast<int32_t>(uiIndex % size.x), static_cast<int32_t>((uiIndex / size.x) % size.y),
                      static_cast<int32_t>(uiIndex / (size.x * size.y)));
}
} // namespace

VoxelBaker::VoxelBaker(RenderContext* pRenderContext, RenderSystem* pRenderSystem, PhysicsSystem* pPhysicsSystem)
    : m_pRenderContext(pRenderContext), m_pRenderSystem(pRenderSystem), m_pPhysicsSystem(pPhysicsSystem)
{
}

uint32_t* VoxelBaker::GetColorCells() const
{
    // Cell indices come from the grid, so a volume of another size would be written at wrong
    // places or past its end.
    if (!m_pRenderContext || !m_pPhysicsSystem || m_pRenderContext->GetVolumeSize() != m_pPhysicsSystem->GetGrid().GetSize())
        return nullptr;
    return m_pRenderContext->GetColorCells();
}

void VoxelBaker::MarkVolumeChanged(const glm::ivec3& cell)
{
    m_pRenderContext->MarkColorCellChanged(glm::uvec3(cell));
}

bool VoxelBaker::IsBakeableScale(const VoxRenderer& renderer, VoxelBakeState& state, const glm::vec3& scale,
                                 uint32_t uiGridCells) const
{
    // Each voxel is copied once per started unit of scale on each axis. A scale read from a file can
    // ask for more copies than the grid has cells (or for none that a count can hold): such a model
    // stays unbaked instead of reserving and walking them. A frame without visible voxels counts as
    // one, so that its copy counts too are bounded before they become integers.
    const glm::dvec3 copies = glm::ceil(glm::abs(glm::dvec3(scale)));
    const double dVoxels = std::max(static_cast<double>(renderer.GetModelFrame()->m_uiVisibleCount), 1.0);
    const double dCells = dVoxels * copies.x * copies.y * copies.z;
    if (dCells <= static_cast<double>(uiGridCells))
    {
        state.m_bScaleRefused = false;
        return true;
    }
    // The flag limits the log to one entry for a run of refusals; an accepted scale clears it and
    // arms the message again.
    if (state.m_bScaleRefused)
        return false;
    state.m_bScaleRefused = true;
    World* pWorld = m_pRenderSystem->GetWorld();
    if (WorldServices* pServices = pWorld ? pWorld->GetServices() : nullptr)
        pServices->GetLogger().Log(kLogError, "Render",
                                   "Voxel model of entity " + std::to_string(renderer.GetOwner()->GetId()) +
                                       " left unbaked: its scale (" + std::to_string(scale.x) + ", " +
                                       std::to_string(scale.y) + ", " + std::to_string(scale.z) +
                                       ") copies its voxels into more cells than the voxel grid has");
    return false;
}

bool VoxelBaker::IsQuitting() const
{
    const World* pWorld = m_pRenderSystem->GetWorld();
    const WorldServices* pServices = pWorld ? pWorld->GetServices() : nullptr;
    return pServices && pServices->IsQuitRequested();
}

glm::vec3 VoxelBaker::GetFrameAnchorOffset(const VoxModelFrame& frame)
{
    const std::vector<VoxModelFrame>& vFrames = frame.m_pOwner->GetFrames();
    if (vFrames.size() < 2)
        return glm::vec3(0.0f);
    const VoxModelFrame& first = vFrames.front();
    // Half the shift of the lower corners plus half the shift of the upper ones is the shift of
    // the box centres: a first box from 0 to 10 and a frame from 2 to 10 give 0.5 * 2 + 0.5 * 0 =
    // 1.
    glm::vec3 offset = 0.5f * (frame.m_vMinimum - first.m_vMinimum) +
                       0.5f * ((frame.m_vMinimum + frame.m_vSize) - (first.m_vMinimum + first.m_vSize));
    offset.y = -offset.y;
    return offset;
}

void VoxelBaker::BakeAll()
{
    if (!m_pPhysicsSystem)
        return;
    const bool bRebakeAll = m_pRenderSystem->m_bRebakeAll;
    const glm::vec3 gridOrigin = m_pPhysicsSystem->GetGrid().m_vOrigin;
    for (VoxRenderer* pRenderer : m_pRenderSystem->GetVoxRenderers())
    {
        const bool bActive = IsComponentActive(pRenderer);
        VoxelBakeState& state = pRenderer->m_BakeState;
        // A static renderer already baked with its chunk counts as settled even when dirty; while
        // active, it takes m_bRebake or the flag for all renderers to bake it again.
        const bool bSettled = !state.m_bDirty || (pRenderer->m_bBakedInChunk && pRenderer->GetOwner()->IsStatic());
        if (!bRebakeAll && bActive && !pRenderer->m_bRebake && bSettled)
            continue;
        // Unbaking comes before the new transform is stored, since UnbakeByBounds searches around
        // the old m_vPosition.
        Unbake(pRenderer, &state);
        if (!bActive)
            continue;
        const Transform* pTransform = pRenderer->GetTransform();
        state.m_vPosition = glm::floor(pTransform->GetWorldPosition());
        state.m_qRotation = pTransform->GetWorldRotation();
        state.m_vScale = pTransform->GetWorldScale();
        state.m_vGridOrigin = gridOrigin;
        // Both marks are cleared whether or not Bake succeeds, so a refused model is not retried
        // on their account.
        state.m_bDirty = false;
        pRenderer->m_bRebake = false;
        Bake(pRenderer, &state);
    }
}

const std::vector<uint32_t>* VoxelBaker::Bake(VoxRenderer* pRenderer, VoxelBakeState* pState)
{
    const VoxModelFrame* pFrame = pRenderer->GetModelFrame();
    if (!pFrame || !m_pPhysicsSystem || IsQuitting())
        return nullptr;
    VoxelBakeState& state = pState ? *pState : pRenderer->m_BakeState;
    const Entity* pEntity = pRenderer->GetOwner();
    const bool bStatic = pEntity->IsStatic();
    const Transform* pTransform = pRenderer->GetTransform();
    const glm::vec3 p = pTransform->GetWorldPosition();
    const glm::vec3 s = pTransform->GetWorldScale();
    const glm::vec3 e = pTransform->GetWorldEulerAngles();

    glm::vec3 offset(0.0f);
    glm::quat r = UsableRotation(pTransform->GetWorldRotation());
    const uint32_t limit = pRenderer->GetLimitRotationAngle();
    // Rounding on axis wins over the angle limit. The limit's threshold agrees with the constants:
    // a limit of 45 gives 45 / 2 + 90 = 112.5, and one of 90 gives 135.
    if (pRenderer->GetRoundOnAxis())
        r = SnapRotation(e, kRoundStep, kRoundThreshold, offset);
    else if (limit != 0)
        r = SnapRotation(e, static_cast<float>(limit), static_cast<float>(limit) / 2.0f + 90.0f, offset);

    VoxelGrid& grid = m_pPhysicsSystem->GetGrid();
    if (!IsBakeableScale(*pRenderer, state, s, grid.GetCellCount()))
        return nullptr;
    const glm::ivec3 copies(glm::ceil(glm::abs(s)));
    const glm::vec3 half = -pFrame->m_vSize / 2.0f;
    const glm::vec3 origin = grid.m_vOrigin;
    const float inverse = grid.GetInverseVoxelSize();
    // The base is where the model's voxel (0, 0, 0) goes. For a single frame, position 20, size
    // 10, scale 1, no rotation, origin 0 and voxel size 1 give 20 - 5 = 15, so voxels 0 to 9 fill
    // cells 15 to 24. Animated models floor the position alone and subtract the frame's anchor
    // offset, which keeps frames of different sizes in step.
    glm::vec3 base;
    if (pFrame->m_pOwner->GetFrames().size() < 2)
        base = glm::floor(((p + s * glm::floor(r * half)) - origin) * inverse);
    else
        base = glm::floor((p - origin) * inverse) + s * (r * (half - GetFrameAnchorOffset(*pFrame)));
    base -= offset;

    std::vector<uint32_t> vCells;
    vCells.reserve(static_cast<size_t>(pFrame->m_uiVisibleCount) * copies.x * copies.y * copies.z);
    uint32_t* pCells = GetColorCells();
    const glm::ivec3 size(grid.GetSize());
    const uint64_t uiOwner = pEntity->GetId();
    const uint32_t uiOverride = pRenderer->GetOverrideColor();
    // The added 1 keeps the top byte above 0 for highlights 0 to 254, so a black voxel is written
    // as at least 0x01000000 and not as 0, the value of an empty colour cell.
    const uint32_t uiHighlight = ((pRenderer->GetHighlight() & 0xFFu) + 1u) << 24;
    bool bFirst = true;
    glm::ivec3 previous(0);
    for (uint32_t voxel = 0; voxel < pFrame->m_uiVisibleCount; ++voxel)
    {
        // One byte per axis, x lowest: 0x030201 is voxel (1, 2, 3), so a frame coordinate is at
        // most 255.
        const uint32_t packed = pFrame->m_vPackedPositions[voxel];
        const glm::vec3 local(static_cast<float>(packed & 0xFFu), static_cast<float>((packed >> 8) & 0xFFu),
                              static_cast<float>((packed >> 16) & 0xFFu));
        const uint32_t word = uiHighlight | ((uiOverride >> 24) != 0 ? uiOverride : pFrame->m_vColors[voxel]);
        for (int i = 0; i < copies.x; ++i)
            for (int j = 0; j < copies.y; ++j)
                for (int k = 0; k < copies.z; ++k)
                {
                    // Before rotation, at scale 2 a voxel at 3 lands on 6 and 7 and its neighbour
                    // at 4 on 8 and 9, so the enlarged model has no gaps.
                    const glm::vec3 spread(local.x * s.x + static_cast<float>(i), local.y * s.y + static_cast<float>(j),
                                           local.z * s.z + static_cast<float>(k));
                    const glm::ivec3 cell(glm::round(base + r * spread));
                    // Rounding can send successive copies to the same cell. This catches runs of
                    // equal cells; a later repeat meets its own earlier entry below.
                    if (!bFirst && cell == previous)
                        continue;
                    bFirst = false;
                    previous = cell;
                    if (glm::any(glm::lessThan(cell, glm::ivec3(0))) || glm::any(glm::greaterThanEqual(cell, size)))
                        continue;
                    const uint32_t index = grid.GetCellIndex(cell);
                    if (bStatic)
                    {
                        Voxel* pVoxel = grid.GetVoxel(cell);
                        if (!pVoxel)
                            continue;
                        // A static voxel takes a cell that is empty and unowned or already its
                        // own; solid terrain and other models' voxels stay.
                        if ((pVoxel->m_uiOwner == 0 && !pVoxel->IsActive()) || pVoxel->m_uiOwner == uiOwner)
                        {
                            pVoxel->SetActive(true);
                            pVoxel->SetColor(word);
                            pVoxel->m_uiOwner = uiOwner;
                            if (pCells)
                            {
                                pCells[index] = word;
                                MarkVolumeChanged(cell);
                            }
                            vCells.push_back(index);
                            continue;
                        }
                    }
                    // Moving models, and static voxels whose grid cell is taken, write the colour
                    // alone and need an empty colour cell for it. As the cell held 0 before,
                    // Unbake can restore it by writing 0.
                    if (pCells && pCells[index] == 0 && word != 0)
                    {
                        pCells[index] = word;
                        MarkVolumeChanged(cell);
                        vCells.push_back(index);
                    }
                }
    }
    state.m_vCells = std::move(vCells);
    // Set even for an empty list, so that Unbake does not search by bounds. The returned pointer
    // refers to the state's own list, which the next Unbake empties.
    state.m_bHasCells = true;
    state.m_bBakedIntoGrid = bStatic;
    return &state.m_vCells;
}

void VoxelBaker::Unbake(VoxRenderer* pRenderer, VoxelBakeState* pState)
{
    if (!m_pPhysicsSystem || IsQuitting())
        return;
    VoxelBakeState& state = pState ? *pState : pRenderer->m_BakeState;
    VoxelGrid& grid = m_pPhysicsSystem->GetGrid();
    uint32_t* pCells = GetColorCells();
    if (!state.m_bHasCells)
    {
        UnbakeByBounds(pRenderer, state, pCells);
        return;
    }
    // The grid window may have moved since the bake: with the origin's x going from 0 to 32, delta
    // is -32 and a cell at x 40 is now at 8.
    const glm::vec3 delta = state.m_vGridOrigin - grid.m_vOrigin;
    const glm::uvec3 size = grid.GetSize();
    const int64_t cellCount = static_cast<int64_t>(size.x) * size.y * size.z;
    const int64_t shift = static_cast<int64_t>(delta.x + delta.z * static_cast<float>(size.x) * static_cast<float>(size.y));
    for (const uint32_t index : state.m_vCells)
    {
        // The cell is tested in three dimensions because the flat shift alone would carry a cell
        // that left the window sideways into a neighbouring row.
        if (!grid.IsInside(glm::ivec3(glm::vec3(CellOfIndex(index, size)) + delta)))
            continue;
        const int64_t moved = static_cast<int64_t>(index) + shift;
        if (moved < 0 || moved >= cellCount)
            continue;
        const glm::ivec3 cell = CellOfIndex(static_cast<uint32_t>(moved), size);
        if (pCells)
        {
            pCells[moved] = 0;
            MarkVolumeChanged(cell);
        }
        if (!state.m_bBakedIntoGrid)
            continue;
        if (Voxel* pVoxel = grid.GetVoxel(cell))
        {
            pVoxel->SetActive(false);
            pVoxel->m_uiOwner = 0;
            pVoxel->SetColor(0);
        }
    }
    state.m_vCells.clear();
    state.m_bHasCells = false;
    state.m_bBakedIntoGrid = false;
}

void VoxelBaker::UnbakeByBounds(VoxRenderer* pRenderer, const VoxelBakeState& state, uint32_t* pCells)
{
    const Entity* pEntity = pRenderer->GetOwner();
    // Moving renderers do not store voxels in the grid, so an owner search would find nothing.
    if (!pEntity->IsStatic())
        return;
    VoxelGrid& grid = m_pPhysicsSystem->GetGrid();
    const auto [lower, upper] = pRenderer->GetWorldBounds();
    const glm::vec3 extent = glm::trunc(upper - lower);
    // The box is centred on the stored position: position 20, extent 10, origin 0 and voxel size 1
    // search cells 15 up to, but not including, 25.
    const glm::ivec3 start(glm::trunc(glm::floor((state.m_vPosition - extent / 2.0f - grid.m_vOrigin) *
                                                 grid.GetInverseVoxelSize())));
    // Only the part of the box inside the grid can hold voxels: a huge scale costs no more than the grid.
    const glm::ivec3 size(grid.GetSize());
    const glm::ivec3 from = glm::clamp(start, glm::ivec3(0), size);
    const glm::ivec3 to = glm::clamp(glm::ivec3(glm::vec3(start) + extent), glm::ivec3(0), size);
    const uint64_t uiOwner = pEntity->GetId();
    for (int z = from.z; z < to.z; ++z)
        for (int y = from.y; y < to.y; ++y)
            for (int x = from.x; x < to.x; ++x)
            {
                Voxel* pVoxel = grid.GetVoxel(glm::ivec3(x, y, z));
                if (!pVoxel || pVoxel->m_uiOwner != uiOwner)
                    continue;
                pVoxel->SetActive(false);
                pVoxel->m_uiOwner = 0;
                pVoxel->SetColor(0);
                if (pCells)
                {
                    pCells[grid.GetCellIndex(glm::ivec3(x, y, z))] = 0;
                    MarkVolumeChanged(glm::ivec3(x, y, z));
                }
            }
}
