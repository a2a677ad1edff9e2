#include "core/serialization/PropertyTable.h"

#include <unordered_map>

const std::vector<PropertyTable::Entry>& PropertyTable::Of(const rttr::type& type)
{
    // One table per thread: a world saved on a worker never waits for one read on the main thread.
    thread_local std::unordered_map<rttr::type, std::vector<Entry>> tables;
    const auto found = tables.find(type);
    if (found != tables.end())
        return found->second;
    std::vector<Entry> entries;
    for (const rttr::property& property : type.get_properties())
    {
        const rttr::type declaredType = property.get_type();
        entries.push_back(Entry{property, declaredType, property.get_name(), ValueCodecs::Find(declaredType),
                                declaredType.is_associative_container() || declaredType.is_sequential_container()});
    }
    return tables.emplace(type, std::move(entries)).first->second;
}
