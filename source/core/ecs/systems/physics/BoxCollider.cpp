/*
 * Keeps a box centred on its entity's transform and checks each new size before storing it. The
 * half size is derived from the size and both are written together, so the corners match the last
 * accepted size. A refused size leaves the earlier one in place.
 */
#include "core/ecs/systems/physics/BoxCollider.h"

#include <rttr/registration>

#include <cmath>
#include <string>

#include "core/Logger.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/serialization/TypedAccess.h"

glm::vec3 BoxCollider::GetMin() const
{
    return m_pTransform->GetWorldPosition() - m_vHalfSize;
}

glm::vec3 BoxCollider::GetMax() const
{
    return m_pTransform->GetWorldPosition() + m_vHalfSize;
}

bool BoxCollider::IsAcceptedSize(const glm::vec3& size) const
{
    bool bAccepted = true;
    // The finite test rules out NaN and infinity. The limit applies to the absolute value, so
    // negative sides pass here.
    for (int axis = 0; axis < 3; ++axis)
        bAccepted = bAccepted && std::isfinite(size[axis]) && std::abs(size[axis]) <= kMaxSize;
    if (bAccepted)
        return true;
    // The refusal is logged only when owner, world and services can all be reached; the size is
    // refused either way.
    World* pWorld = m_pOwner ? m_pOwner->GetWorld() : nullptr;
    if (WorldServices* pServices = pWorld ? pWorld->GetServices() : nullptr)
        pServices->GetLogger().Log(kLogError, "Physics",
                                   "Box collider size (" + std::to_string(size.x) + ", " + std::to_string(size.y) +
                                       ", " + std::to_string(size.z) + ") refused: each side must be finite and at most " +
                                       std::to_string(static_cast<int>(kMaxSize)));
    return false;
}

void BoxCollider::SetAutoFit(bool bFit)
{
    // Fits once, to the renderer's bounds at the time of the call. Passing false, or having no
    // renderer, leaves the size unchanged.
    const VoxRenderer* pRenderer = bFit ? m_pOwner->GetComponent<VoxRenderer>() : nullptr;
    if (!pRenderer)
        return;
    const auto [lower, upper] = pRenderer->GetWorldBounds();
    const glm::vec3 size = upper - lower;
    SetSize(&size);
}

void BoxCollider::SetBoxSize(const glm::vec3& size)
{
    if (!IsAcceptedSize(size))
        return;
    // Signs are dropped, so (-2, 4, 6) is stored as (2, 4, 6) with half size (1, 2, 3).
    m_vSize = glm::abs(size);
    m_vHalfSize = m_vSize * 0.5f;
}

void BoxCollider::SetSize(const glm::vec3* pSize)
{
    // A null size is ignored without a log entry.
    if (!pSize || !IsAcceptedSize(*pSize))
        return;
    m_vSize = *pSize;
    m_vHalfSize = m_vSize * 0.5f;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<BoxCollider>("BoxCollider")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Size", (&BoxCollider::GetBoxSize, &BoxCollider::SetBoxSize),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Auto Fit", (&BoxCollider::GetAutoFit, &BoxCollider::SetAutoFit),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}
