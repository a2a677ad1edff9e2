#pragma once
// The public properties of a reflected type as the serializer walks them, looked up once per type and
// thread: each with its declared type and the codec of its value kind, so that saving and loading
// many objects of one class repeat no reflection look-ups. The reflection keeps its registrations,
// and with them the property names, for the whole run.
#include <vector>

#include <rapidjson/document.h>
#include <rttr/type>

#include "core/serialization/JsonHelpers.h"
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
        // Null unless the kind has a codec and the registration gave typed access to its value.
        const TypedAccess* m_pTypedAccess;
    };

    static const PropertyTable& Of(const rttr::type& type);

    // In the reflection's order.
    const std::vector<Entry>& GetEntries() const { return m_vEntries; }

    // Each entry that has a member of its name in the object, in the table's order, with the member a
    // look-up by name finds (the first of that name). The serializer writes members in the table's
    // order, so for its own files one name is compared per entry instead of a search per entry.
    template <typename Visit>
    void ForEachMember(const rapidjson::Value& object, Visit&& visit) const
    {
        rapidjson::Value::ConstMemberIterator next = object.MemberBegin();
        bool bInOrder = m_bUniqueNames;
        for (const Entry& entry : m_vEntries)
        {
            const rapidjson::Value* pMember = nullptr;
            if (bInOrder && next != object.MemberEnd() &&
                JsonHelpers::NameIs(next->name, entry.m_Name.data(), entry.m_Name.size()))
                pMember = &(next++)->value;
            else
                pMember = bInOrder ? NextInOrder(object, entry, next, bInOrder) : FindByName(object, entry.m_Name);
            if (pMember)
                visit(entry, *pMember);
        }
    }

private:
    explicit PropertyTable(const rttr::type& type);

    bool IsEntryName(const rapidjson::Value& name) const;
    // The member at the cursor when it bears the entry's name, once members bearing no entry's name are
    // passed: every member before it then bears another name. A member of another entry at the cursor
    // means the object is in another order, and the look-up by name takes over for the rest.
    const rapidjson::Value* NextInOrder(const rapidjson::Value& object, const Entry& entry,
                                        rapidjson::Value::ConstMemberIterator& next, bool& bInOrder) const;
    static const rapidjson::Value* FindByName(const rapidjson::Value& object, rttr::string_view name);

    rttr::type m_Type;
    std::vector<Entry> m_vEntries;
    // Two properties of one name would make the first-of-its-name rule depend on the order.
    bool m_bUniqueNames = true;
};
