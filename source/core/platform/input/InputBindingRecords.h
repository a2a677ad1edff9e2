#pragma once
// The records a binding map is made of: key combos, callback entries, the per-state sets of an action,
// actions and axes.
#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class World;
class WorldManager;

struct InputKeyCombo
{
    int32_t m_iKeyCode = 0;
    std::vector<int32_t> m_vModifiers;
};

struct InputActionCallback
{
    // With both set, the callback fires only while that world is on top of the owner's stack.
    WorldManager* m_pOwner = nullptr;
    World* m_pWorld = nullptr;
    std::function<void()> m_Callback;

    bool MayFire() const;
};

struct InputActionStateSet
{
    std::vector<InputKeyCombo> m_vCombos;
    std::unordered_map<int64_t, InputActionCallback> m_mCallbacks;
};

class InputBindingBase
{
public:
    explicit InputBindingBase(std::string sName) : m_sName(std::move(sName)) {}
    virtual ~InputBindingBase() = default;
    InputBindingBase(const InputBindingBase&) = default;
    InputBindingBase& operator=(const InputBindingBase&) = default;
    InputBindingBase(InputBindingBase&&) = default;
    InputBindingBase& operator=(InputBindingBase&&) = default;

    const std::string& GetName() const { return m_sName; }

private:
    std::string m_sName;
};

// The sets for key states 0 (pressed), 1 (held) and 2 (released), in that order.
class InputBindingAction final : public InputBindingBase
{
public:
    using InputBindingBase::InputBindingBase;
    std::array<InputActionStateSet, 3> m_States;
};

struct InputAxisKey
{
    int32_t m_iKeyCode = 0;
    float m_fScale = 1.0f;
};

class InputBindingAxis final : public InputBindingBase
{
public:
    using InputBindingBase::InputBindingBase;
    std::vector<InputAxisKey> m_vKeys;
};

constexpr int64_t kNoCallbackHandle = -1;

// Key states 0 to 2 name a state set; other values name none.
constexpr bool IsBindableKeyState(int32_t keyState) { return keyState >= 0 && keyState <= 2; }
