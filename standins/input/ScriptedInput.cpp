/*
 * Plays scripted keys, text, mouse and pads into the same paths that real input takes. Keys and
 * mouse become window messages, posted to the window when there is one and otherwise given
 * directly to the shared keyboard and mouse. Pads work the other way round: the object installs
 * itself as the gamepad source and is asked for its stored states. It remembers held keys, buttons
 * and the cursor so that each message carries matching flags. Queued frame steps run one per
 * PlayFrame call.
 */
#include "standins/input/ScriptedInput.h"

#include <imgui.h>

#include "standins/input/Keyboard.h"
#include "standins/input/Mouse.h"
#include "standins/win32/Messages.h"
#include "standins/win32/Window.h"

namespace input
{
namespace
{
bool IsPadIndex(int32_t padIndex) { return padIndex >= 0 && padIndex < GamePad::kMaxPads; }
} // namespace

// The source installed before is remembered, so that the destructor can put it back. Nested
// instances must therefore end in reverse order, or a source that is already gone would be
// reinstalled.
ScriptedInput::ScriptedInput(win32::HWND window) : m_pWindow(window), m_pPreviousSource(GamePad::GetSource())
{
    GamePad::SetSource(this);
    win32::SetInputScripted(m_pWindow, true);
}

ScriptedInput::~ScriptedInput()
{
    win32::SetInputScripted(m_pWindow, false);
    GamePad::SetSource(m_pPreviousSource);
}

void ScriptedInput::Send(win32::UINT message, win32::WPARAM wParam, win32::LPARAM lParam)
{
    if (m_pWindow)
    {
        win32::PostMessage(m_pWindow, message, wParam, lParam);
        return;
    }
    Keyboard::ProcessMessage(message, wParam, lParam);
    Mouse::ProcessMessage(message, wParam, lParam);
}

bool ScriptedInput::IsAltDown() const
{
    return m_KeysDown.test(win32::VK_LMENU) || m_KeysDown.test(win32::VK_RMENU);
}

// Builds the lParam of a key message from the tracked keys. The code is sent as given, so a caller
// names the left or right key itself; codes outside the table are ignored.
void ScriptedInput::SendKey(int32_t virtualKey, bool bDown)
{
    using namespace win32;
    if (virtualKey <= 0 || virtualKey >= kVirtualKeyCount)
        return;
    // Read before the update, because the message reports the key's previous state.
    const bool bWasDown = m_KeysDown.test(static_cast<size_t>(virtualKey));
    m_KeysDown.set(static_cast<size_t>(virtualKey), bDown);
    // The low word is the repeat count, one press.
    LPARAM lParam = 1;
    if (virtualKey == VK_RCONTROL || virtualKey == VK_RMENU)
        lParam |= KF_EXTENDED_BIT;
    // The key table is already updated here, so a released Alt no longer counts as down; the
    // second test still makes its release a system message.
    if (IsAltDown() || (!bDown && (virtualKey == VK_LMENU || virtualKey == VK_RMENU)))
        lParam |= KF_ALTDOWN_BIT;
    if (bWasDown)
        lParam |= KF_REPEAT_BIT;
    if (!bDown)
        lParam |= KF_UP_BIT;
    // VK_F1 + 9 is F10, which Windows sends as a system key even without Alt.
    const bool bSystem = (lParam & KF_ALTDOWN_BIT) != 0 || virtualKey == VK_F1 + 9;
    const UINT message = bDown ? (bSystem ? WM_SYSKEYDOWN : WM_KEYDOWN) : (bSystem ? WM_SYSKEYUP : WM_KEYUP);
    Send(message, static_cast<WPARAM>(virtualKey), lParam);
}

void ScriptedInput::PressKey(int32_t virtualKey) { SendKey(virtualKey, true); }

void ScriptedInput::ReleaseKey(int32_t virtualKey)
{
    // A key that is not held sends nothing, so no release arrives without a press.
    if (virtualKey > 0 && virtualKey < win32::kVirtualKeyCount && m_KeysDown.test(static_cast<size_t>(virtualKey)))
        SendKey(virtualKey, false);
}

// Takes one UTF-16 unit; without a window it goes to ImGui, or nowhere when there is no context.
void ScriptedInput::SendCharacter(uint16_t unit)
{
    if (m_pWindow)
    {
        win32::PostMessage(m_pWindow, win32::WM_CHAR, unit, 1);
        return;
    }
    if (ImGui::GetCurrentContext())
        ImGui::GetIO().AddInputCharacterUTF16(unit);
}

// Decodes UTF-8 and sends it as UTF-16 units, as characters only: no key goes down or up. The
// bytes C3 A9 give (3 << 6) | 0x29 = 0xE9. Malformed sequences and zero characters are skipped.
void ScriptedInput::TypeText(std::string_view text)
{
    size_t index = 0;
    while (index < text.size())
    {
        const auto lead = static_cast<unsigned char>(text[index++]);
        uint32_t codePoint = 0;
        int continuation = 0;
        if (lead < 0x80)
            codePoint = lead;
        else if ((lead & 0xE0) == 0xC0)
            codePoint = lead & 0x1Fu, continuation = 1;
        else if ((lead & 0xF0) == 0xE0)
            codePoint = lead & 0x0Fu, continuation = 2;
        else if ((lead & 0xF8) == 0xF0)
            codePoint = lead & 0x07u, continuation = 3;
        else
            continue;
        bool bComplete = true;
        for (int count = 0; count < continuation; ++count)
        {
            // The offending byte is not consumed, so the outer loop reads it as the start of the
            // next character.
            if (index >= text.size() || (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80)
            {
                bComplete = false;
                break;
            }
            codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[index++]) & 0x3Fu);
        }
        if (!bComplete || codePoint > 0x10FFFF || codePoint == 0)
            continue;
        if (codePoint >= 0x10000)
        {
            // Code points past 16 bits need a surrogate pair: 0x1F600 leaves 0xF600, which is sent
            // as 0xD83D and then 0xDE00.
            const uint32_t offset = codePoint - 0x10000;
            SendCharacter(static_cast<uint16_t>(0xD800 + (offset >> 10)));
            SendCharacter(static_cast<uint16_t>(0xDC00 + (offset & 0x3FF)));
        }
        else
            SendCharacter(static_cast<uint16_t>(codePoint));
    }
}

// The positions here must agree with the numeric values of MouseButton, by which SetMouseButton
// stores the flags.
win32::WPARAM ScriptedInput::MouseKeyFlags() const
{
    using namespace win32;
    WPARAM flags = 0;
    flags |= m_MouseButtons[0] ? MK_LBUTTON : 0;
    flags |= m_MouseButtons[1] ? MK_MBUTTON : 0;
    flags |= m_MouseButtons[2] ? MK_RBUTTON : 0;
    flags |= m_MouseButtons[3] ? MK_XBUTTON1 : 0;
    flags |= m_MouseButtons[4] ? MK_XBUTTON2 : 0;
    return flags;
}

void ScriptedInput::MoveMouse(int32_t x, int32_t y)
{
    // Remembered because button and wheel messages carry the position too.
    m_iMouseX = x;
    m_iMouseY = y;
    Send(win32::WM_MOUSEMOVE, MouseKeyFlags(), win32::MAKELPARAM(x, y));
}

void ScriptedInput::SetMouseButton(MouseButton button, bool bDown)
{
    using namespace win32;
    // Stored before the flags are built, so a press includes its own button and a release no
    // longer does.
    m_MouseButtons[static_cast<size_t>(button)] = bDown;
    const LPARAM position = MAKELPARAM(m_iMouseX, m_iMouseY);
    switch (button)
    {
    case MouseButton::Left: Send(bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP, MouseKeyFlags(), position); break;
    case MouseButton::Middle: Send(bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP, MouseKeyFlags(), position); break;
    case MouseButton::Right: Send(bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP, MouseKeyFlags(), position); break;
    case MouseButton::Extra1:
    case MouseButton::Extra2:
    {
        const uint16_t which = button == MouseButton::Extra1 ? XBUTTON1 : XBUTTON2;
        Send(bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP, MAKEWPARAM(static_cast<uint32_t>(MouseKeyFlags()), which), position);
        break;
    }
    }
}

void ScriptedInput::ScrollWheel(int32_t notches)
{
    using namespace win32;
    // The delta travels in the high word. One notch down is -120, whose low 16 bits, 0xFF88, read
    // back as -120 when taken as signed.
    Send(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<uint32_t>(MouseKeyFlags()), static_cast<uint32_t>(notches * WHEEL_DELTA)),
         MAKELPARAM(m_iMouseX, m_iMouseY));
}

void ScriptedInput::SetPad(int32_t padIndex, const GamePadState& state)
{
    if (!IsPadIndex(padIndex))
        return;
    // Values are stored raw; the dead zone still applies when read through GamePad, so a stick at
    // 0.2 reads 0 there.
    m_Pads[static_cast<size_t>(padIndex)] = state;
    m_Pads[static_cast<size_t>(padIndex)].m_bConnected = true;
}

void ScriptedInput::DisconnectPad(int32_t padIndex)
{
    // Only the state is cleared; the last vibration and its count remain readable.
    if (IsPadIndex(padIndex))
        m_Pads[static_cast<size_t>(padIndex)] = GamePadState{};
}

GamePadVibration ScriptedInput::GetVibration(int32_t padIndex) const
{
    return IsPadIndex(padIndex) ? m_Vibrations[static_cast<size_t>(padIndex)] : GamePadVibration{};
}

int32_t ScriptedInput::GetVibrationCount(int32_t padIndex) const
{
    return IsPadIndex(padIndex) ? m_VibrationCounts[static_cast<size_t>(padIndex)] : 0;
}

void ScriptedInput::QueueFrame(FrameStep step) { m_Frames.push_back(std::move(step)); }

bool ScriptedInput::PlayFrame()
{
    if (m_Frames.empty())
        return false;
    // Taken off the queue before it runs, so that a step may queue further frames itself. An empty
    // step passes a frame without input and still returns true.
    FrameStep step = std::move(m_Frames.front());
    m_Frames.pop_front();
    if (step)
        step(*this);
    return true;
}

GamePadState ScriptedInput::ReadPad(int32_t padIndex)
{
    return IsPadIndex(padIndex) ? m_Pads[static_cast<size_t>(padIndex)] : GamePadState{};
}

bool ScriptedInput::SetPadVibration(int32_t padIndex, const GamePadVibration& vibration)
{
    // Requests to an absent pad are refused without being recorded or counted.
    if (!IsPadIndex(padIndex) || !m_Pads[static_cast<size_t>(padIndex)].m_bConnected)
        return false;
    m_Vibrations[static_cast<size_t>(padIndex)] = vibration;
    ++m_VibrationCounts[static_cast<size_t>(padIndex)];
    return true;
}
} // namespace input
