/*
 * Starts the complete application on a headless window, feeds it three scripted frames of input
 * and follows that input into the engine's keyboard and into ImGui. The script is played one frame
 * ahead of each application frame, so the checks after a frame see the input queued for it. A
 * posted close message then needs one more frame before the quit flag is set, and the shutdown has
 * to leave neither an ImGui context nor a window context. The window back end and the message
 * queue outlive the application, so they are prepared before it and the back end is put back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <imgui.h>

#include "KestamorApp.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/window/WINWindowContext.h"
#include "standins/input/ScriptedInput.h"
#include "support/TempDirectory.h"
#include "standins/win32/Messages.h"
#include "standins/win32/VirtualKeys.h"
#include "standins/win32/Window.h"

namespace
{
using namespace win32;

// The platform's whole start-up, frames and shutdown on a headless window: messages, input and the
// ImGui frame in the order of a frame.
TEST(PlatformFrame, FramesCarryInputIntoImGuiAndCloseEndsTheLoop)
{
    TempDirectory directory;
    // The render context compiles the engine's shaders from the working directory at start-up.
    std::filesystem::create_directory_symlink(std::filesystem::path(KM_SOURCE_DIR) / "Engine", "Engine");
    // The back end has to be chosen before StartUp, which creates the window. Clearing the queue
    // keeps messages left by an earlier test in the same process out of the first frame.
    SetWindowBackend(WindowBackend::Headless);
    ClearMessageQueue();
    {
        KestamorApp application;
        application.StartUp();
        auto* pWindow = dynamic_cast<WINWindowContext*>(application.GetWindowContext());
        ASSERT_NE(pWindow, nullptr);
        ASSERT_NE(ImGui::GetCurrentContext(), nullptr);
        EXPECT_EQ(ImGui::GetIO().IniFilename, nullptr);
        struct KeyMapping
        {
            ImGuiKey_ m_ImGuiKey;
            int m_iKeyCode;
        };
        // Each row pairs an ImGui key with the engine key code expected at its place in ImGui's
        // KeyMap. For example, KeyMap[ImGuiKey_Tab] must hold 2.
        const KeyMapping keyMap[] = {
            {ImGuiKey_Tab, 2},       {ImGuiKey_LeftArrow, 12}, {ImGuiKey_RightArrow, 14}, {ImGuiKey_UpArrow, 13},
            {ImGuiKey_DownArrow, 15}, {ImGuiKey_PageUp, 8},     {ImGuiKey_PageDown, 9},    {ImGuiKey_Home, 11},
            {ImGuiKey_End, 10},      {ImGuiKey_Insert, 20},    {ImGuiKey_Delete, 21},     {ImGuiKey_Backspace, 1},
            {ImGuiKey_Space, 7},     {ImGuiKey_Enter, 3},      {ImGuiKey_Escape, 6},      {ImGuiKey_A, 33},
            {ImGuiKey_C, 35},        {ImGuiKey_V, 54},         {ImGuiKey_X, 56},          {ImGuiKey_Y, 57},
            {ImGuiKey_Z, 58}};
        for (const KeyMapping& mapping : keyMap)
            EXPECT_EQ(ImGui::GetIO().KeyMap[mapping.m_ImGuiKey], mapping.m_iKeyCode) << mapping.m_ImGuiKey;
        EXPECT_EQ(ImGui::GetIO().ImeWindowHandle, pWindow->GetWindowHandle());

        input::ScriptedInput script(pWindow->GetWindowHandle());
        script.QueueFrame([](input::ScriptedInput& frame) {
            frame.PressKey(VK_LCONTROL);
            frame.MoveMouse(64, 32);
        });
        script.QueueFrame([](input::ScriptedInput& frame) { frame.TypeText("k"); });
        script.QueueFrame([](input::ScriptedInput& frame) { frame.ReleaseKey(VK_LCONTROL); });
        int frames = 0;
        while (script.PlayFrame())
        {
            application.Frame();
            ++frames;
            const ImGuiIO& io = ImGui::GetIO();
            EXPECT_FLOAT_EQ(io.DisplaySize.x, 1280.0f);
            EXPECT_FLOAT_EQ(io.DisplaySize.y, 720.0f);
            if (frames == 1)
            {
                EXPECT_EQ(application.GetInputContext()->GetKeyboardController()->GetButtonState(KC_LEFTCTRL), KS_PRESSED);
                EXPECT_TRUE(io.KeyCtrl);
                EXPECT_FLOAT_EQ(io.MousePos.x, 64.0f);
            }
            if (frames == 2)
            {
                // The release is queued for the third frame, so in the second the key is still
                // down and its state moves from pressed to held.
                EXPECT_EQ(application.GetInputContext()->GetKeyboardController()->GetButtonState(KC_LEFTCTRL), KS_HELD);
            }
        }
        EXPECT_FALSE(application.IsQuitRequested());
        // The message is posted, not sent, so it waits in the queue until the next Frame
        // dispatches it.
        PostMessage(pWindow->GetWindowHandle(), WM_CLOSE, 0, 0);
        application.Frame();
        EXPECT_TRUE(application.IsQuitRequested());
        application.ShutDown();
        EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
        EXPECT_EQ(application.GetWindowContext(), nullptr);
    }
    SetWindowBackend(WindowBackend::Desktop);
}
} // namespace
