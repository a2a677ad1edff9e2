// The physics system's destruction: the voxel storage and its colour mirror, explosions, the falling
// voxels and the results of the integrity job.
#include "core/ecs/systems/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/ParticleRecordSink.h"
#include "core/ecs/systems/physics/VoxelKey.h"
#include "standins/profiler/Profiler.h"

namespace
{
// A particle further than this from its recorded cell (squared, in cells) has been carried by a
// window move rather than by its flight.
constexpr float kParticleJumpSquared = 10000.0f;

uint64_t ParticleIdentity(const VoxelParticle* pParticle)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pParticle));
}

// Clears a cell's owner word when it names this particle or nobody.
void ReleaseCellOwner(Voxel* pVoxel, const VoxelParticle* pParticle)
{
    if (pVoxel && (pVoxel->m_uiOwner == ParticleIdentity(pParticle) || pVoxel->m_uiOwner == 0))
        pVoxel->m_uiOwner = 0;
}

// A particle's cell as grid coordinates, kept within what an int holds.
glm::ivec3 ClampedCell(const glm::vec3& cell)
{
    return glm::ivec3(glm::clamp(cell, glm::vec3(-1.0e9f), glm::vec3(1.0e9f)));
}

// A particle fast enough bounces off the solid cell it ran into (unless it fell straight onto it):
// its velocity into the cell is reflected at 1.5 times. False when it is too slow and lands.
bool BounceOffCell(VoxelParticle& particle, const glm::vec3& next)
{
    const glm::vec3 away = glm::normalize(particle.m_vCell - next);
    const bool bFastEnough = glm::length(particle.m_vVelocity) >= 1.0f;
    if (!(bFastEnough && away != glm::vec3(0.0f, 1.0f, 0.0f) && particle.m_vCell.y >= 0.0f))
        return false;
    const float fNormal = glm::dot(particle.m_vVelocity, away);
    if (fNormal < 0.0f)
        particle.m_vVelocity -= 1.5f * fNormal * away;
    return true;
}

// For a particle whose cell above the hit cell is taken: a free cell beside the hit cell, else
// beside the cell above it (from the first layer up), the first in a fixed order, written to
// restCell.
Voxel* FindFreeNeighbour(VoxelGrid& grid, const glm::ivec3& hitCell, glm::ivec3& restCell)
{
    const glm::ivec3 base(hitCell.x, hitCell.y + 1 > 1 ? hitCell.y : 1, hitCell.z);
    for (int32_t dy = 0; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx)
            for (int32_t dz = -1; dz <= 1; ++dz)
            {
                if (dx == 0 && dz == 0)
                    continue;
                const glm::ivec3 candidate = base + glm::ivec3(dx, dy, dz);
                Voxel* pCandidate = grid.GetVoxel(candidate);
                if (pCandidate && !pCandidate->IsActive())
                {
                    restCell = candidate;
                    return pCandidate;
                }
            }
    return nullptr;
}
} // namespace

uint32_t PhysicsSystem::ReadColor(const Voxel& voxel, const glm::ivec3& cell) const
{
    if (const uint32_t* puiCells = m_RenderLink.GetColorCells(m_Grid.GetCellCount()))
        return puiCells[m_Grid.GetCellIndex(cell)];
    return voxel.GetColor();
}

void PhysicsSystem::RemoveVoxel(Voxel& voxel, const glm::ivec3& cell)
{
    voxel.SetActive(false);
    voxel.SetColor(0);
    m_RenderLink.RecordEdit(m_Grid.CellToWorld(cell), 0);
    uint32_t* puiCells = m_RenderLink.GetColorCells(m_Grid.GetCellCount());
    if (!puiCells)
        return;
    uint32_t& uiEntry = puiCells[m_Grid.GetCellIndex(cell)];
    if (uiEntry != 0)
    {
        uiEntry = 0;
        m_RenderLink.MarkColorCellChanged(cell);
    }
}

void PhysicsSystem::PlaceVoxel(Voxel& voxel, const glm::ivec3& cell, uint32_t uiColor)
{
    voxel.SetColor(uiColor);
    voxel.SetActive(true);
    voxel.m_uiOwner = 0;
    m_RenderLink.RecordEdit(m_Grid.CellToWorld(cell), uiColor);
    uint32_t* puiCells = m_RenderLink.GetColorCells(m_Grid.GetCellCount());
    if (!puiCells)
        return;
    uint32_t& uiEntry = puiCells[m_Grid.GetCellIndex(cell)];
    if (uiEntry != uiColor)
    {
        uiEntry = uiColor;
        m_RenderLink.MarkColorCellChanged(cell);
    }
}

// ---------------------------------------------------------------------------------------------------
// Explosions and falling voxels
// ---------------------------------------------------------------------------------------------------

VoxelParticle* PhysicsSystem::SpawnParticle(Voxel& voxel, const glm::ivec3& cell, uint32_t uiColor,
                                            const glm::vec3& velocity)
{
    VoxelParticle* pParticle = m_ParticlePool.Allocate();
    if (!pParticle)
        return nullptr;
    pParticle->m_vCell = glm::vec3(cell);
    pParticle->m_vPosition = m_Grid.CellToWorld(cell);
    pParticle->m_vVelocity = velocity;
    pParticle->m_uiColor = uiColor;
    voxel.m_uiOwner = ParticleIdentity(pParticle);
    return pParticle;
}

void PhysicsSystem::ReleaseParticle(VoxelParticle* pParticle, Voxel* pCellVoxel)
{
    ReleaseCellOwner(pCellVoxel, pParticle);
    m_ParticlePool.Release(pParticle);
}

void PhysicsSystem::Explode(const glm::vec3& centre, float fRadius, float fMinForce, float fMaxForce)
{
    KM_PROFILE_FUNCTION();
    const glm::vec3 centreCell = m_Grid.WorldToGrid(centre, false);
    if (centreCell.x < 0.0f)
        return;
    const glm::ivec3 c(glm::round(centreCell));
    // No radius reaches further than the grid's diagonal, whatever was asked for.
    const glm::ivec3 gridSize(m_Grid.GetSize());
    const float fReach = std::ceil(glm::length(glm::vec3(gridSize)));
    const int32_t radius = static_cast<int32_t>(std::lround(std::min(std::max(0.0f, fRadius), fReach)));
    // Only the part of the sphere's box inside the grid is gathered.
    const glm::ivec3 first = glm::max(c - radius, glm::ivec3(0));
    const glm::ivec3 span = glm::min(c + radius, gridSize - 1) - first + 1;
    std::vector<Voxel*> vBox(static_cast<size_t>(span.x) * static_cast<size_t>(span.y) * static_cast<size_t>(span.z));
    m_Grid.GetChunk(vBox.data(), glm::vec3(first), glm::vec3(span));

    std::uniform_real_distribution<float> force(std::min(fMinForce, fMaxForce), std::max(fMinForce, fMaxForce));
    IntegrityKeyList request;
    request.m_vOrigin = m_Grid.m_vOrigin;
    uint32_t uiRemoved = 0;
    const Entity* pCachedOwner = nullptr;
    const float fRadiusSquared = static_cast<float>(radius * radius);
    for (int32_t k = 0; k < span.z; ++k)
    {
        for (int32_t j = 0; j < span.y; ++j)
        {
            for (int32_t i = 0; i < span.x; ++i)
            {
                Voxel* pVoxel = vBox[static_cast<size_t>(i) + static_cast<size_t>(span.x) * (j + static_cast<size_t>(span.y) * k)];
                const glm::ivec3 cell = first + glm::ivec3(i, j, k);
                const glm::vec3 offset = glm::vec3(cell - c);
                if (!pVoxel || !pVoxel->IsActive() || cell.y < 1 || glm::dot(offset, offset) > fRadiusSquared)
                    continue;
                if (pVoxel->m_uiOwner != 0)
                {
                    if (!pCachedOwner || pCachedOwner->GetId() != pVoxel->m_uiOwner)
                        pCachedOwner = m_pWorld ? m_pWorld->FindEntity(pVoxel->m_uiOwner) : nullptr;
                    if (pCachedOwner && !pCachedOwner->IsDestructible())
                        continue;
                }
                const uint32_t uiColor = ReadColor(*pVoxel, cell);
                if (uiRemoved % 4 == 0)
                {
                    // The centre cell itself has no direction away from the centre: it flies up.
                    const glm::vec3 direction =
                        glm::dot(offset, offset) > 0.0f ? glm::normalize(offset) : glm::vec3(0.0f, 1.0f, 0.0f);
                    SpawnParticle(*pVoxel, cell, uiColor, direction * force(m_Random));
                }
                ++uiRemoved;
                RemoveVoxel(*pVoxel, cell);
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    for (int32_t dz = -1; dz <= 1; ++dz)
                        request.m_vKeys.push_back(MakeVoxelKey(cell + glm::ivec3(dx, 1, dz)));
                }
            }
        }
    }
    // Requests made while the world is paused wait in the channel for the job its resume starts.
    if (!request.m_vKeys.empty() && (m_pIntegrityJob || m_bPaused))
        m_pIntegrityChannel->m_Requests.enqueue(std::move(request));
}

void PhysicsSystem::SyncIntegrityJob()
{
    KM_PROFILE_FUNCTION();
    IntegrityKeyList result;
    while (m_pIntegrityChannel->m_Results.try_dequeue(result))
    {
        // Keys name cells of the window the request was made in.
        const glm::ivec3 shift(glm::round((result.m_vOrigin - m_Grid.m_vOrigin) * m_Grid.GetInverseVoxelSize()));
        for (uint64_t uiKey : result.m_vKeys)
        {
            const glm::ivec3 cell = VoxelKeyToCell(uiKey) + shift;
            Voxel* pVoxel = m_Grid.GetVoxel(cell);
            if (!pVoxel || !pVoxel->IsActive())
                continue;
            SpawnParticle(*pVoxel, cell, pVoxel->GetColor(), glm::vec3(0.0f));
            RemoveVoxel(*pVoxel, cell);
        }
    }
}

void PhysicsSystem::SimulateParticles(float dt, ParticleRecordSink& records)
{
    KM_PROFILE_FUNCTION();
    VoxelParticle* pParticle = m_ParticlePool.GetActiveHead();
    while (pParticle && records.HasRoom())
    {
        VoxelParticle* pNext = pParticle->m_pNext;
        // A particle released in its flight is still drawn where this step left it.
        AdvanceParticle(pParticle, dt);
        records.Append(pParticle->m_vPosition, pParticle->m_uiColor);
        pParticle = pNext;
    }
}

void PhysicsSystem::AdvanceParticle(VoxelParticle* pParticle, float dt)
{
    const float fInverse = m_Grid.GetInverseVoxelSize();
    const glm::vec3 current = glm::floor((pParticle->m_vPosition - m_Grid.m_vOrigin) * fInverse);
    const glm::vec3 jump = pParticle->m_vCell - current;
    if (glm::dot(jump, jump) > kParticleJumpSquared)
        pParticle->m_vCell = current;

    pParticle->m_vVelocity += glm::vec3(0.0f, kParticleGravity, 0.0f) * dt;
    pParticle->m_vPosition += pParticle->m_vVelocity * dt;
    glm::vec3 next = glm::floor((pParticle->m_vPosition - m_Grid.m_vOrigin) * fInverse);
    next.y = std::max(next.y, 0.0f);
    if (next != pParticle->m_vCell)
        MoveParticleToCell(pParticle, next);
}

void PhysicsSystem::MoveParticleToCell(VoxelParticle* pParticle, const glm::vec3& next)
{
    Voxel* pOld = m_Grid.GetVoxel(ClampedCell(pParticle->m_vCell));
    const glm::ivec3 newCell = ClampedCell(next);
    Voxel* pNew = m_Grid.GetVoxel(newCell);
    if (!pNew)
    {
        ReleaseParticle(pParticle, pOld);
        return;
    }
    if (!pNew->IsActive())
    {
        ReleaseCellOwner(pOld, pParticle);
        pParticle->m_vCell = next;
        pNew->m_uiOwner = ParticleIdentity(pParticle);
        return;
    }
    if (!BounceOffCell(*pParticle, next))
        LandParticle(pParticle, pOld, newCell);
}

void PhysicsSystem::LandParticle(VoxelParticle* pParticle, Voxel* pOld, const glm::ivec3& hitCell)
{
    // A cell another particle holds, or none, leaves nowhere to land: the particle is lost.
    if (pOld && (pOld->m_uiOwner == ParticleIdentity(pParticle) || pOld->m_uiOwner == 0))
    {
        pOld->m_uiOwner = 0;
        glm::ivec3 restCell = hitCell + glm::ivec3(0, 1, 0);
        Voxel* pRest = m_Grid.GetVoxel(restCell);
        if (pRest && pRest->IsActive())
            pRest = FindFreeNeighbour(m_Grid, hitCell, restCell);
        if (pRest)
            PlaceVoxel(*pRest, restCell, pParticle->m_uiColor);
    }
    m_ParticlePool.Release(pParticle);
}
