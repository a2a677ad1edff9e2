#pragma once
// The hover text of a property widget: the property's "Tooltip" metadata, shown while the widget drawn
// last is hovered and no drag and drop is under way.
#include <rttr/type>

void ShowPropertyTooltip(const rttr::property& property);
