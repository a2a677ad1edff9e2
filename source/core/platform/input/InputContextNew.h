#pragma once
// The binding API: named maps of actions and axes over the keyboard, the mouse and the gamepads, for
// the context itself (the editor) and for every local player (the game and the UI).
//
// Player selector, the last argument of the binding operations: 0 the context's own maps, 9 every
// player in turn; 1 to 8 the player with that id.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/input/GamePadController.h"
#include "core/platform/input/InputBindingHandlerInterface.h"
#include "core/platform/input/InputBindingMapCollection.h"
#include "core/platform/input/KeyboardController.h"
#include "core/platform/input/KeyboardControllerInterface.h"
#include "core/platform/input/MouseController.h"
#include "core/platform/input/MouseControllerInterface.h"
#include "core/platform/input/PlayerController.h"

class WindowContext;
class WorldManager;

class InputContextNew final : public MouseControllerInterface,
                              public KeyboardControllerInterface,
                              public InputBindingHandlerInterface
{
public:
    static constexpr int32_t kContextPlayer = 0;
    static constexpr int32_t kEveryPlayer = 9;

    explicit InputContextNew(WorldManager* pWorldManager);
    ~InputContextNew() override;
    InputContextNew(const InputContextNew&) = delete;
    InputContextNew& operator=(const InputContextNew&) = delete;

    // Readies the devices with the window, the map "Default" and two players.
    void Initialize(WindowContext* pWindow);
    // Polls the devices, fires the bound actions of the context's and every player's active map, then
    // hands the key state to ImGui.
    void Update();
    void UpdateImGuiInput();
    // The mouse, the keyboard and every gamepad, in that order.
    void ShutdownControllers();

    void AddActionBinding(const std::string& mapName, const std::string& actionName, int32_t keyState,
                          int32_t keyCode, int32_t player);
    void AddActionBindingWithModifiers(const std::string& mapName, const std::string& actionName, int32_t keyState,
                                       int32_t keyCode, const std::vector<int32_t>& modifiers, int32_t player);
    // Appends one handle per selected collection (kNoCallbackHandle where binding was refused).
    void BindActionCallback(const std::string& mapName, const std::string& actionName, int32_t keyState,
                            std::vector<int64_t>& outHandles, int32_t player, const std::function<void()>& callback);
    bool UnbindCallback(int64_t handle);
    // True when every handle was found.
    bool UnbindCallbacks(const std::vector<int64_t>& handles);
    void AddAxisBinding(const std::string& mapName, const std::string& axisName, int32_t keyCode, float scale,
                        int32_t player);
    void AddDefaultAxisBinding(const std::string& axisName, int32_t keyCode, float scale);
    // Player 0 unclamped; player 9 the sum over the players, clamped to [-1, 1].
    AxisValue GetAxis(const std::string& mapName, const std::string& axisName, int32_t player);
    // On every player; the context's own maps keep theirs. True when every player switched.
    bool SetActiveMap(const std::string& mapName);

    MouseController* GetMouse() override { return &m_MouseController; }
    KeyboardController* GetKeyboard() override { return &m_KeyboardController; }
    MouseController* GetMouseController() override { return &m_MouseController; }
    KeyboardController* GetKeyboardController() override { return &m_KeyboardController; }
    GamePadController* GetGamePadController() override;

    InputBindingMapCollection& GetBindingMaps() { return m_BindingMaps; }
    const std::string& GetDefaultMapName() const { return m_sDefaultMapName; }
    int32_t GetPlayerCount() const { return m_iPlayerCount; }
    const std::vector<std::unique_ptr<PlayerController>>& GetPlayers() const { return m_vPlayers; }
    const std::vector<std::unique_ptr<GamePadController>>& GetGamePads() const { return m_vGamePads; }
    PlayerController* FindPlayer(int32_t playerId) const;

private:
    // The collections a player selector names.
    std::vector<InputBindingMapCollection*> SelectCollections(int32_t player);

    WorldManager* m_pWorldManager;
    WindowContext* m_pWindow = nullptr;
    InputBindingMapCollection m_BindingMaps;
    std::string m_sMapName;
    std::string m_sDefaultMapName = "Default";
    int32_t m_iPlayerCount = 1;
    std::vector<std::unique_ptr<PlayerController>> m_vPlayers;
    std::vector<std::unique_ptr<GamePadController>> m_vGamePads;
    MouseController m_MouseController;
    KeyboardController m_KeyboardController;
};
