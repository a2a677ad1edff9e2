/*
 * Runs a countdown from Enter through Update that ends in the weapon's Fire call and a return to
 * "Idle", while FixedUpdate keeps the movement velocity applied.
 */
#include "humanoids/states/Hum_ThrowState.h"

#include <algorithm>

#include "core/ecs/components/VoxAnimator.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "humanoids/Player.h"
#include "weapons/Weapon.h"

void Hum_ThrowState::Enter(Player* pPlayer)
{
    // Reloaded on entry, because a finished throw leaves the timer at zero or below.
    m_fTimer = pPlayer->m_fThrowAnimationTime;
    // The frame rate is set even when no throw animation is given.
    if (auto* pAnimator = pPlayer->GetComponent<VoxAnimator>())
        pAnimator->SetFramesPerSecond(static_cast<uint32_t>(std::max(pPlayer->m_iThrowAnimationFps, 0)));
    pPlayer->PlayStateAnimation(pPlayer->m_sThrowAnimation, pPlayer->m_iThrowAnimationFps);
}

void Hum_ThrowState::Update(Player* pPlayer, float deltaSeconds)
{
    m_fTimer -= deltaSeconds;
    if (m_fTimer > 0.0f)
        return;
    // Only the call needs a weapon; the switch to Idle below happens without one too.
    if (pPlayer->m_pWeapon)
        pPlayer->m_pWeapon->Fire();
    pPlayer->SetState("Idle", true);
}

void Hum_ThrowState::FixedUpdate(Player* pPlayer, const GameTimer&)
{
    if (auto* pBody = pPlayer->GetComponent<PhysicsBody>())
        pBody->SetVelocity(pPlayer->GetMovementVelocity());
}
