/*
 * Gives the current ImGui context a dark, square-cornered look by writing straight into its live
 * style, so a context must exist before the call.
 */
#include "core/platform/imgui/EditorStyle.h"

#include <initializer_list>

#include <imgui.h>

void SetupEditorStyle()
{
    // Comes first because it fills the whole colour table; run later, it would overwrite the
    // colours set below.
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.FrameRounding = 0.0f;
    style.WindowBorderSize = 4.0f;
    style.ScrollbarSize = 10.0f;
    style.ScrollbarRounding = 2.0f;
    ImVec4* colors = style.Colors;
    colors[ImGuiCol_Text] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    colors[ImGuiCol_TextDisabled] = ImVec4(0.24f, 0.23f, 0.29f, 1.0f);
    colors[ImGuiCol_WindowBg] = ImVec4(0.18f, 0.192f, 0.219f, 0.9f);
    colors[ImGuiCol_ChildBg] = ImVec4(0.07f, 0.07f, 0.09f, 1.0f);
    colors[ImGuiCol_PopupBg] = ImVec4(0.08f, 0.1f, 0.15f, 0.95f);

    // The border grey and the blue also mark the snap presets of the toolbar.
    const ImVec4 border(0.145f, 0.156f, 0.18f, 0.9f);
    // Title bars share one colour whether active, inactive or collapsed, so focus does not show in
    // them.
    for (const ImGuiCol entry : {ImGuiCol_Border, ImGuiCol_TitleBg, ImGuiCol_TitleBgActive, ImGuiCol_TitleBgCollapsed})
        colors[entry] = border;
    const ImVec4 frame(0.215f, 0.235f, 0.274f, 0.9f);
    // Input frames likewise stay the same when hovered or pressed.
    for (const ImGuiCol entry : {ImGuiCol_FrameBg, ImGuiCol_FrameBgHovered, ImGuiCol_FrameBgActive})
        colors[entry] = frame;
    // Zero alpha hides the track; the white grab goes from alpha 0.2 to 0.3 when hovered and 0.1
    // while dragged.
    colors[ImGuiCol_ScrollbarBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.0f);
    colors[ImGuiCol_ScrollbarGrab] = ImVec4(1.0f, 1.0f, 1.0f, 0.2f);
    colors[ImGuiCol_ScrollbarGrabHovered] = ImVec4(1.0f, 1.0f, 1.0f, 0.3f);
    colors[ImGuiCol_ScrollbarGrabActive] = ImVec4(1.0f, 1.0f, 1.0f, 0.1f);
    const ImVec4 blue(0.103f, 0.501f, 0.737f, 0.9f);
    for (const ImGuiCol entry : {ImGuiCol_CheckMark, ImGuiCol_Button, ImGuiCol_Header, ImGuiCol_TextSelectedBg})
        colors[entry] = blue;
    // Hovering brightens the blue and pressing darkens it, for buttons and headers alike.
    for (const ImGuiCol entry : {ImGuiCol_ButtonHovered, ImGuiCol_HeaderHovered})
        colors[entry] = ImVec4(0.101f, 0.623f, 0.737f, 0.9f);
    for (const ImGuiCol entry : {ImGuiCol_ButtonActive, ImGuiCol_HeaderActive})
        colors[entry] = ImVec4(0.082f, 0.454f, 0.658f, 0.9f);
}
