#include "standins/win32/DesktopEvents.h"

#include <SDL.h>

#include "standins/win32/Messages.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/Window.h"
#include "standins/win32/WindowRecord.h"

namespace win32
{
namespace
{
int32_t VirtualKeyOf(const SDL_Keysym& keysym)
{
    const SDL_Scancode scancode = keysym.scancode;
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return VK_F1 + 12 + (scancode - SDL_SCANCODE_F13);
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1);
    switch (scancode)
    {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_SELECT: return VK_SELECT;
    case SDL_SCANCODE_EXECUTE: return VK_EXECUTE;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_HELP: return VK_HELP;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_SEPARATOR: return VK_SEPARATOR;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    default: return 0;
    }
}

void PostKey(HWND hwnd, const SDL_KeyboardEvent& event)
{
    const int32_t virtualKey = VirtualKeyOf(event.keysym);
    if (virtualKey == 0)
        return;
    const bool bDown = event.type == SDL_KEYDOWN;
    const bool bAltDown = (event.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_LMENU || virtualKey == VK_RMENU;
    LPARAM lParam = 1 | (static_cast<LPARAM>(event.keysym.scancode & 0xFF) << 16);
    if (virtualKey == VK_RCONTROL || virtualKey == VK_RMENU)
        lParam |= KF_EXTENDED_BIT;
    if (bAltDown)
        lParam |= KF_ALTDOWN_BIT;
    if (!bDown || event.repeat)
        lParam |= KF_REPEAT_BIT;
    if (!bDown)
        lParam |= KF_UP_BIT;
    // Keys pressed with Alt (and Alt and F10 themselves) are system keys.
    const bool bSystem = bAltDown || virtualKey == VK_F1 + 9;
    const UINT message = bDown ? (bSystem ? WM_SYSKEYDOWN : WM_KEYDOWN) : (bSystem ? WM_SYSKEYUP : WM_KEYUP);
    PostMessage(hwnd, message, static_cast<WPARAM>(virtualKey), lParam);
}

WPARAM MouseKeyFlags(Uint32 buttons)
{
    WPARAM flags = 0;
    if (buttons & SDL_BUTTON_LMASK)
        flags |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK)
        flags |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK)
        flags |= MK_MBUTTON;
    if (buttons & SDL_BUTTON_X1MASK)
        flags |= MK_XBUTTON1;
    if (buttons & SDL_BUTTON_X2MASK)
        flags |= MK_XBUTTON2;
    return flags;
}

void PostMouseButton(HWND hwnd, const SDL_MouseButtonEvent& event)
{
    const bool bDown = event.type == SDL_MOUSEBUTTONDOWN;
    const WPARAM flags = MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr));
    const LPARAM position = MAKELPARAM(event.x, event.y);
    switch (event.button)
    {
    case SDL_BUTTON_LEFT: PostMessage(hwnd, bDown ? WM_LBUTTONDOWN : WM_LBUTTONUP, flags, position); break;
    case SDL_BUTTON_RIGHT: PostMessage(hwnd, bDown ? WM_RBUTTONDOWN : WM_RBUTTONUP, flags, position); break;
    case SDL_BUTTON_MIDDLE: PostMessage(hwnd, bDown ? WM_MBUTTONDOWN : WM_MBUTTONUP, flags, position); break;
    case SDL_BUTTON_X1:
    case SDL_BUTTON_X2:
    {
        const uint16_t button = event.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2;
        PostMessage(hwnd, bDown ? WM_XBUTTONDOWN : WM_XBUTTONUP, MAKEWPARAM(static_cast<uint32_t>(flags), button),
                    position);
        break;
    }
    default: break;
    }
}

// Text arrives as UTF-8; each UTF-16 unit becomes one WM_CHAR, as keyboard layouts deliver them.
void PostText(HWND hwnd, const char* text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    while (*bytes)
    {
        uint32_t codePoint = 0;
        int continuation = 0;
        if (*bytes < 0x80)
            codePoint = *bytes;
        else if ((*bytes & 0xE0) == 0xC0)
            codePoint = *bytes & 0x1Fu, continuation = 1;
        else if ((*bytes & 0xF0) == 0xE0)
            codePoint = *bytes & 0x0Fu, continuation = 2;
        else if ((*bytes & 0xF8) == 0xF0)
            codePoint = *bytes & 0x07u, continuation = 3;
        else
        {
            ++bytes;
            continue;
        }
        ++bytes;
        bool bComplete = true;
        for (int index = 0; index < continuation; ++index, ++bytes)
        {
            if ((*bytes & 0xC0) != 0x80)
            {
                bComplete = false;
                break;
            }
            codePoint = (codePoint << 6) | (*bytes & 0x3Fu);
        }
        if (!bComplete || codePoint > 0x10FFFF)
            continue;
        if (codePoint >= 0x10000)
        {
            const uint32_t offset = codePoint - 0x10000;
            PostMessage(hwnd, WM_CHAR, 0xD800 + (offset >> 10), 1);
            PostMessage(hwnd, WM_CHAR, 0xDC00 + (offset & 0x3FF), 1);
        }
        else
            PostMessage(hwnd, WM_CHAR, codePoint, 1);
    }
}

void PostClientSize(HWND hwnd, WPARAM kind)
{
    RECT client;
    GetClientRect(hwnd, client);
    PostMessage(hwnd, WM_SIZE, kind, MAKELPARAM(client.right, client.bottom));
}

void PostWindowEvent(HWND hwnd, const SDL_WindowEvent& event)
{
    switch (event.event)
    {
    case SDL_WINDOWEVENT_MOVED:
        RefreshFromDesktop(hwnd);
        PostMessage(hwnd, WM_MOVE, 0, MAKELPARAM(event.data1, event.data2));
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        RefreshFromDesktop(hwnd);
        PostMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
        PostClientSize(hwnd, IsZoomed(hwnd) ? SIZE_MAXIMIZED : SIZE_RESTORED);
        PostMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        RefreshFromDesktop(hwnd);
        PostMessage(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        RefreshFromDesktop(hwnd);
        PostClientSize(hwnd, SIZE_RESTORED);
        break;
    case SDL_WINDOWEVENT_EXPOSED: PostMessage(hwnd, WM_PAINT, 0, 0); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (!hwnd->m_bInputScripted)
            PostMessage(hwnd, WM_ACTIVATEAPP, event.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0, 0);
        break;
    case SDL_WINDOWEVENT_ENTER: PostMessage(hwnd, WM_MOUSEHOVER, 0, 0); break;
    case SDL_WINDOWEVENT_CLOSE: PostMessage(hwnd, WM_CLOSE, 0, 0); break;
    default: break;
    }
}
} // namespace

void PumpDesktopEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
        switch (event.type)
        {
        case SDL_WINDOWEVENT:
            if (HWND hwnd = FindWindowByDesktopId(event.window.windowID))
                PostWindowEvent(hwnd, event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (HWND hwnd = FindWindowByDesktopId(event.key.windowID))
                PostKey(hwnd, event.key);
            break;
        case SDL_TEXTINPUT:
            if (HWND hwnd = FindWindowByDesktopId(event.text.windowID))
                PostText(hwnd, event.text.text);
            break;
        case SDL_MOUSEMOTION:
            if (HWND hwnd = FindWindowByDesktopId(event.motion.windowID))
                PostMessage(hwnd, WM_MOUSEMOVE, MouseKeyFlags(event.motion.state),
                            MAKELPARAM(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (HWND hwnd = FindWindowByDesktopId(event.button.windowID))
                PostMouseButton(hwnd, event.button);
            break;
        case SDL_MOUSEWHEEL:
            if (HWND hwnd = FindWindowByDesktopId(event.wheel.windowID))
            {
                const int32_t steps = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
                POINT cursor;
                GetCursorPos(cursor);
                PostMessage(hwnd, WM_MOUSEWHEEL,
                            MAKEWPARAM(static_cast<uint32_t>(MouseKeyFlags(SDL_GetMouseState(nullptr, nullptr))),
                                       static_cast<uint32_t>(steps * WHEEL_DELTA)),
                            MAKELPARAM(cursor.x, cursor.y));
            }
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
            if (HWND hwnd = GetFirstWindow())
                PostMessage(hwnd, WM_DEVICECHANGE, 0, 0);
            break;
        case SDL_QUIT:
            // The windowing system asks the program to end: the window procedure sees it as a quit.
            if (HWND hwnd = GetFirstWindow())
                PostMessage(hwnd, WM_QUIT, 0, 0);
            break;
        default: break;
        }
    }
}
} // namespace win32
