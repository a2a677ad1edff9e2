/*
 * Fills a slot range from the cells a renderer has baked into the physics grid. PlaceBakedCells
 * first gives each slot a position, a colour and a last cell, then Emit adds lifetime and
 * velocity, and Activate comes last, once the slots are complete. Random numbers come from the
 * owning system's generator, so its seed fixes the burst.
 */
#include "core/ecs/systems/physics/particles/VoxFrameEmitter.h"

#include <cmath>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/ecs/systems/physics/particles/ParticleData.h"
#include "core/ecs/systems/physics/particles/ParticleSystem.h"

namespace
{
// Marks an entry of the baked list that has no cell in the grid.
constexpr uint32_t kNoCell = 0xFFFFFFFFu;

// A zero force has no direction and adds none.
glm::vec3 DirectionOf(const glm::vec3& force)
{
    const float fLength = glm::length(force);
    return fLength > 0.0f ? force / fLength : glm::vec3(0.0f);
}
} // namespace

VoxFrameEmitter::VoxFrameEmitter(ParticleSystem* pSystem, VoxRenderer* pRenderer, const glm::vec3& minForce,
                                 const glm::vec3& maxForce, const glm::vec3& direction, float fConeAngle)
    : ParticleEmitter(pSystem), m_pRenderer(pRenderer), m_vMinForce(minForce), m_vMaxForce(maxForce),
      m_vDirection(direction), m_fConeAngle(fConeAngle)
{
}

void VoxFrameEmitter::Emit(float, ParticleData& data, uint32_t uiFirst, uint32_t uiLast)
{
    if (!m_pRenderer || !m_pRenderer->m_BakeState.m_bHasCells)
        return;
    PlaceBakedCells(data, uiFirst, uiLast);
    // The yaw turns +Z onto the horizontal part of the direction: (1, 0, 0) gives 90 degrees about
    // Y. The direction's y is not used, and a purely vertical direction leaves the cone around +Z.
    const glm::quat yaw = glm::angleAxis(std::atan2(m_vDirection.x, m_vDirection.z), glm::vec3(0.0f, 1.0f, 0.0f));
    for (uint32_t i = uiFirst; i < uiLast; ++i)
    {
        data.m_vLifetime[i] = m_pSystem->GetParticleLifeTime();
        data.m_vVelocity[i] = DrawVelocity(yaw);
    }
    data.Activate(uiFirst, uiLast);
}

void VoxFrameEmitter::PlaceBakedCells(ParticleData& data, uint32_t uiFirst, uint32_t uiLast) const
{
    for (uint32_t i = uiFirst; i < uiLast; ++i)
    {
        // Every slot gets the unused values first, because Emit makes the whole range alive even
        // when there is no physics system or the baked list is shorter than the range.
        data.m_vPosition[i] = glm::vec3(kUnusedPosition);
        data.m_vColor[i] = 0;
        data.m_vLastCell[i] = data.m_vPosition[i];
    }
    const World* pWorld = m_pSystem->GetOwner()->GetWorld();
    PhysicsSystem* pPhysics = pWorld ? pWorld->GetPhysicsSystem() : nullptr;
    if (!pPhysics)
        return;
    const VoxelGrid& grid = pPhysics->GetGrid();
    const uint32_t uiSizeX = grid.GetSizeX();
    const uint32_t uiSizeXY = uiSizeX * grid.GetSizeY();
    const uint32_t* puiColors = pPhysics->GetRenderLink().GetColorCells(grid.GetCellCount());
    uint32_t i = uiFirst;
    for (const uint32_t uiCell : m_pRenderer->m_BakeState.m_vCells)
    {
        if (i >= uiLast)
            break;
        if (uiCell != kNoCell)
        {
            // Cells are numbered x first, then y, then z. In a grid 4 wide and 3 high, cell 17 is
            // x = 17 % 4 = 1, y = (17 / 4) % 3 = 1 and z = 17 / 12 = 1.
            const glm::vec3 cell(static_cast<float>(uiCell % uiSizeX), static_cast<float>((uiCell / uiSizeX) % grid.GetSizeY()),
                                 static_cast<float>(uiCell / uiSizeXY));
            data.m_vPosition[i] = cell + grid.m_vOrigin;
            // Without a colour volume of the grid's size there is no colour to give.
            data.m_vColor[i] = puiColors && uiCell < grid.GetCellCount() ? puiColors[uiCell] : 0u;
            data.m_vLastCell[i] = data.m_vPosition[i];
        }
        // An entry without a cell still uses up its slot, which keeps the unused position.
        ++i;
    }
}

glm::vec3 VoxFrameEmitter::DrawVelocity(const glm::quat& yaw)
{
    ParticleRandom& random = m_pSystem->GetRandom();
    const float fMinLength = glm::length(m_vMinForce);
    const float fMaxLength = glm::length(m_vMaxForce);
    // Half a turn keeps the sine, and so the cone's y, from going negative.
    const float fPhi = random.Between(0.0f, std::numbers::pi_v<float>);
    // Drawing the cosine evenly, not the angle, spreads the directions evenly over the cone's
    // surface instead of crowding them at its axis.
    const float fTheta = std::acos(random.Between(1.0f, std::cos(m_fConeAngle)));
    const glm::vec3 cone(std::cos(fPhi) * std::sin(fTheta), std::sin(fPhi) * std::sin(fTheta), std::cos(fTheta));
    const glm::vec3 normal = glm::normalize(yaw * cone);
    // A force (0, 2, 0) with the normal (0, 0, 1) gives (0, 1, 1) * 2 = (0, 2, 2). The final draw
    // picks each component separately between the two bounds.
    const glm::vec3 low = (DirectionOf(m_vMinForce) + normal) * fMinLength;
    const glm::vec3 high = (DirectionOf(m_vMaxForce) + normal) * fMaxLength;
    return random.Between(low, high) * m_pSystem->GetParticleStartSpeed();
}
