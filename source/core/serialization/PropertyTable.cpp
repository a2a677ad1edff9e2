#include "core/serialization/PropertyTable.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "core/serialization/JsonHelpers.h"

namespace
{
bool NameIs(const rapidjson::Value& name, rttr::string_view text)
{
    return JsonHelpers::NameIs(name, text.data(), text.size());
}
} // namespace

PropertyTable::PropertyTable(const rttr::type& type) : m_Type(type)
{
    for (const rttr::property& property : type.get_properties())
    {
        const rttr::type declaredType = property.get_type();
        const rttr::string_view name = property.get_name();
        for (const Entry& earlier : m_vEntries)
            m_bUniqueNames = m_bUniqueNames && earlier.m_Name != name;
        const ValueCodecs::Codec* pCodec = ValueCodecs::Find(declaredType);
        const TypedAccess* pAccess = pCodec ? TypedAccess::Of(property) : nullptr;
        if (pAccess && pAccess->m_pValueType() != declaredType)
            pAccess = nullptr;
        m_vEntries.push_back(Entry{property, declaredType, name, pCodec, pAccess});
    }
}

const PropertyTable& PropertyTable::Of(const rttr::type& type)
{
    // The classes of an entity and of its components repeat from one entity to the next, so the
    // tables asked for last are compared first; the map keeps every table where it was made.
    thread_local std::array<const PropertyTable*, 4> recent{};
    for (const PropertyTable* pRecent : recent)
    {
        if (pRecent && pRecent->m_Type == type)
            return *pRecent;
    }
    // One table per thread: a world saved on a worker never waits for one read on the main thread.
    thread_local std::unordered_map<rttr::type, PropertyTable> tables;
    auto found = tables.find(type);
    if (found == tables.end())
        found = tables.emplace(type, PropertyTable(type)).first;
    std::copy_backward(recent.begin(), recent.end() - 1, recent.end());
    recent.front() = &found->second;
    return found->second;
}

bool PropertyTable::IsEntryName(const rapidjson::Value& name) const
{
    for (const Entry& entry : m_vEntries)
    {
        if (NameIs(name, entry.m_Name))
            return true;
    }
    return false;
}

const rapidjson::Value* PropertyTable::NextInOrder(const rapidjson::Value& object, const Entry& entry,
                                                   rapidjson::Value::ConstMemberIterator& next, bool& bInOrder) const
{
    while (next != object.MemberEnd() && !NameIs(next->name, entry.m_Name))
    {
        if (IsEntryName(next->name))
        {
            bInOrder = false;
            return FindByName(object, entry.m_Name);
        }
        ++next;
    }
    if (next == object.MemberEnd())
        return nullptr;
    return &(next++)->value;
}

const rapidjson::Value* PropertyTable::FindByName(const rapidjson::Value& object, rttr::string_view name)
{
    return JsonHelpers::FindMemberValue(object, name.data(), name.size());
}
