#pragma once
// The one way the game's flow changes worlds: open a world file by path, at once or on a worker,
// directly or behind the loading-screen world. An empty path ends the program.
#include <string>

#include "core/ecs/BehaviorScript.h"

class World;

class WorldSwitch : public BehaviorScript
{
public:
    static constexpr const char* kLoadingScreenPath = "Content/Worlds/Menus/Loadingscreen.wld";

    explicit WorldSwitch(Entity* pOwner) : BehaviorScript(pOwner) {}

    // Loads from the given world, whose application, world stack and job group are used. Behind the
    // loading screen the target is always read on a worker, once the loading screen is on the stack.
    static void LoadWorld(World* pWorld, std::string sPath, bool bAsync, bool bLoadingScreen);

    RTTR_ENABLE(BehaviorScript)

private:
    static void OpenAfterLoadingScreen(const World* pCaller, World* pAdded, const std::string& sPath);
};
