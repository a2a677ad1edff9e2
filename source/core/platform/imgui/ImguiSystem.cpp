#include "core/platform/imgui/ImguiSystem.h"

#include <imgui.h>
#include <imgui_internal.h>

#include "core/Assert.h"
#include "core/platform/imgui/EditorStyle.h"
#include "core/platform/imgui/ImContext.h"
#include "core/platform/imgui/W32ImPlatform.h"
#include "core/platform/input/KeyCodes.h"
#include "core/platform/rendering/RenderContext.h"
#include "standins/profiler/Profiler.h"

bool ImguiSystem::CreateContext(win32::HWND window)
{
    // The library must be the one whose header was compiled in, layouts included.
    const bool bMatching = IMGUI_CHECKVERSION();
    KM_ASSERT(bMatching, "Mismatched version string!");
    if (!bMatching)
        return false;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    SetupEditorStyle();

    io.KeyMap[ImGuiKey_Tab] = KC_TAB;
    io.KeyMap[ImGuiKey_LeftArrow] = KC_LEFT;
    io.KeyMap[ImGuiKey_RightArrow] = KC_RIGHT;
    io.KeyMap[ImGuiKey_UpArrow] = KC_UP;
    io.KeyMap[ImGuiKey_DownArrow] = KC_DOWN;
    io.KeyMap[ImGuiKey_PageUp] = KC_PAGEUP;
    io.KeyMap[ImGuiKey_PageDown] = KC_PAGEDOWN;
    io.KeyMap[ImGuiKey_Home] = KC_HOME;
    io.KeyMap[ImGuiKey_End] = KC_END;
    io.KeyMap[ImGuiKey_Insert] = KC_INSERT;
    io.KeyMap[ImGuiKey_Delete] = KC_DELETE;
    io.KeyMap[ImGuiKey_Backspace] = KC_BACKSPACE;
    io.KeyMap[ImGuiKey_Space] = KC_SPACE;
    io.KeyMap[ImGuiKey_Enter] = KC_ENTER;
    io.KeyMap[ImGuiKey_Escape] = KC_ESCAPE;
    io.KeyMap[ImGuiKey_A] = KC_A;
    io.KeyMap[ImGuiKey_C] = KC_C;
    io.KeyMap[ImGuiKey_V] = KC_V;
    io.KeyMap[ImGuiKey_X] = KC_X;
    io.KeyMap[ImGuiKey_Y] = KC_Y;
    io.KeyMap[ImGuiKey_Z] = KC_Z;
    io.ImeWindowHandle = window;
    return true;
}

void ImguiSystem::DestroyContext()
{
    if (ImGui::GetCurrentContext())
        ImGui::DestroyContext();
}

void ImguiSystem::Update()
{
    KM_PROFILE_EVENT("Editor render");
    if (!ImGui::GetCurrentContext())
        return;
    // A frame that no render pass drew is closed here, so that every frame starts a fresh one.
    if (ImGui::GetCurrentContext()->WithinFrameScope)
        ImGui::EndFrame();

    if (m_pRenderBackEnd)
        m_pRenderBackEnd->NewFrame();
    if (m_pPlatform)
        m_pPlatform->NewFrame();

    ImGuiIO& io = ImGui::GetIO();
    // The render back end builds the font atlas into its texture; without one it is built here so
    // that the frame can still run.
    if (!io.Fonts->IsBuilt())
    {
        unsigned char* pPixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pPixels, &width, &height);
    }
    if (m_pRenderContext)
    {
        const float scale = m_pRenderContext->GetResolutionScale();
        io.DisplaySize = ImVec2(static_cast<float>(static_cast<uint32_t>(static_cast<float>(m_pRenderContext->GetWindowWidth()) * scale)),
                                static_cast<float>(static_cast<uint32_t>(static_cast<float>(m_pRenderContext->GetWindowHeight()) * scale)));
        if (ImGui::IsMousePosValid(&io.MousePos))
            io.MousePos = ImVec2(io.MousePos.x * scale, io.MousePos.y * scale);
    }
    ImGui::NewFrame();
}
