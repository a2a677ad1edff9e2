/*
 * Stores a player's id and device pointers, and passes action bindings on to the player's own
 * maps.
 */
#include "core/platform/input/PlayerController.h"

PlayerController::PlayerController(int32_t playerId, MouseController* pMouse, KeyboardController* pKeyboard,
                                   GamePadController* pGamePad)
    : m_iPlayerId(playerId), m_pMouse(pMouse), m_pKeyboard(pKeyboard), m_pGamePad(pGamePad)
{
}

int64_t PlayerController::BindActionCallback(const std::string& mapName, const std::string& actionName,
                                             int32_t keyState, std::function<void()> callback, WorldManager* pOwner)
{
    // The map is the one named by the caller; m_sMapName plays no part here.
    return m_BindingMaps.BindActionCallback(mapName, actionName, keyState, std::move(callback), pOwner);
}
