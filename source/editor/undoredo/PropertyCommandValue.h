#pragma once
// A value a property command sets. A reference to an entity or a component, alone or as an element
// of a list, is kept as ids (the entity's, or the owner's and the component's class), since the object
// it points to may be deleted and re-created by other commands; every other value is kept as it is.
#include <cstdint>
#include <vector>

#include <rttr/type>
#include <rttr/variant.h>

#include "editor/undoredo/LiveEntity.h"

class World;

class PropertyCommandValue
{
public:
    explicit PropertyCommandValue(const rttr::variant& value);

    // Invalid when a referenced entity or component is gone.
    rttr::variant Resolve() const;

private:
    // One reference by ids; a null reference keeps no world.
    struct Reference
    {
        bool m_bComponent = false;
        World* m_pWorld = nullptr;
        uint64_t m_uiEntityId = kNoEntityId;
        rttr::type m_ComponentClass = rttr::type::get<void>();
        // The pointer type the property or the list takes.
        rttr::type m_PointerType = rttr::type::get<void>();
    };

    // False when the value is no reference.
    static bool MakeReference(const rttr::variant& value, Reference& outReference);
    static rttr::variant ResolveReference(const Reference& reference);

    enum class Kind
    {
        Plain,
        Reference,
        ReferenceList,
    };

    Kind m_Kind = Kind::Plain;
    // The plain value, or for a list a copy whose elements are all replaced at resolution.
    rttr::variant m_Value;
    std::vector<Reference> m_vReferences;
};
