/*
 * Forwards what physics produces to the world's render context and keeps enough state of its own
 * to work without one. The context is looked up through the world's services on each call, never
 * cached. While there is none, particle records go to a vector held here, the count and the
 * changed flag are still stored, and debug shapes are dropped. A colour volume set by hand takes
 * precedence over the context's.
 */
#include "core/ecs/systems/physics/PhysicsRenderLink.h"

#include <utility>

#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/RenderRecords.h"

PhysicsRenderLink::PhysicsRenderLink(World* pWorld, uint32_t uiMaxParticles)
    : m_pWorld(pWorld), m_uiMaxParticles(uiMaxParticles)
{
}

ParticleRecord* PhysicsRenderLink::GetParticles()
{
    RenderContext* pContext = GetRenderContext();
    // A null from the resize leads to the link's own buffer as well, just like a missing context.
    if (void* pRecords = pContext ? pContext->ResizeParticleBuffer(m_uiMaxParticles) : nullptr)
    {
        m_vParticles = {};
        return static_cast<ParticleRecord*>(pRecords);
    }
    m_vParticles.resize(m_uiMaxParticles);
    return m_vParticles.data();
}

RenderContext* PhysicsRenderLink::GetRenderContext() const
{
    const WorldServices* pServices = m_pWorld ? m_pWorld->GetServices() : nullptr;
    return pServices ? pServices->GetRenderContext() : nullptr;
}

uint32_t* PhysicsRenderLink::GetColorCells(size_t uiCellCount) const
{
    // A volume set here never falls back to the context's: if its cell count differs, the answer
    // is null.
    if (m_puiColorCells)
        return m_uiColorCellCount == uiCellCount ? m_puiColorCells : nullptr;
    const RenderContext* pContext = GetRenderContext();
    if (!pContext)
        return nullptr;
    const glm::uvec3 size = pContext->GetVolumeSize();
    // The cast widens the whole product. In 32 bits a volume of 2048 * 2048 * 1024 cells would
    // wrap to 0 and fail the comparison.
    if (static_cast<size_t>(size.x) * size.y * size.z != uiCellCount)
        return nullptr;
    return pContext->GetColorCells();
}

void PhysicsRenderLink::MarkColorChanged()
{
    m_bColorChanged = true;
    if (RenderContext* pContext = GetRenderContext())
        pContext->SetColorVolumeChanged(true);
}

void PhysicsRenderLink::MarkColorCellChanged(const glm::ivec3& cell)
{
    m_bColorChanged = true;
    if (RenderContext* pContext = GetRenderContext())
        pContext->MarkColorCellChanged(glm::uvec3(cell));
}

void PhysicsRenderLink::SetColorVolume(uint32_t* puiCells, size_t uiCount)
{
    m_puiColorCells = puiCells;
    m_uiColorCellCount = puiCells ? uiCount : 0;
}

void PhysicsRenderLink::StartRecordingEdits()
{
    // Edits left over from an earlier recording are dropped, not merged into the new one.
    m_vEdits.clear();
    m_bRecordingEdits = true;
}

void PhysicsRenderLink::RecordEdit(const glm::vec3& world, uint32_t uiColor)
{
    if (m_bRecordingEdits)
        m_vEdits.push_back(ColorEdit{world, uiColor});
}

std::vector<PhysicsRenderLink::ColorEdit> PhysicsRenderLink::TakeRecordedEdits()
{
    m_bRecordingEdits = false;
    return std::exchange(m_vEdits, {});
}

void PhysicsRenderLink::SetParticleCount(uint32_t uiCount)
{
    m_uiParticleCount = uiCount;
    if (RenderContext* pContext = GetRenderContext())
        pContext->SetParticleCount(uiCount);
}

void PhysicsRenderLink::DrawDebugBox(const glm::vec3& centre, const glm::vec3& halfExtents, uint32_t uiColor)
{
    if (RenderContext* pContext = GetRenderContext())
        pContext->DrawDebugBox(DebugBox{centre, halfExtents, uiColor});
}

void PhysicsRenderLink::DrawDebugLine(const glm::vec3& start, const glm::vec3& end, uint32_t uiColor)
{
    if (RenderContext* pContext = GetRenderContext())
        pContext->DrawDebugLine(DebugLine{start, end, uiColor});
}

void PhysicsRenderLink::DrawDebugSphere(const glm::vec3& centre, float fRadius, uint32_t uiColor)
{
    if (RenderContext* pContext = GetRenderContext())
        pContext->DrawDebugSphere(DebugSphere{centre, fRadius, uiColor});
}
