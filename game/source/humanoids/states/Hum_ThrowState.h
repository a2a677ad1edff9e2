#pragma once
// The throw: the weapon leaves the hand once "Throw Animaton Time" has passed; meanwhile the character
// keeps walking but does not fall.
#include "ai/FSMState.h"

class Player;

class Hum_ThrowState : public FSMState<Player>
{
public:
    void Enter(Player* pPlayer) override;
    void Update(Player* pPlayer, float deltaSeconds) override;
    void FixedUpdate(Player* pPlayer, const GameTimer& timer) override;

private:
    float m_fTimer = 0.0f;
};
