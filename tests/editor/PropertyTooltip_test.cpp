// A property's hover text, drawn in a real ImGui frame with the mouse over the widget.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <rttr/registration>

#include "editor/imgui/PropertyTooltip.h"

namespace
{
// The two properties differ only in their metadata: WithText carries a tooltip and Without does
// not. The values themselves are not used.
struct TooltipHolder
{
    int m_iWithText = 0;
    int m_iWithout = 0;
};
} // namespace

// Registration runs during static initialization, so both properties can be looked up by name when
// the tests start.
RTTR_REGISTRATION
{
    rttr::registration::class_<TooltipHolder>("TooltipHolder")
        .property("WithText", &TooltipHolder::m_iWithText)(rttr::metadata("Tooltip", std::string("Seconds between saves")))
        .property("Without", &TooltipHolder::m_iWithout);
}

namespace
{
class PropertyTooltipTest : public ::testing::Test
{
protected:
    PropertyTooltipTest() : m_pContext(ImGui::CreateContext())
    {
        ImGuiIO& io = ImGui::GetIO();
        // Without a file name ImGui neither loads nor saves window settings, so no earlier layout
        // can move the window.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800.0f, 600.0f);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pPixels = nullptr;
        int width = 0;
        int height = 0;
        // Asking for the pixels builds the font atlas, which no renderer backend does here and
        // which has to exist before the first frame.
        io.Fonts->GetTexDataAsRGBA32(&pPixels, &width, &height);
    }
    ~PropertyTooltipTest() override { ImGui::DestroyContext(m_pContext); }

    // Two frames with the mouse over a button, the property's tooltip asked for after it in the
    // second; true when a tooltip window with text in it was drawn.
    bool ShowsTooltip(const char* pProperty, bool bDragging)
    {
        // This point lies inside the button, which spans 10 to 110 across and 30 to 60 down.
        ImGui::GetIO().MousePos = ImVec2(30.0f, 40.0f);
        // ImGui finds the hovered window from the windows of the frame before, so the first frame
        // only lays the window out.
        for (int frame = 0; frame < 2; ++frame)
        {
            ImGui::NewFrame();
            ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
            ImGui::SetNextWindowSize(ImVec2(400.0f, 300.0f));
            ImGui::Begin("Inspector");
            ImGui::SetCursorScreenPos(ImVec2(10.0f, 30.0f));
            ImGui::Button("Field", ImVec2(100.0f, 30.0f));
            // An external source can start a drag without a pressed mouse button, and its own
            // preview is switched off so that it cannot be taken for the property's tooltip.
            if (bDragging && ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceExtern | ImGuiDragDropFlags_SourceNoPreviewTooltip))
            {
                ImGui::SetDragDropPayload("Entity_Drag-And-Drop", "x", 1);
                ImGui::EndDragDropSource();
            }
            // The call has to follow the button directly, because the hover test concerns the last
            // item submitted.
            if (frame == 1)
                ShowPropertyTooltip(rttr::type::get<TooltipHolder>().get_property(pProperty));
            ImGui::End();
            ImGui::EndFrame();
        }
        const ImGuiWindow* pTooltip = ImGui::FindWindowByName("##Tooltip_00");
        // ImGui keeps a window after its last use, so finding it by name is not enough. It must
        // have been active in this frame and must have drawn something.
        return pTooltip && pTooltip->LastFrameActive == ImGui::GetFrameCount() && pTooltip->DrawList->VtxBuffer.Size > 0;
    }

    ImGuiContext* m_pContext;
};

TEST_F(PropertyTooltipTest, OnlyAPropertyWithTooltipTextShowsItAndNotWhileDragging)
{
    EXPECT_TRUE(ShowsTooltip("WithText", false));
    EXPECT_FALSE(ShowsTooltip("Without", false));
    // The tooltip window of the first call still exists in the context here, so the frame check is
    // what makes this case false.
    EXPECT_FALSE(ShowsTooltip("WithText", true));
}
} // namespace
