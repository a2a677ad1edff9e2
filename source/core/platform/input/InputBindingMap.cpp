/*
 * Finds an action or axis by its exact name and hands out a pointer into the map's own vector, so
 * that a caller can extend the record in place.
 */
#include "core/platform/input/InputBindingMap.h"

#include <algorithm>

InputBindingAction* InputBindingMap::FindAction(const std::string& name)
{
    auto found = std::find_if(m_vActions.begin(), m_vActions.end(),
                              [&name](const InputBindingAction& action) { return action.GetName() == name; });
    return found == m_vActions.end() ? nullptr : &*found;
}

InputBindingAxis* InputBindingMap::FindAxis(const std::string& name)
{
    auto found = std::find_if(m_vAxes.begin(), m_vAxes.end(),
                              [&name](const InputBindingAxis& axis) { return axis.GetName() == name; });
    return found == m_vAxes.end() ? nullptr : &*found;
}

const InputBindingAxis* InputBindingMap::FindAxis(const std::string& name) const
{
    // The non-const search writes nothing, so casting const away is only a way to share it.
    return const_cast<InputBindingMap*>(this)->FindAxis(name);
}
