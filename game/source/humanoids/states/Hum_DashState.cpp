#include "humanoids/states/Hum_DashState.h"

#include <glm/geometric.hpp>

#include "core/ecs/systems/physics/PhysicsBody.h"
#include "humanoids/Player.h"

namespace
{
const char* const kDashSound = "Content/SFX/PlayerDash.ogg";

glm::vec3 GroundDirection(glm::vec3 vector)
{
    vector.y = 0.0f;
    const float fLength = glm::length(vector);
    return fLength > 0.0f ? vector / fLength : glm::vec3(0.0f);
}
} // namespace

void Hum_DashState::Enter(Player* pPlayer)
{
    pPlayer->PlaySound(kDashSound);
    pPlayer->PlayStateAnimation(pPlayer->m_sDashAnimation, pPlayer->m_iDashAnimationFps);
    // Standing still gives no direction of movement: the dash then goes where the character looks.
    m_vDirection = GroundDirection(pPlayer->GetMovementVelocity());
    if (m_vDirection == glm::vec3(0.0f))
        m_vDirection = GroundDirection(pPlayer->GetLookDirection());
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
    if (auto* pBody = pPlayer->GetComponent<PhysicsBody>())
        pBody->SetVelocity(glm::vec3(0.0f));
}

void Hum_DashState::FixedUpdate(Player* pPlayer, const GameTimer&)
{
    if (auto* pBody = pPlayer->GetComponent<PhysicsBody>())
        pBody->SetVelocity(m_vDirection * pPlayer->m_fDashSpeed);
}

void Hum_DashState::Exit(Player* pPlayer)
{
    pPlayer->m_bDashing = false;
}
