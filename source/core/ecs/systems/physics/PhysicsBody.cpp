/*
 * Ties a body to the box collider of its entity, which it lists as a required type and looks up
 * again on each enable, keeps the inverse mass in step with the mass, and registers four
 * properties with RTTR.
 */
#include "core/ecs/systems/physics/PhysicsBody.h"

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/serialization/TypedAccess.h"

PhysicsBody::PhysicsBody(Entity* pOwner) : Component(pOwner)
{
    m_vRequiredTypes.push_back(rttr::type::get<BoxCollider>());
}

void PhysicsBody::OnEnabled()
{
    m_pCollider = m_pOwner ? m_pOwner->GetComponent<BoxCollider>() : nullptr;
}

void PhysicsBody::SetMass(float fMass)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    // A mass of 4 stores the inverse 0.25.
    if (!(fMass > 0.0f))
        return;
    m_fMass = fMass;
    m_fInverseMass = 1.0f / fMass;
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<PhysicsBody>("PhysicsBody")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Gravity Enabled", (&PhysicsBody::m_bGravityEnabled), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Mass", (&PhysicsBody::GetMass, &PhysicsBody::SetMass),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Velocity", (&PhysicsBody::m_vVelocity), metadata("RttrAccessModifier", RAM_RESTRICTED))
        .KM_PROPERTY("Step Height", (&PhysicsBody::m_uiStepHeight), metadata("RttrAccessModifier", RAM_VISIBLE));
}
