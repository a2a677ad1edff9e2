/*
 * Drives the Windows window context on a headless window and checks how each window message
 * changes the application, the render context, the keyboard and ImGui. WindowApplication assembles
 * the window and a recording render context in its constructor and takes them down again in its
 * destructor, so each test starts from a fresh pair. Most tests send messages straight to the
 * window procedure and read its result; the polling tests go through the message queue instead.
 * The recorder's list of resizes shows which size messages were passed on and which were held
 * back.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <vector>

#include "core/application/Application.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/WINWindowContext.h"
#include "standins/input/Keyboard.h"
#include "standins/input/ScriptedInput.h"
#include "standins/win32/Messages.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/Window.h"

namespace
{
using namespace win32;

class RecordingRenderContext final : public RenderContext
{
public:
    using RenderContext::RenderContext;
    // Reports success without presenting anything.
    bool Present() override { return true; }
    bool Resize(uint32_t width, uint32_t height) override
    {
        // The size is noted first and then passed to the base class, so GetWindowWidth still
        // follows the resize.
        m_vResizes.push_back({width, height});
        return RenderContext::Resize(width, height);
    }
    std::vector<std::pair<uint32_t, uint32_t>> m_vResizes;
};

// An application whose platform part is a headless window with a recording render context, built as
// the platform builds them.
class WindowApplication final : public Application
{
public:
    WindowApplication()
    {
        SetWindowBackend(WindowBackend::Headless);
        ClearMessageQueue();
        // The render context and its fullscreen size are set before the window is created and
        // initialised. 1920 by 1080 is the size the fullscreen test later expects.
        m_pRenderContext = m_pRecorder = new RecordingRenderContext(this);
        m_pRecorder->SetFullscreenSize(1920, 1080);
        m_pWindow = new WINWindowContext(this);
        m_pWindowContext = m_pWindow;
        m_pWindow->Create(GetSettings());
        m_pWindow->Initialize();
        m_pRecorder->Initialize();
        // Sizes recorded during the set-up are dropped, so tests count just the resizes they cause
        // themselves.
        m_pRecorder->m_vResizes.clear();
    }
    ~WindowApplication() override
    {
        // The window goes first, while the render context it may refer to still exists. Both
        // pointers are nulled so that the base class's destructor finds no freed object behind
        // them.
        delete m_pWindowContext;
        m_pWindowContext = nullptr;
        delete m_pRenderContext;
        m_pRenderContext = nullptr;
        ClearMessageQueue();
        SetWindowBackend(WindowBackend::Desktop);
    }

    // SendMessage calls the window procedure directly and returns its answer, bypassing the queue.
    // Tests that need the queue use PostMessage and Poll.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return SendMessage(m_pWindow->GetWindowHandle(), message, wParam, lParam);
    }
    HWND Handle() const { return m_pWindow->GetWindowHandle(); }

    RecordingRenderContext* m_pRecorder;
    WINWindowContext* m_pWindow;
};

using Resizes = std::vector<std::pair<uint32_t, uint32_t>>;

TEST(WINWindowContext, WindowIsCaptionedAndSizedFromTheSettings)
{
    WindowApplication application;
    EXPECT_EQ(GetWindowText(application.Handle()), "Kestamor");
    RECT client;
    ASSERT_TRUE(GetClientRect(application.Handle(), client));
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 720);
    EXPECT_EQ(application.m_pWindow->GetClientWidth(), 1280u);
    EXPECT_EQ(GetWindowLongPtr(application.Handle(), GWL_STYLE), static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(application.m_pRecorder->GetWindowWidth(), 1280u);
}

TEST(WINWindowContext, AWindowStartingFullscreenHasNoFrameStyleBits)
{
    struct Case
    {
        bool m_bFullscreen;
        LONG_PTR m_iStyle;
    };
    // Read before the render context's initialisation makes a fullscreen window borderless.
    WindowApplication application;
    for (const Case& testCase : {Case{false, WS_OVERLAPPEDWINDOW}, Case{true, 8}})
    {
        // The setting is changed before Create, which picks the style from it. Each round creates
        // a second window of its own beside the application's, destroyed at the end of the round.
        application.GetSettings().m_bFullscreen = testCase.m_bFullscreen;
        WINWindowContext window(&application);
        window.Create(application.GetSettings());
        EXPECT_EQ(GetWindowLongPtr(window.GetWindowHandle(), GWL_STYLE), testCase.m_iStyle) << testCase.m_bFullscreen;
    }
    application.GetSettings().m_bFullscreen = false;
}

TEST(WINWindowContext, DestroyPostsTheQuitMessage)
{
    WindowApplication application;
    application.Send(WM_DESTROY);
    MSG quit;
    // The null window handle applies no window filter, so a quit message that belongs to no window
    // is found too.
    ASSERT_TRUE(PeekMessage(quit, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(quit.message, static_cast<UINT>(WM_QUIT));
    EXPECT_FALSE(application.IsQuitRequested()) << "the quit message ends the run once it is dispatched";
}

TEST(WINWindowContext, OnlyCharactersFromOneToFFFFReachImGui)
{
    struct Case
    {
        WPARAM m_wParam;
        int m_iQueued;
    };
    // 0x10041 would reach ImGui as 'A' if it were cut to sixteen bits.
    const Case cases[] = {{0, 0}, {1, 1}, {'a', 1}, {0xFFFF, 1}, {0x10000, 0}, {0x10041, 0}};
    WindowApplication application;
    // The character handler writes to ImGui's IO, which exists only while there is a current
    // context.
    ImGui::CreateContext();
    for (const Case& testCase : cases)
    {
        // The queue is emptied before each case, so its size afterwards is that case's own count
        // of 0 or 1.
        ImGui::GetIO().InputQueueCharacters.resize(0);
        application.Send(WM_CHAR, testCase.m_wParam, 1);
        EXPECT_EQ(ImGui::GetIO().InputQueueCharacters.Size, testCase.m_iQueued) << testCase.m_wParam;
    }
    ImGui::DestroyContext();
}

TEST(WINWindowContext, CloseAndQuitSetTheQuitFlagAndKeepTheWindow)
{
    for (UINT message : {WM_CLOSE, WM_QUIT})
    {
        // A new application for each message, because the quit flag set by the first would hide a
        // failure of the second.
        WindowApplication application;
        EXPECT_FALSE(application.IsQuitRequested());
        EXPECT_EQ(application.Send(message), 1);
        EXPECT_TRUE(application.IsQuitRequested());
        EXPECT_TRUE(IsWindow(application.Handle()));
    }
}

TEST(WINWindowContext, PollDispatchesTheQueuedClose)
{
    WindowApplication application;
    PostMessage(application.Handle(), WM_CLOSE, 0, 0);
    application.m_pWindow->Poll();
    EXPECT_TRUE(application.IsQuitRequested());
    // PM_NOREMOVE only looks at the queue, which must be empty after Poll has taken the close
    // message.
    MSG left;
    EXPECT_FALSE(PeekMessage(left, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(WINWindowContext, ResizeWaitsForTheEndOfSizingAndSkipsTheRestoreFromMinimised)
{
    WindowApplication application;
    RecordingRenderContext& recorder = *application.m_pRecorder;

    // Outside a sizing operation a new size is passed on at once.
    application.Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600));
    EXPECT_EQ(recorder.m_vResizes, (Resizes{{800, 600}}));

    application.Send(WM_ENTERSIZEMOVE);
    // While the user is sizing, neither 700 by 500 nor 640 by 480 reaches the render context and
    // the count stays at 1. Leaving the operation then passes on a single resize with the later
    // size.
    application.Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 500));
    SetWindowPos(application.Handle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(recorder.m_vResizes.size(), 1u);
    application.Send(WM_EXITSIZEMOVE);
    EXPECT_EQ(recorder.m_vResizes, (Resizes{{800, 600}, {640, 480}}));

    application.Send(WM_SIZE, SIZE_MINIMIZED, 0);
    // The restore brings back the size the render context already has, so it adds no third entry.
    // Maximising afterwards is passed on without waiting.
    application.Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    EXPECT_EQ(recorder.m_vResizes.size(), 2u);
    application.Send(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(1900, 1000));
    EXPECT_EQ(recorder.m_vResizes.back(), (std::pair<uint32_t, uint32_t>{1900, 1000}));
}

TEST(WINWindowContext, AltEnterTogglesOncePerPressAndRestoresThePlacement)
{
    WindowApplication application;
    HWND hwnd = application.Handle();
    // Moves the window away from its starting place and sends WM_MOVE so that the window context
    // stores 200, 150 as the position to return to.
    SetWindowPos(hwnd, nullptr, 200, 150, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    application.Send(WM_MOVE);

    // The Alt bit together with a repeat count of 1 and no repeat bit describes a first press of
    // Enter with Alt held.
    const LPARAM press = KF_ALTDOWN_BIT | 1;
    application.Send(WM_SYSKEYDOWN, VK_RETURN, press);
    EXPECT_TRUE(application.GetSettings().IsFullscreen());
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWL_STYLE), 0);
    EXPECT_TRUE(IsTopMost(hwnd));
    RECT window;
    GetWindowRect(hwnd, window);
    EXPECT_EQ(window.right - window.left, 1920);
    EXPECT_EQ(application.m_pRecorder->GetWindowWidth(), 1920u);

    // The auto-repeat of the held keys changes nothing; Enter without Alt is no toggle either.
    application.Send(WM_SYSKEYDOWN, VK_RETURN, press | KF_REPEAT_BIT);
    application.Send(WM_SYSKEYDOWN, VK_RETURN, 1);
    EXPECT_TRUE(application.GetSettings().IsFullscreen());

    // Moves in fullscreen are the fullscreen placement's, not the position to return to.
    application.Send(WM_MOVE);
    // The second real press leaves fullscreen. The frame style, the position 200, 150 and the size
    // 1280 by 720 must all return, and the render context must follow with the width.
    application.Send(WM_SYSKEYDOWN, VK_RETURN, press);
    EXPECT_FALSE(application.GetSettings().IsFullscreen());
    EXPECT_EQ(GetWindowLongPtr(hwnd, GWL_STYLE), static_cast<LONG_PTR>(WS_OVERLAPPEDWINDOW));
    EXPECT_FALSE(IsTopMost(hwnd));
    GetWindowRect(hwnd, window);
    EXPECT_EQ(window.left, 200);
    EXPECT_EQ(window.top, 150);
    EXPECT_EQ(window.right - window.left, 1280);
    EXPECT_EQ(window.bottom - window.top, 720);
    EXPECT_EQ(application.m_pRecorder->GetWindowWidth(), 1280u);
}

TEST(WINWindowContext, AnEdgeAtZeroKeepsTheStoredPosition)
{
    struct Case
    {
        int32_t m_iX;
        int32_t m_iY;
        int32_t m_iStoredX;
        int32_t m_iStoredY;
    };
    // The cases build on each other. After 300, 120 is stored, a move to 0, 80 changes neither
    // coordinate, and nor does 90, 0, so a zero in one coordinate discards both. The last case
    // stores -40, 60, which shows that negative positions are accepted.
    const Case cases[] = {{300, 120, 300, 120}, {0, 80, 300, 120}, {90, 0, 300, 120}, {-40, 60, -40, 60}};
    WindowApplication application;
    for (const Case& testCase : cases)
    {
        SetWindowPos(application.Handle(), nullptr, testCase.m_iX, testCase.m_iY, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        application.Send(WM_MOVE);
        EXPECT_EQ(application.m_pWindow->GetPositionX(), testCase.m_iStoredX) << testCase.m_iX;
        EXPECT_EQ(application.m_pWindow->GetPositionY(), testCase.m_iStoredY) << testCase.m_iY;
    }
}

TEST(WINWindowContext, AnswersOfTheFixedResultMessages)
{
    WindowApplication application;
    MINMAXINFO limits;
    // The message carries the address of the structure in lParam, and the window procedure fills
    // in the minimum tracking size of 320 by 200.
    application.Send(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, 320);
    EXPECT_EQ(limits.ptMinTrackSize.y, 200);

    struct Case
    {
        UINT m_uiMessage;
        WPARAM m_wParam;
        LRESULT m_iResult;
    };
    // Power messages are answered by their event: the suspend query and the resume give 1, another
    // event value gives 0.
    const Case cases[] = {{WM_MENUCHAR, 0, 0x10000},
                          {WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 1},
                          {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 1},
                          {WM_POWERBROADCAST, 0x000A, 0},
                          {WM_DEVICECHANGE, 0, 0},
                          {WM_PAINT, 0, 0}};
    for (const Case& testCase : cases)
        EXPECT_EQ(application.Send(testCase.m_uiMessage, testCase.m_wParam), testCase.m_iResult) << testCase.m_uiMessage;
    EXPECT_FALSE(application.IsQuitRequested());
}

TEST(WINWindowContext, KeysReachTheKeyboardAndCharactersImGui)
{
    WindowApplication application;
    // The keyboard object has to exist before the messages are dispatched, since its state is what
    // they change.
    input::Keyboard keyboard;
    ImGui::CreateContext();
    {
        input::ScriptedInput script(application.Handle());
        script.PressKey(VK_LSHIFT);
        // The text is UTF-8. The bytes C3 A9 form one character, (0x03 << 6) | 0x29 = 0xE9, and
        // the last four bytes form one beyond sixteen bits. The size check below asks for at least
        // three entries and so leaves open how that last one is stored.
        script.TypeText("a\xC3\xA9\xF0\x9F\x98\x80");
        application.m_pWindow->Poll();
    }
    EXPECT_TRUE(keyboard.GetState().IsKeyDown(VK_LSHIFT));
    EXPECT_FALSE(keyboard.GetState().IsKeyDown(VK_RSHIFT));
    const ImVector<ImWchar>& characters = ImGui::GetIO().InputQueueCharacters;
    ASSERT_GE(characters.Size, 3);
    EXPECT_EQ(characters[0], 'a');
    EXPECT_EQ(characters[1], 0xE9);

    // A wParam of 0 means the application is losing activation. Held keys are released then,
    // because their key-up messages would go to another application.
    application.Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(keyboard.GetState().IsKeyDown(VK_LSHIFT));
    ImGui::DestroyContext();
}

TEST(WINWindowContext, MessagesWithoutAnApplicationGoToTheDefaultProcedure)
{
    WindowApplication application;
    // The window procedure finds its application through the window's user data. With zero there,
    // WM_CLOSE gets the default answer 0 instead of 1 and the quit flag stays clear.
    SetWindowLongPtr(application.Handle(), GWLP_USERDATA, 0);
    EXPECT_EQ(application.Send(WM_CLOSE), 0);
    EXPECT_FALSE(application.IsQuitRequested());
}
} // namespace
