#pragma once
// The dash: a burst at "Dash Speed" along the direction of the movement when it began, for "Dash
// Duration" seconds of frame time, during which the character takes no damage.
#include <glm/vec3.hpp>

#include "ai/FSMState.h"

class Player;

class Hum_DashState : public FSMState<Player>
{
public:
    void Enter(Player* pPlayer) override;
    void Update(Player* pPlayer, float deltaSeconds) override;
    void FixedUpdate(Player* pPlayer, const GameTimer& timer) override;
    void Exit(Player* pPlayer) override;

    const glm::vec3& GetDirection() const { return m_vDirection; }

private:
    glm::vec3 m_vDirection{0.0f};
    float m_fTimer = 0.0f;
};
