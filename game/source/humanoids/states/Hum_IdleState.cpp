/*
 * Plays the idle animation on entering, then checks the player's aim axes and velocity each frame,
 * facing the look direction only while aiming.
 */
#include "humanoids/states/Hum_IdleState.h"

#include "humanoids/Player.h"

void Hum_IdleState::Enter(Player* pPlayer)
{
    pPlayer->PlayStateAnimation(pPlayer->m_sIdleAnimation, pPlayer->m_iIdleAnimationFps);
}

void Hum_IdleState::Update(Player* pPlayer, float)
{
    if (pPlayer->m_fRotateRight != 0.0f || pPlayer->m_fRotateUp != 0.0f)
        pPlayer->Face(pPlayer->GetLookDirection());
    if (pPlayer->GetMovementVelocity() != glm::vec3(0.0f))
        pPlayer->SetState("Moving", true);
}
