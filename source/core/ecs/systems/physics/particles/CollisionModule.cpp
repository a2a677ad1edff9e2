/*
 * Bounces particles off solid voxels. Each step finds the particle's cell and compares it with the
 * one stored last time; only a change of cell looks up the voxel, and an active one reflects the
 * velocity about a normal derived from the two cells. The velocity changes, but the particle is
 * not moved back out.
 */
#include "core/ecs/systems/physics/particles/CollisionModule.h"

#include <cmath>
#include <cstdint>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/particles/ParticleData.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"

namespace
{
constexpr float kGroundHeight = 1.0f;
constexpr float kNormalResponse = 1.5f;
constexpr float kTangentDamping = 0.5f;

// A NaN coordinate counts as a change.
bool IsSameCell(const glm::vec3& a, const glm::vec3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Null for a cell outside the grid, also for one far enough away that it has no integer form.
const Voxel* VoxelAt(const VoxelGrid& grid, const glm::vec3& cell)
{
    const glm::vec3 size(grid.GetSize());
    for (int axis = 0; axis < 3; ++axis)
    {
        // Written as a negated test so that NaN is rejected too.
        if (!(cell[axis] >= 0.0f && cell[axis] < size[axis]))
            return nullptr;
    }
    return grid.GetVoxel(static_cast<uint32_t>(cell.x), static_cast<uint32_t>(cell.y), static_cast<uint32_t>(cell.z));
}

glm::vec3 EntryNormal(const glm::vec3& cell, const glm::vec3& lastCell)
{
    if (cell.y == 0.0f)
        return glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::vec3 move = lastCell - cell;
    // The cells differ here, so the length is not zero. A move of (1, 1, 0) has normal y 0.71,
    // rounded to straight up; (2, 1, 0) has 0.45, rounded to a zero normal and so no bounce.
    const glm::vec3 normal = glm::normalize(move);
    // A jump past the face neighbours bounces only vertically, when it came mostly from above or below.
    if (glm::dot(move, move) > 1.0f)
        return glm::vec3(0.0f, std::round(normal.y), 0.0f);
    return normal;
}
} // namespace

void CollisionModule::Update(float, ParticleData& data)
{
    const World* pWorld = m_pSystem->GetOwner()->GetWorld();
    const PhysicsSystem* pPhysics = pWorld ? pWorld->GetPhysicsSystem() : nullptr;
    if (!pPhysics)
        return;
    const VoxelGrid& grid = pPhysics->GetGrid();
    const float fInverseVoxelSize = grid.GetInverseVoxelSize();
    const uint32_t uiCount = data.GetAliveCount();
    for (uint32_t i = 0; i < uiCount; ++i)
    {
        glm::vec3& position = data.m_vPosition[i];
        glm::vec3 cell = glm::floor((position - grid.m_vOrigin) * fInverseVoxelSize);
        if (position.y < kGroundHeight)
            position.y = kGroundHeight;
        // Anything below the grid counts as in its lowest layer.
        if (cell.y < 0.0f)
            cell.y = 0.0f;
        glm::vec3& lastCell = data.m_vLastCell[i];
        if (IsSameCell(cell, lastCell))
            continue;
        const Voxel* pVoxel = VoxelAt(grid, cell);
        if (pVoxel && pVoxel->IsActive())
        {
            glm::vec3& velocity = data.m_vVelocity[i];
            const glm::vec3 normal = EntryNormal(cell, lastCell);
            const float fNormalSpeed = glm::dot(velocity, normal);
            const glm::vec3 tangent = velocity - normal * fNormalSpeed;
            if (fNormalSpeed < 0.0f)
            {
                // With normal (0, 1, 0), velocity (2, -4, 0) has normal speed -4 and tangent (2,
                // 0, 0), and becomes (1, 2, 0): half the speed back, half the slide kept.
                velocity -= kNormalResponse * fNormalSpeed * normal;
                velocity -= kTangentDamping * tangent;
            }
        }
        // AttractorModule reads this y and stops accelerating the particle once it is 0.
        lastCell = cell;
    }
}
