/*
 * Turns the state of Windows virtual keys into button states for engine keys 1 to 109. A table
 * built at compile time and indexed by engine key code links the two number spaces. Each poll
 * walks the whole table and passes every key's up or down state to the base class, and GetAxis
 * answers from the base class's button map without touching the device.
 */
#include "core/platform/input/KeyboardController.h"

#include <array>

#include "standins/input/Keyboard.h"
#include "standins/win32/VirtualKeys.h"

namespace
{
using namespace win32;

constexpr std::array<int32_t, KC_KEYBOARD_LAST + 1> BuildVirtualKeyTable()
{
    std::array<int32_t, KC_KEYBOARD_LAST + 1> table{};
    // The order must match key codes 1 to 22, because the loop below assigns by position; an entry
    // moved or inserted here shifts all that follow it.
    const int32_t named[] = {VK_BACK,   VK_TAB,    VK_RETURN, VK_PAUSE,  VK_CAPITAL, VK_ESCAPE, VK_SPACE,
                             VK_PRIOR,  VK_NEXT,   VK_END,    VK_HOME,   VK_LEFT,    VK_UP,     VK_RIGHT,
                             VK_DOWN,   VK_SELECT, VK_PRINT,  VK_EXECUTE, VK_SNAPSHOT, VK_INSERT, VK_DELETE,
                             VK_HELP};
    int32_t code = KC_BACKSPACE;
    for (int32_t virtualKey : named)
        table[static_cast<size_t>(code++)] = virtualKey;
    // Windows uses the ASCII codes of digits and capital letters as their virtual keys, so code 26
    // (KC_0 + 3) becomes '3' and code 55 (KC_A + 22) becomes 'W'.
    for (int32_t digit = 0; digit < 10; ++digit)
        table[static_cast<size_t>(KC_0 + digit)] = '0' + digit;
    for (int32_t letter = 0; letter < 26; ++letter)
        table[static_cast<size_t>(KC_A + letter)] = 'A' + letter;
    table[KC_LEFTWINDOWS] = VK_LWIN;
    table[KC_RIGHTWINDOWS] = VK_RWIN;
    table[KC_APPLICATIONS] = VK_APPS;
    for (int32_t digit = 0; digit < 10; ++digit)
        table[static_cast<size_t>(KC_NUMPAD0 + digit)] = VK_NUMPAD0 + digit;
    const int32_t numericPad[] = {VK_MULTIPLY, VK_ADD, VK_SEPARATOR, VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE};
    code = KC_MULTIPLY;
    for (int32_t virtualKey : numericPad)
        table[static_cast<size_t>(code++)] = virtualKey;
    for (int32_t function = 0; function < 24; ++function)
        table[static_cast<size_t>(KC_F1 + function)] = VK_F1 + function;
    // Also assigned by position, for codes 102 to 109.
    const int32_t locksAndModifiers[] = {VK_NUMLOCK, VK_SCROLL, VK_LSHIFT, VK_RSHIFT,
                                         VK_LCONTROL, VK_RCONTROL, VK_LMENU, VK_RMENU};
    code = KC_NUMLOCK;
    for (int32_t virtualKey : locksAndModifiers)
        table[static_cast<size_t>(code++)] = virtualKey;
    return table;
}

constexpr auto kVirtualKeys = BuildVirtualKeyTable();
} // namespace

KeyboardController::KeyboardController() = default;

KeyboardController::~KeyboardController() = default;

int32_t KeyboardController::VirtualKeyOf(int32_t keyCode)
{
    // Mouse and gamepad codes share this number space; 110 would already index past the table's
    // last entry, 109.
    if (keyCode < KC_BACKSPACE || keyCode > KC_KEYBOARD_LAST)
        return 0;
    return kVirtualKeys[static_cast<size_t>(keyCode)];
}

AxisValue KeyboardController::GetAxis(int32_t keyCode) const
{
    const auto found = m_mButtons.find(keyCode);
    if (found == m_mButtons.end())
        return AxisValue{};
    // A key released in this poll already reads 0, but still counts as found.
    const bool bDown = found->second == KS_PRESSED || found->second == KS_HELD;
    return AxisValue{true, bDown ? 1.0f : 0.0f};
}

void KeyboardController::InitializeDevice() { m_pKeyboard = std::make_unique<input::Keyboard>(); }

void KeyboardController::ShutdownDevice() { m_pKeyboard.reset(); }

void KeyboardController::RegisterButtons()
{
    for (int32_t code = KC_BACKSPACE; code <= KC_KEYBOARD_LAST; ++code)
        RegisterButton(code);
}

void KeyboardController::PollDevice()
{
    m_bConnected = true;
    // Without a device a default state is used, so each key still gets its update.
    const input::KeyboardState state = m_pKeyboard ? m_pKeyboard->GetState() : input::KeyboardState{};
    for (int32_t code = KC_BACKSPACE; code <= KC_KEYBOARD_LAST; ++code)
        SetButtonState(code, state.IsKeyDown(kVirtualKeys[static_cast<size_t>(code)]));
}
