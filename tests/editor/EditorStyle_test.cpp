// The editor's ImGui look over the dark style.
#include <gtest/gtest.h>

#include <imgui.h>

#include "core/platform/imgui/EditorStyle.h"

namespace
{
// Runs in an ImGui context of its own, because the style that SetupEditorStyle changes belongs to
// the current context.
TEST(EditorStyle, SetsItsSizesAndEveryColourOfItsTable)
{
    ImGuiContext* pContext = ImGui::CreateContext();
    SetupEditorStyle();
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_EQ(style.WindowRounding, 0.0f);
    EXPECT_EQ(style.FrameRounding, 0.0f);
    EXPECT_EQ(style.WindowBorderSize, 4.0f);
    EXPECT_EQ(style.ScrollbarSize, 10.0f);
    EXPECT_EQ(style.ScrollbarRounding, 2.0f);

    // Each of these five colours is expected for more than one entry, so changing one here changes
    // a whole group: blue covers the check mark, buttons, headers and selected text.
    const ImVec4 border(0.145f, 0.156f, 0.18f, 0.9f);
    const ImVec4 frame(0.215f, 0.235f, 0.274f, 0.9f);
    const ImVec4 blue(0.103f, 0.501f, 0.737f, 0.9f);
    const ImVec4 hovered(0.101f, 0.623f, 0.737f, 0.9f);
    const ImVec4 active(0.082f, 0.454f, 0.658f, 0.9f);
    const std::pair<ImGuiCol, ImVec4> table[] = {
        {ImGuiCol_Text, {1, 1, 1, 1}},
        {ImGuiCol_TextDisabled, {0.24f, 0.23f, 0.29f, 1}},
        {ImGuiCol_WindowBg, {0.18f, 0.192f, 0.219f, 0.9f}},
        {ImGuiCol_ChildBg, {0.07f, 0.07f, 0.09f, 1}},
        {ImGuiCol_PopupBg, {0.08f, 0.1f, 0.15f, 0.95f}},
        {ImGuiCol_Border, border},
        {ImGuiCol_TitleBg, border},
        {ImGuiCol_TitleBgActive, border},
        {ImGuiCol_TitleBgCollapsed, border},
        {ImGuiCol_FrameBg, frame},
        {ImGuiCol_FrameBgHovered, frame},
        {ImGuiCol_FrameBgActive, frame},
        {ImGuiCol_ScrollbarBg, {0, 0, 0, 0}},
        {ImGuiCol_ScrollbarGrab, {1, 1, 1, 0.2f}},
        {ImGuiCol_ScrollbarGrabHovered, {1, 1, 1, 0.3f}},
        {ImGuiCol_ScrollbarGrabActive, {1, 1, 1, 0.1f}},
        {ImGuiCol_CheckMark, blue},
        {ImGuiCol_Button, blue},
        {ImGuiCol_Header, blue},
        {ImGuiCol_TextSelectedBg, blue},
        {ImGuiCol_ButtonHovered, hovered},
        {ImGuiCol_HeaderHovered, hovered},
        {ImGuiCol_ButtonActive, active},
        {ImGuiCol_HeaderActive, active},
    };
    for (const auto& [entry, colour] : table)
    {
        const ImVec4& set = style.Colors[entry];
        // The members are compared without a tolerance because the same literals should come back
        // unchanged. The entry's name is printed to tell which row failed.
        EXPECT_TRUE(set.x == colour.x && set.y == colour.y && set.z == colour.z && set.w == colour.w)
            << ImGui::GetStyleColorName(entry);
    }
    // Entries outside the table keep the dark style's colours.
    ImGuiStyle dark;
    // Fills a separate style for the comparison and leaves the current one untouched.
    ImGui::StyleColorsDark(&dark);
    // SliderGrab has no row in the table, so it serves as the sample of the entries left alone.
    EXPECT_EQ(style.Colors[ImGuiCol_SliderGrab].x, dark.Colors[ImGuiCol_SliderGrab].x);
    // The style reference points into this context and must not be used after this call.
    ImGui::DestroyContext(pContext);
}
} // namespace
