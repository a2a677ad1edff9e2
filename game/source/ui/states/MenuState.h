#pragma once
// The game manager's playing phase, which hands the match to the game-state object. Its behaviour is
// not built yet.
#include "ai/FSMState.h"

class GameManager;

class MenuState : public FSMState<GameManager>
{
};
