#include "core/ecs/systems/physics/PhysicsRenderLink.h"

PhysicsRenderLink::PhysicsRenderLink(World* pWorld, uint32_t uiMaxParticles)
    : m_pWorld(pWorld), m_vParticles(uiMaxParticles)
{
}

uint32_t* PhysicsRenderLink::GetColourCells(size_t uiCellCount) const
{
    return m_uiColourCellCount == uiCellCount ? m_puiColourCells : nullptr;
}

void PhysicsRenderLink::MarkColourChanged()
{
    m_bColourChanged = true;
}

void PhysicsRenderLink::SetColourVolume(uint32_t* puiCells, size_t uiCount)
{
    m_puiColourCells = puiCells;
    m_uiColourCellCount = puiCells ? uiCount : 0;
}

void PhysicsRenderLink::DrawDebugBox(const glm::vec3&, const glm::vec3&, uint32_t) {}

void PhysicsRenderLink::DrawDebugLine(const glm::vec3&, const glm::vec3&, uint32_t) {}

void PhysicsRenderLink::DrawDebugSphere(const glm::vec3&, float, uint32_t) {}
