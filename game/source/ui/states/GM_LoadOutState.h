#pragma once
// The game manager's load-out screen, in which the players pick their weapon types. Its behaviour is
// not built yet.
#include "ai/FSMState.h"

class GameManager;

class GM_LoadOutState : public FSMState<GameManager>
{
};
