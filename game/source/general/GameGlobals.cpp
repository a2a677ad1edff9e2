/*
 * Defines the game's shared counters, join flags and state manager pointer.
 */
#include "general/GameGlobals.h"

int g_KillCount = 0;
float g_PlayTime = 0.0f;
int g_DeathCount = 0;
bool g_bPlayer1Joined = false;
bool g_bPlayer2Joined = false;
int g_JoinedPlayerCount = 0;
GameStateManager* g_pGameStateManager = nullptr;
