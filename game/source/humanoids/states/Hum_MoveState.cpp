/*
 * Carries the velocity Player::FixedTick computed over to the physics body, and returns to "Idle"
 * once it is zero.
 */
#include "humanoids/states/Hum_MoveState.h"

#include "core/ecs/systems/physics/PhysicsBody.h"
#include "humanoids/Player.h"

void Hum_MoveState::Enter(Player* pPlayer)
{
    pPlayer->PlayStateAnimation(pPlayer->m_sMovingAnimation, pPlayer->m_iMovingAnimationFps);
}

void Hum_MoveState::Update(Player* pPlayer, float)
{
    if (pPlayer->GetMovementVelocity() == glm::vec3(0.0f))
        pPlayer->SetState("Idle", true);
}

void Hum_MoveState::FixedUpdate(Player* pPlayer, const GameTimer&)
{
    const glm::vec3& movement = pPlayer->GetMovementVelocity();
    // The body's own vertical speed is kept, so walking does not cancel a fall.
    if (auto* pBody = pPlayer->GetComponent<PhysicsBody>())
        pBody->SetVelocity({movement.x, pBody->GetVelocity().y, movement.z});
    const glm::vec3& look = pPlayer->GetLookDirection();
    pPlayer->Face(look != glm::vec3(0.0f) ? look : movement);
}
