#pragma once
// Small lookups and conversions that the serializer's value, settings, entity and world readers share.
#include <string>

#include <rapidjson/document.h>
#include <rttr/type>

namespace JsonHelpers
{
using JsonAllocator = rapidjson::Document::AllocatorType;

// The class itself or one derived from it; pointers count as their pointee.
inline bool IsClassOrDerived(const rttr::type& candidate, const rttr::type& base)
{
    const rttr::type candidateClass = candidate.is_pointer() ? candidate.get_raw_type() : candidate;
    const rttr::type baseClass = base.is_pointer() ? base.get_raw_type() : base;
    return candidateClass == baseClass || candidateClass.is_derived_from(baseClass);
}

inline std::string TypeName(const rttr::type& type) { return type.get_name().to_string(); }

// Copies the text into the document; an empty view may carry no pointer at all.
inline rapidjson::Value MakeString(rttr::string_view text, JsonAllocator& allocator)
{
    return rapidjson::Value(text.empty() ? "" : text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

inline rapidjson::Value::ConstMemberIterator FindMemberByName(const rapidjson::Value& object, rttr::string_view name)
{
    const rapidjson::Value key(
        rapidjson::StringRef(name.empty() ? "" : name.data(), static_cast<rapidjson::SizeType>(name.size())));
    return object.FindMember(key);
}

inline const rapidjson::Value* FindMemberValue(const rapidjson::Value& object, const char* szName)
{
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(szName);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

inline rttr::variant Unwrapped(const rttr::variant& element)
{
    return element.get_type().is_wrapper() ? element.extract_wrapped_value() : element;
}
} // namespace JsonHelpers
