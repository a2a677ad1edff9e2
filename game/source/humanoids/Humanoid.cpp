/*
 * Keeps a character's health and decides what a hit does. Awake gathers the components, TakeDamage
 * lowers the health, opens two windows and pushes the body, and Tick runs the windows down. When
 * no health is left, Die swaps the character for a particle corpse. The burst uses the last hit
 * direction, which TakeDamage does not store, so it must be set before a deadly hit.
 */
#include "core/serialization/TypedAccess.h"
#include "humanoids/Humanoid.h"

#include <cmath>

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/AudioPlaylist.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/components/VoxAnimator.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "general/FlashBehavior.h"
#include "general/ParticleCorpse.h"

namespace
{
constexpr float kCorpseConeAngle = 45.0f;
}

Humanoid::Humanoid(World* pWorld) : Entity(pWorld) {}

void Humanoid::Awake()
{
    m_pPhysicsBody = FindOrAddComponent<PhysicsBody>();
    m_pBoxCollider = FindOrAddComponent<BoxCollider>();
    m_pVoxRenderer = FindOrAddComponent<VoxRenderer>();
    m_pVoxAnimator = FindOrAddComponent<VoxAnimator>();
    m_pAudioSource = FindOrAddComponent<AudioSource>();
    m_pAudioPlaylist = FindOrAddComponent<AudioPlaylist>();
    m_pFlashBehavior = FindOrAddComponent<FlashBehavior>();
}

void Humanoid::Tick(float deltaSeconds)
{
    Entity::Tick(deltaSeconds);
    if (m_fDamageTimer > 0.0f)
        m_fDamageTimer -= deltaSeconds;
    if (!m_bCoolDown)
        return;
    m_fCoolDownTimer -= m_pWorld->GetDeltaTime();
    if (m_fCoolDownTimer <= 0.0f)
    {
        // Refilled when the window ends, because TakeDamage only raises the flag and relies on the
        // timer being full.
        m_fCoolDownTimer = m_fCoolDownResetTime;
        m_bCoolDown = false;
    }
}

bool Humanoid::TakeDamage(float fDamage, const glm::vec3& direction, float fKnockback)
{
    // With the default times, after a landed hit a second one at 0.2 seconds is ignored, one at
    // 0.5 only flashes and one at 0.9 lands.
    if (m_bCoolDown)
        return false;
    if (m_pFlashBehavior)
        m_pFlashBehavior->Flash();
    if (m_fDamageTimer > 0.0f)
        return false;
    // Damage that is not a number would leave a health that is neither alive nor dead.
    if (!m_bImmortal && !std::isnan(fDamage))
    {
        m_fHealth -= fDamage;
        if (m_fHealth < 0.0f)
            m_fHealth = 0.0f;
    }
    // Also reached by immortal characters: they lose no health, but the windows open and the
    // knock-back applies.
    m_fDamageTimer = m_fInvincibilityTime;
    m_bCoolDown = true;
    ApplyKnockback(direction, fKnockback);
    if (!IsAlive())
        Die();
    return true;
}

ParticleCorpse* Humanoid::SpawnCorpse()
{
    // The transform is set before the corpse joins the world, so it enters already in place.
    auto* pCorpse = new ParticleCorpse(m_pWorld);
    pCorpse->GetTransform()->SetPosition(m_pTransform->GetWorldPosition(), false);
    pCorpse->GetTransform()->SetRotation(m_pTransform->GetWorldRotation(), false);
    pCorpse->GetTransform()->SetScale(m_pTransform->GetWorldScale(), false);
    m_pWorld->AddEntity(pCorpse);
    if (m_pVoxRenderer)
        pCorpse->SetVoxModelFile(m_pVoxRenderer->GetFile());
    return pCorpse;
}

void Humanoid::ApplyKnockback(const glm::vec3& direction, float fKnockback)
{
    const float fLength = glm::length(direction);
    // The length includes the vertical part, so a steep hit pushes less sideways: direction (3, 4,
    // 0) with a knockback of 150 gives (90, 150, 0). The test avoids dividing by zero.
    const glm::vec3 horizontal = fLength > 0.0f ? direction / fLength : glm::vec3(0.0f);
    m_vDamageOffset = glm::vec3(horizontal.x * fKnockback, fKnockback, horizontal.z * fKnockback);
    if (m_pPhysicsBody)
        m_pPhysicsBody->AddImpulse(m_vDamageOffset);
}

void Humanoid::Die()
{
    if (m_bDead)
        return;
    // Set before anything else, so that a further call to Die cannot leave a second corpse.
    m_bDead = true;

    ParticleCorpse* pCorpse = SpawnCorpse();
    const glm::vec3 away = -m_vLastHitDirection;
    // The forces scale per axis: a last hit along +x gives x forces from -5 to -15 by default. A
    // zero direction gives no force at all.
    pCorpse->SetBurst(away * m_vMinParticleForce, away * m_vMaxParticleForce, away, kCorpseConeAngle);

    if (!m_bDestroyed)
        Destroy();
}

// Writing Health here only stores the number; a value of zero does not run Die, which this class
// calls from TakeDamage alone.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Humanoid>("Humanoid")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Damage Offset", (&Humanoid::m_vDamageOffset))
        .KM_PROPERTY("Damage Timer", (&Humanoid::m_fDamageTimer))
        .KM_PROPERTY("Damage KnockBack", (&Humanoid::m_fKnockbackForce))
        .KM_PROPERTY("CoolDown", (&Humanoid::m_bCoolDown))
        .KM_PROPERTY("CoolDown ResetTimer", (&Humanoid::m_fCoolDownResetTime))
        .KM_PROPERTY("CoolDown Timer", (&Humanoid::m_fCoolDownTimer))
        .KM_PROPERTY("Attack Offset", (&Humanoid::m_vAttackOffset))
        .KM_PROPERTY("Is Attacking?", (&Humanoid::m_bAttacking))
        .KM_PROPERTY("Attack Timer", (&Humanoid::m_fAttackTimer))
        .KM_PROPERTY("MaxAttack Timer", (&Humanoid::m_fMaxAttackTimer))
        .KM_PROPERTY("Minimal Particle Force", (&Humanoid::m_vMinParticleForce),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Maximal Particle Force", (&Humanoid::m_vMaxParticleForce),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Immortal", (&Humanoid::m_bImmortal))
        .KM_PROPERTY("Health", (&Humanoid::GetHealth, &Humanoid::SetHealth),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Max Health", (&Humanoid::GetMaxHealth, &Humanoid::SetMaxHealth),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}
