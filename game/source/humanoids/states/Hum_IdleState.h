#pragma once
// The player standing: it turns to the aim stick and leaves for "Moving" once there is movement.
#include "ai/FSMState.h"

class Player;

class Hum_IdleState : public FSMState<Player>
{
public:
    void Enter(Player* pPlayer) override;
    void Update(Player* pPlayer, float deltaSeconds) override;
};
