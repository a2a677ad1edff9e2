/*
 * Enter fixes the direction and the timer, so steering during the dash does not bend it. Update
 * counts the time in frames while FixedUpdate sets the speed in fixed steps; 700 for 0.19 seconds
 * covers about 133 units.
 */
#include "humanoids/states/Hum_DashState.h"

#include "core/ecs/systems/physics/PhysicsBody.h"
#include "humanoids/GroundDirection.h"
#include "humanoids/Player.h"

namespace
{
const char* const kDashSound = "Content/SFX/PlayerDash.ogg";
} // namespace

void Hum_DashState::Enter(Player* pPlayer)
{
    pPlayer->PlaySound(kDashSound);
    pPlayer->PlayStateAnimation(pPlayer->m_sDashAnimation, pPlayer->m_iDashAnimationFps);
    // Standing still gives no direction of movement: the dash then goes where the character looks.
    m_vDirection = glm::vec3(0.0f);
    if (!ToGroundDirection(pPlayer->GetMovementVelocity(), m_vDirection))
        ToGroundDirection(pPlayer->GetLookDirection(), m_vDirection);
    pPlayer->Face(m_vDirection);
    m_fTimer = pPlayer->m_fDashDuration;
    pPlayer->m_bDashing = true;
}

void Hum_DashState::Update(Player* pPlayer, float deltaSeconds)
{
    m_fTimer -= deltaSeconds;
    if (m_fTimer > 0.0f)
        return;
    pPlayer->SetState("Idle", true);
    // The idle state sets no velocity, so the dash's speed is cleared here.
    if (auto* pBody = pPlayer->GetComponent<PhysicsBody>())
        pBody->SetVelocity(glm::vec3(0.0f));
}

void Hum_DashState::FixedUpdate(Player* pPlayer, const GameTimer&)
{
    if (auto* pBody = pPlayer->GetComponent<PhysicsBody>())
        pBody->SetVelocity(m_vDirection * pPlayer->m_fDashSpeed);
}

// TakeDamage refuses hits while this flag is set, so leaving the state must clear it.
void Hum_DashState::Exit(Player* pPlayer)
{
    pPlayer->m_bDashing = false;
}
