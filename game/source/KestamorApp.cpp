/*
 * Prepares the game at start: seeds the C random generator, sets up the player preferences and
 * copies two constant tables of default bindings into the input context. Each table row binds one
 * key, so an axis or action with several keys takes several rows.
 */
#include "KestamorApp.h"

#include <cstdlib>
#include <ctime>

#include "core/platform/input/InputContextNew.h"
#include "core/platform/input/KeyCodes.h"

namespace
{
// The scale gives the key its direction on the axis: A and D drive MoveRight with -1 and 1.
struct DefaultAxisBinding
{
    const char* m_szAxis;
    E_KeyCode m_KeyCode;
    float m_fScale;
};

// The key state is part of the binding, so Jump needs separate held and released rows for the same
// key.
struct DefaultActionBinding
{
    const char* m_szAction;
    E_KeyState m_KeyState;
    E_KeyCode m_KeyCode;
};

// Keyboard, then the pad, for every axis: the first player plays with either.
constexpr DefaultAxisBinding kDefaultAxes[] = {
    {"MoveRight", KC_A, -1.0f},
    {"MoveRight", KC_D, 1.0f},
    {"MoveRight", KC_PAD_LEFT_STICK_X, 1.0f},
    {"MoveForward", KC_S, -1.0f},
    {"MoveForward", KC_W, 1.0f},
    {"MoveForward", KC_PAD_LEFT_STICK_Y, 1.0f},
    {"RotateRight", KC_RIGHT, 1.0f},
    {"RotateRight", KC_LEFT, -1.0f},
    {"RotateRight", KC_PAD_RIGHT_STICK_X, 1.0f},
    {"RotateUp", KC_UP, 1.0f},
    {"RotateUp", KC_DOWN, -1.0f},
    {"RotateUp", KC_PAD_RIGHT_STICK_Y, 1.0f},
};

// Jump charges while held and jumps on release; Sprint toggles on press and release. A key bound to
// two actions fires both.
constexpr DefaultActionBinding kDefaultActions[] = {
    {"Jump", KS_HELD, KC_SPACE},
    {"Jump", KS_HELD, KC_PAD_B},
    {"Jump", KS_RELEASED, KC_SPACE},
    {"Jump", KS_RELEASED, KC_PAD_B},
    {"Dash", KS_PRESSED, KC_O},
    {"Dash", KS_PRESSED, KC_PAD_X},
    {"Dash", KS_PRESSED, KC_PAD_LEFT_TRIGGER_BUTTON},
    {"Fire", KS_PRESSED, KC_P},
    {"Fire", KS_PRESSED, KC_PAD_A},
    {"Fire", KS_PRESSED, KC_PAD_RIGHT_TRIGGER_BUTTON},
    {"Special", KS_PRESSED, KC_I},
    {"Special", KS_PRESSED, KC_PAD_Y},
    {"Special", KS_PRESSED, KC_PAD_LEFT_SHOULDER},
    {"Reset", KS_PRESSED, KC_U},
    {"Reset", KS_PRESSED, KC_PAD_A},
    {"Reset", KS_PRESSED, KC_PAD_RIGHT_SHOULDER},
    {"Escape", KS_PRESSED, KC_ESCAPE},
    {"Escape", KS_PRESSED, KC_PAD_START},
    {"Pause_Game", KS_PRESSED, KC_PAUSE},
    {"Pause_Game", KS_PRESSED, KC_ESCAPE},
    {"Pause_Game", KS_PRESSED, KC_PAD_START},
    {"Pause_Game", KS_PRESSED, KC_PAD_BACK},
    {"Sprint", KS_PRESSED, KC_M},
    {"Sprint", KS_RELEASED, KC_M},
};
} // namespace

void KestamorApp::OnInitialize()
{
    // The seed changes once a second, so two starts within the same second draw the same std::rand
    // sequence.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // This comes before the input check, so the preferences are set up even when there is no input
    // context.
    GetPlayerPrefs().Init(&GetJsonSerializer(), "PlayerPrefs.kmprefs");

    InputContextNew* pInput = GetInputContext();
    if (!pInput)
        return;
    for (const DefaultAxisBinding& binding : kDefaultAxes)
        pInput->AddDefaultAxisBinding(binding.m_szAxis, binding.m_KeyCode, binding.m_fScale);
    // Actions are added to the default map by name and for every player; the axis call takes
    // neither.
    for (const DefaultActionBinding& binding : kDefaultActions)
        pInput->AddActionBinding(pInput->GetDefaultMapName(), binding.m_szAction, binding.m_KeyState,
                                 binding.m_KeyCode, InputContextNew::kEveryPlayer);
}
