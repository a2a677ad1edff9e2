#pragma once
// The public properties of a reflected type as the serializer walks them, looked up once per type and
// thread: each with its declared type and the codec of its value kind, so that saving and loading
// many objects of one class repeat no reflection look-ups. The reflection keeps its registrations,
// and with them the property names, for the whole run.
#include <vector>

#include <rttr/type>

#include "core/serialization/ValueCodecs.h"

class PropertyTable
{
public:
    struct Entry
    {
        rttr::property m_Property;
        rttr::type m_DeclaredType;
        rttr::string_view m_Name;
        // Null for kinds the serializer handles itself.
        const ValueCodecs::Codec* m_pCodec;
        bool m_bContainer;
    };

    // In the reflection's order.
    static const std::vector<Entry>& Of(const rttr::type& type);
};
