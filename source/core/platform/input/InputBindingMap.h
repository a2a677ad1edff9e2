#pragma once
// One named set of actions and axes ("Default", "UIInput", "Editor").
#include <string>
#include <vector>

#include "core/platform/input/InputBindingRecords.h"

class InputBindingMap
{
public:
    explicit InputBindingMap(std::string sName) : m_sName(std::move(sName)) {}

    // Linear search in list order; null when absent. The pointers stay valid until the next action or
    // axis is added.
    InputBindingAction* FindAction(const std::string& name);
    InputBindingAxis* FindAxis(const std::string& name);
    const InputBindingAxis* FindAxis(const std::string& name) const;

    const std::string& GetName() const { return m_sName; }

    std::vector<InputBindingAction> m_vActions;
    std::vector<InputBindingAxis> m_vAxes;

private:
    std::string m_sName;
};
