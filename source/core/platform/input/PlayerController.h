/*
 * Ties a player's id to its devices and binding maps, and exposes both through two interfaces, so
 * that code working with bindings need not know the concrete class. The device pointers are fixed
 * at construction, while the map name can change at any time.
 */
#pragma once
// One local player: the devices it reads (each may be missing) and its own binding maps.
#include <functional>
#include <string>

#include "core/platform/input/InputBindingHandlerInterface.h"
#include "core/platform/input/InputBindingMapCollection.h"
#include "core/platform/input/InputBindingMapInterface.h"

class PlayerController final : public InputBindingHandlerInterface, public InputBindingMapInterface
{
public:
    PlayerController(int32_t playerId, MouseController* pMouse, KeyboardController* pKeyboard,
                     GamePadController* pGamePad);

    MouseController* GetMouseController() override { return m_pMouse; }
    KeyboardController* GetKeyboardController() override { return m_pKeyboard; }
    GamePadController* GetGamePadController() override { return m_pGamePad; }
    InputBindingMapCollection& GetBindingMaps() override { return m_BindingMaps; }

    // Returns the handle given out by the binding maps.
    int64_t BindActionCallback(const std::string& mapName, const std::string& actionName, int32_t keyState,
                               std::function<void()> callback, WorldManager* pOwner);

    int32_t GetPlayerId() const { return m_iPlayerId; }
    const std::string& GetMapName() const { return m_sMapName; }
    // Only stores the name; the binding maps are not touched.
    void SetMapName(const std::string& name) { m_sMapName = name; }

private:
    InputBindingMapCollection m_BindingMaps;
    std::string m_sMapName;
    int32_t m_iPlayerId;
    // The devices are not owned: they are never deleted here and must outlive the player.
    MouseController* m_pMouse;
    KeyboardController* m_pKeyboard;
    GamePadController* m_pGamePad;
};
