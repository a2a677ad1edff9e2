#pragma once
// The engine's key states and its one number space of keys and axes for every device.
#include <cstdint>

enum E_KeyState : int32_t
{
    KS_NONE = -1,    // up, or not a key of this device
    KS_PRESSED = 0,  // went down in this poll
    KS_HELD = 1,     // down for more than one poll
    KS_RELEASED = 2, // went up in this poll
};

enum E_KeyCode : int32_t
{
    // Keyboard, 1 to 109.
    KC_BACKSPACE = 1,
    KC_TAB = 2,
    KC_ENTER = 3,
    KC_PAUSE = 4,
    KC_CAPSLOCK = 5,
    KC_ESCAPE = 6,
    KC_SPACE = 7,
    KC_PAGEUP = 8,
    KC_PAGEDOWN = 9,
    KC_END = 10,
    KC_HOME = 11,
    KC_LEFT = 12,
    KC_UP = 13,
    KC_RIGHT = 14,
    KC_DOWN = 15,
    KC_SELECT = 16,
    KC_PRINT = 17,
    KC_EXECUTE = 18,
    KC_PRINTSCREEN = 19,
    KC_INSERT = 20,
    KC_DELETE = 21,
    KC_HELP = 22,
    KC_0 = 23, // digits 0 to 9: 23 to 32
    KC_A = 33, // letters A to Z: 33 to 58
    KC_C = 35,
    KC_D = 36,
    KC_I = 41,
    KC_M = 45,
    KC_O = 47,
    KC_P = 48,
    KC_S = 51,
    KC_U = 53,
    KC_V = 54,
    KC_W = 55,
    KC_X = 56,
    KC_Y = 57,
    KC_Z = 58,
    KC_LEFTWINDOWS = 59,
    KC_RIGHTWINDOWS = 60,
    KC_APPLICATIONS = 61,
    KC_NUMPAD0 = 62, // numeric pad 0 to 9: 62 to 71
    KC_MULTIPLY = 72,
    KC_ADD = 73,
    KC_SEPARATOR = 74,
    KC_SUBTRACT = 75,
    KC_DECIMAL = 76,
    KC_DIVIDE = 77,
    KC_F1 = 78, // F1 to F24: 78 to 101
    KC_NUMLOCK = 102,
    KC_SCROLLLOCK = 103,
    KC_LEFTSHIFT = 104,
    KC_RIGHTSHIFT = 105,
    KC_LEFTCTRL = 106,
    KC_RIGHTCTRL = 107,
    KC_LEFTALT = 108,
    KC_RIGHTALT = 109,
    KC_KEYBOARD_LAST = 109,

    // Mouse buttons 110 to 114, axes 115 to 117 and their changes since the previous poll 118 to 120.
    KC_MOUSE_LEFT = 110,
    KC_MOUSE_MIDDLE = 111,
    KC_MOUSE_RIGHT = 112,
    KC_MOUSE_EXTRA1 = 113,
    KC_MOUSE_EXTRA2 = 114,
    KC_MOUSE_X = 115,
    KC_MOUSE_Y = 116,
    KC_MOUSE_WHEEL = 117,
    KC_MOUSE_DELTA_X = 118,
    KC_MOUSE_DELTA_Y = 119,
    KC_MOUSE_DELTA_WHEEL = 120,

    // Gamepad buttons 121 to 137 (136 is not assigned), axes 139 to 144 and their changes 145 to 150.
    KC_PAD_Y = 121,
    KC_PAD_B = 122,
    KC_PAD_A = 123,
    KC_PAD_X = 124,
    KC_PAD_UP = 125,
    KC_PAD_RIGHT = 126,
    KC_PAD_DOWN = 127,
    KC_PAD_LEFT = 128,
    KC_PAD_RIGHT_STICK = 129,
    KC_PAD_RIGHT_SHOULDER = 130,
    KC_PAD_RIGHT_TRIGGER_BUTTON = 131,
    KC_PAD_LEFT_STICK = 132,
    KC_PAD_LEFT_SHOULDER = 133,
    KC_PAD_LEFT_TRIGGER_BUTTON = 134,
    KC_PAD_START = 135,
    KC_PAD_BACK = 137,
    KC_PAD_RIGHT_STICK_X = 139,
    KC_PAD_RIGHT_STICK_Y = 140,
    KC_PAD_LEFT_STICK_X = 141,
    KC_PAD_LEFT_STICK_Y = 142,
    KC_PAD_RIGHT_TRIGGER = 143,
    KC_PAD_LEFT_TRIGGER = 144,
    KC_PAD_DELTA_RIGHT_STICK_X = 145,
    KC_PAD_DELTA_LEFT_TRIGGER = 150,
};

// The found flag tells an axis that no device has apart from one that reads 0.
struct AxisValue
{
    bool m_bFound = false;
    float m_fValue = 0.0f;
};
