#pragma once
// Counters and flags that live for the whole run of the program, across every world change.
class GameStateManager;

// Monsters killed; raised by a dying monster.
extern int g_KillCount;
// Seconds played, counted by the score display.
extern float g_PlayTime;
extern int g_DeathCount;
// Written by the main menu, read by the players of every later level.
extern bool g_bPlayer1Joined;
extern bool g_bPlayer2Joined;
extern int g_JoinedPlayerCount;
// The one game-state object, created on first use and kept for the whole run.
extern GameStateManager* g_pGameStateManager;
