#pragma once
// Small lookups and conversions that the serializer's value, settings, entity and world readers share.
#include <cstdint>
#include <cstring>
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

template <typename Word>
bool WordsEqual(const char* pFirst, const char* pSecond)
{
    Word first;
    Word second;
    std::memcpy(&first, pFirst, sizeof(Word));
    std::memcpy(&second, pSecond, sizeof(Word));
    return first == second;
}

// Two texts of one length. Member names are short and mostly equal where they are compared, so they
// are compared in line a word at a time: the last word overlaps the one before it instead of reading
// past the texts.
inline bool TextsEqual(const char* pFirst, const char* pSecond, size_t length)
{
    if (length >= sizeof(uint64_t))
    {
        for (size_t i = 0; i + sizeof(uint64_t) < length; i += sizeof(uint64_t))
        {
            if (!WordsEqual<uint64_t>(pFirst + i, pSecond + i))
                return false;
        }
        const size_t last = length - sizeof(uint64_t);
        return WordsEqual<uint64_t>(pFirst + last, pSecond + last);
    }
    if (length >= sizeof(uint32_t))
    {
        const size_t last = length - sizeof(uint32_t);
        return WordsEqual<uint32_t>(pFirst, pSecond) && WordsEqual<uint32_t>(pFirst + last, pSecond + last);
    }
    for (size_t i = 0; i < length; ++i)
    {
        if (pFirst[i] != pSecond[i])
            return false;
    }
    return true;
}

inline bool NameIs(const rapidjson::Value& name, const char* pText, size_t length)
{
    return name.GetStringLength() == length && TextsEqual(name.GetString(), pText, length);
}

// The first member of the name, as the library's own look-up finds it.
inline const rapidjson::Value* FindMemberValue(const rapidjson::Value& object, const char* pName, size_t length)
{
    if (!object.IsObject())
        return nullptr;
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member)
    {
        if (NameIs(member->name, pName, length))
            return &member->value;
    }
    return nullptr;
}

template <size_t N>
const rapidjson::Value* FindMemberValue(const rapidjson::Value& object, const char (&szName)[N])
{
    return FindMemberValue(object, szName, N - 1);
}

// The one value the write makes as events into a document, built in the allocator; the output stays
// as it was when the write made none.
template <typename Write>
bool BuildValue(rapidjson::Value& out, JsonAllocator& allocator, const Write& write)
{
    rapidjson::Document builder(&allocator);
    bool bWritten = false;
    auto generator = [&](rapidjson::Document& target) {
        bWritten = write(target);
        return bWritten;
    };
    builder.Populate(generator);
    if (bWritten)
        out = static_cast<rapidjson::Value&>(builder);
    return bWritten;
}

// A hint that the element after the index, with everything inside it, is read next. Building from a
// large document mostly waits for memory it touches the first time, and the pool puts the members of
// the values inside an object before the object's own members, so the element's whole tree lies
// between the end of the element's member list and the end of the next one's. When the pool started a
// new block in between, the bounds make no sense and nothing is asked for.
void PrefetchNextTree(const rapidjson::Value& array, rapidjson::SizeType index);

// A key the program's own text names, which outlives every document: a document may refer to it.
template <typename Handler, size_t N>
void WriteKeyLiteral(Handler& handler, const char (&szKey)[N])
{
    handler.Key(szKey, static_cast<rapidjson::SizeType>(N - 1), false);
}

inline rttr::variant Unwrapped(const rttr::variant& element)
{
    return element.get_type().is_wrapper() ? element.extract_wrapped_value() : element;
}
} // namespace JsonHelpers
