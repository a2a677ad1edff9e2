/*
 * Draws a property's metadata text as an ImGui tooltip.
 */
#include "editor/imgui/PropertyTooltip.h"

#include <imgui.h>

void ShowPropertyTooltip(const rttr::property& property)
{
    if (ImGui::GetDragDropPayload() || !ImGui::IsItemHovered())
        return;
    const rttr::variant tooltip = property.get_metadata("Tooltip");
    if (!tooltip.is_valid())
        return;
    ImGui::BeginTooltip();
    // Unformatted, so a percent sign in the text appears literally.
    ImGui::TextUnformatted(tooltip.to_string().c_str());
    ImGui::EndTooltip();
}
