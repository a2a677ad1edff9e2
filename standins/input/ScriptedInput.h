#pragma once
// A scripted input device for tests: keys, text, the mouse and the gamepads, driven frame by frame.
//
// With a window, keys, text and the mouse become that window's messages (taken by its next poll), so
// they travel the program's own road: the window procedure feeds the shared keyboard and mouse, and
// typed text into ImGui. Without a window they go straight into the shared keyboard and mouse, and
// typed text into the current ImGui context. Gamepads are served by the script while it lives: it
// installs itself as the gamepads' source and puts the previous source back when destroyed.
#include <array>
#include <bitset>
#include <deque>
#include <functional>
#include <string_view>

#include "standins/input/GamePad.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/WindowTypes.h"

namespace input
{
enum class MouseButton
{
    Left,
    Middle,
    Right,
    Extra1,
    Extra2,
};

class ScriptedInput final : public GamePadSource
{
public:
    using FrameStep = std::function<void(ScriptedInput&)>;

    explicit ScriptedInput(win32::HWND window = nullptr);
    ~ScriptedInput() override;
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // A press of a key that is down already is an auto-repeat, as a held key gives.
    void PressKey(int32_t virtualKey);
    void ReleaseKey(int32_t virtualKey);
    // UTF-8 text; malformed sequences are skipped.
    void TypeText(std::string_view text);
    // Client coordinates.
    void MoveMouse(int32_t x, int32_t y);
    void SetMouseButton(MouseButton button, bool bDown);
    void ScrollWheel(int32_t notches);

    // Raw values, as a pad reports them before the dead zone.
    void SetPad(int32_t padIndex, const GamePadState& state);
    void DisconnectPad(int32_t padIndex);
    // The last vibration sent to the pad, and how many were sent.
    GamePadVibration GetVibration(int32_t padIndex) const;
    int32_t GetVibrationCount(int32_t padIndex) const;

    // Frame by frame: each queued step runs when its frame is played.
    void QueueFrame(FrameStep step);
    // Runs the next queued step; false when the script is over.
    bool PlayFrame();
    size_t GetQueuedFrameCount() const { return m_Frames.size(); }

    GamePadState ReadPad(int32_t padIndex) override;
    bool SetPadVibration(int32_t padIndex, const GamePadVibration& vibration) override;

private:
    void Send(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam);
    void SendKey(int32_t virtualKey, bool bDown);
    void SendCharacter(uint16_t unit);
    win32::WPARAM MouseKeyFlags() const;
    bool IsAltDown() const;

    win32::HWND m_pWindow;
    GamePadSource* m_pPreviousSource;
    std::bitset<win32::kVirtualKeyCount> m_KeysDown;
    std::array<bool, 5> m_MouseButtons{};
    int32_t m_iMouseX = 0;
    int32_t m_iMouseY = 0;
    std::array<GamePadState, GamePad::kMaxPads> m_Pads{};
    std::array<GamePadVibration, GamePad::kMaxPads> m_Vibrations{};
    std::array<int32_t, GamePad::kMaxPads> m_VibrationCounts{};
    std::deque<FrameStep> m_Frames;
};
} // namespace input
