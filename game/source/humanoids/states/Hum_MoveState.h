#pragma once
// The player walking: the wanted ground velocity goes into the body while gravity keeps acting, and
// the character faces its aim, or else where it walks.
#include "ai/FSMState.h"

class Player;

class Hum_MoveState : public FSMState<Player>
{
public:
    void Enter(Player* pPlayer) override;
    void Update(Player* pPlayer, float deltaSeconds) override;
    void FixedUpdate(Player* pPlayer, const GameTimer& timer) override;
};
