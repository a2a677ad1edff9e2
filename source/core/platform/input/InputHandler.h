#pragma once
// The input of one local player for an entity. Scripts bind actions, read axes and start vibration
// through it without knowing the player's devices; every action bound through the handler is
// remembered, so that a change of "Player Handle" moves all of them to the new player.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ecs/Component.h"
#include "core/platform/input/KeyboardControllerInterface.h"
#include "core/platform/input/MouseControllerInterface.h"

class InputContextNew;
class PlayerController;

class InputHandler : public Component, public MouseControllerInterface, public KeyboardControllerInterface
{
public:
    static constexpr int32_t kNoPlayer = 0;

    struct RememberedBinding
    {
        // -1 while the binding is not bound to a player.
        int64_t m_iCallbackHandle = -1;
        std::string m_sMapName;
        std::string m_sActionName;
        int32_t m_iKeyState = 0;
        std::function<void()> m_Callback;
    };

    explicit InputHandler(Entity* pOwner);
    ~InputHandler() override;

    void Awake() override;

    // In the map "Default".
    void BindAction(const std::string& actionName, std::function<void()> callback);
    // Binds for the pressed state; remembered even when nothing could be bound yet.
    void BindMapAction(const std::string& mapName, const std::string& actionName, std::function<void()> callback);
    // The unclamped value of the axis in the player's own map, while that map is the active one; else 0.
    float GetAxis(const std::string& axisName);
    // Sent at the next poll of the player's gamepad.
    void SetVibration(float leftMotor, float rightMotor);

    int32_t GetPlayerHandle() const { return m_iPlayerHandle; }
    // Clamped to [0, the context's player count]; every remembered binding is moved to the new player,
    // also when the handle does not change.
    void SetPlayerHandle(int32_t handle);

    MouseController* GetMouse() override;
    KeyboardController* GetKeyboard() override;

    PlayerController* GetPlayer() const { return m_pPlayer; }
    const std::vector<RememberedBinding>& GetBindings() const { return m_vBindings; }

    RTTR_ENABLE(Component)

private:
    void TakeInputContext();
    void ResolvePlayer();
    void RebindAction(RememberedBinding& binding);
    void UnbindAll();
    // Without an input context (a tool writing worlds) the game's local player count bounds the handle,
    // so that a stored handle survives.
    int32_t GetMaxPlayerHandle() const;

    InputContextNew* m_pInputContext = nullptr;
    PlayerController* m_pPlayer = nullptr;
    int32_t m_iPlayerHandle = kNoPlayer;
    std::vector<RememberedBinding> m_vBindings;
};
