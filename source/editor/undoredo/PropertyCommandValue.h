#pragma once
// A value a property command sets. A reference to an entity or a component is kept as ids (the
// entity's, or the owner's and the component's class), since the object it points to may be deleted
// and re-created by other commands; every other value is kept as it is.
#include <cstdint>

#include <rttr/type>
#include <rttr/variant.h>

#include "editor/undoredo/LiveEntity.h"

class World;

class PropertyCommandValue
{
public:
    explicit PropertyCommandValue(const rttr::variant& value);

    // Invalid when the referenced entity or component is gone.
    rttr::variant Resolve() const;

private:
    enum class Kind
    {
        Plain,
        EntityReference,
        ComponentReference,
    };

    Kind m_Kind = Kind::Plain;
    rttr::variant m_Value;
    // The declared pointer type the property takes.
    rttr::type m_PointerType;
    World* m_pWorld = nullptr;
    uint64_t m_uiEntityId = kNoEntityId;
    rttr::type m_ComponentClass;
};
