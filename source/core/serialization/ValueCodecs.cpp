/*
 * Turns plain C++ values into JSON events and JSON back into values, through a table keyed by
 * reflected type. MakeCodec combines one writer functor and one reader function into the seven
 * function pointers of a Codec, so variants, reflected properties and typed accessors share the
 * same conversion. Writers are templates over the event handler and serve the text writer and the
 * document builder alike. Readers test the JSON kind first and answer false on refusal; the
 * destination is assigned only after a reader has accepted. The table is built on the first Find
 * and stays constant from then on.
 */
#include "core/serialization/ValueCodecs.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "core/VColor.h"
#include "core/playerprefs/PlayerPrefs.h"

namespace
{
using Codec = ValueCodecs::Codec;
using PrefPair = PlayerPrefs::Pair;
using PrefIntPair = PlayerPrefs::PlayerPair<int>;
using PrefFloatPair = PlayerPrefs::PlayerPair<float>;
using PrefStringPair = PlayerPrefs::PlayerPair<std::string>;

// Kept as a double so that ReadFloatOfAnyForm can compare before it narrows.
constexpr double FloatMax = static_cast<double>(std::numeric_limits<float>::max());

// Stored text ends at its first NUL byte, if any.
size_t LengthUpToNul(const char* pText, size_t length)
{
    // The search is bounded by length, so text without a NUL is not read past its end. Five bytes
    // holding ab, NUL, cd give 2.
    const void* pNul = std::memchr(pText, '\0', length);
    return pNul ? static_cast<size_t>(static_cast<const char*>(pNul) - pText) : length;
}

std::string TextUpToNul(const char* pText, size_t length) { return std::string(pText, LengthUpToNul(pText, length)); }

template <typename Handler>
void WriteText(Handler& handler, const std::string& text)
{
    // The final true asks for a copy: a document builder would otherwise keep a pointer into the
    // text, which can be a temporary made by Got and gone after the call.
    handler.String(text.data(), static_cast<rapidjson::SizeType>(LengthUpToNul(text.data(), text.size())), true);
}

template <typename Handler>
void WriteFloating(Handler& handler, double value)
{
    // The writers refuse NaN and infinity and would cut the text off there; null keeps the document
    // whole and reads back as "keep the current value".
    if (std::isfinite(value))
        handler.Double(value);
    else
        handler.Null();
}

// Numbers outside the float range are refused like a wrong kind: the cast would be undefined.
bool ReadFloatOfAnyForm(const rapidjson::Value& json, float& outValue)
{
    if (!json.IsNumber())
        return false;
    const double value = json.GetDouble();
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused as well. 1e39 is refused too.
    if (!(value >= -FloatMax && value <= FloatMax))
        return false;
    outValue = static_cast<float>(value);
    return true;
}

// Stricter than the vector elements: 1.0 is accepted, but 1 is an integer to the JSON library and
// is refused. ReadPair depends on this to keep an integer too large for an int, such as
// 3000000000, from turning into a float.
bool ReadFloat(const rapidjson::Value& json, float& outValue)
{
    return json.IsDouble() && ReadFloatOfAnyForm(json, outValue);
}

// Takes the first N elements and ignores further ones, so [1, 2, 3, 4] read as a vec3 gives (1, 2,
// 3). When a later element is refused, the earlier ones are already in outVector; callers
// therefore pass a local value and hand it on only on success.
template <typename Vector, typename ReadElement>
bool ReadVector(const rapidjson::Value& json, Vector& outVector, const ReadElement& readElement)
{
    constexpr auto N = static_cast<rapidjson::SizeType>(Vector::length());
    if (!json.IsArray() || json.Size() < N)
        return false;
    for (rapidjson::SizeType i = 0; i < N; ++i)
    {
        if (!readElement(json[i], outVector[static_cast<typename Vector::length_type>(i)]))
            return false;
    }
    return true;
}

// Vector elements accept numbers of any form.
template <typename Vector>
bool ReadFloatVector(const rapidjson::Value& json, Vector& outVector)
{
    return ReadVector(json, outVector, ReadFloatOfAnyForm);
}

// Unsigned vector elements are stored as integers within signed 32 bits and taken as unsigned.
template <typename Vector>
bool ReadUintVector(const rapidjson::Value& json, Vector& outVector)
{
    return ReadVector(json, outVector, [](const rapidjson::Value& element, uint32_t& outValue) {
        if (!element.IsInt())
            return false;
        outValue = static_cast<uint32_t>(element.GetInt());
        return true;
    });
}

template <typename Vector, typename Handler, typename WriteElement>
void WriteVector(const Vector& vector, Handler& handler, const WriteElement& writeElement)
{
    handler.StartArray();
    for (typename Vector::length_type i = 0; i < Vector::length(); ++i)
        writeElement(vector[i]);
    // The count must equal the number of values just written, because a document builder takes
    // that many values off its stack to form the array. A component written as null still counts
    // as one.
    handler.EndArray(static_cast<rapidjson::SizeType>(Vector::length()));
}

// A NaN component becomes null, which ReadFloatOfAnyForm refuses, so on reading the whole vector
// is refused and the target keeps its current one.
struct WriteFloatVector
{
    template <typename Vector, typename Handler>
    void operator()(const Vector& vector, Handler& handler) const
    {
        WriteVector(vector, handler,
                    [&handler](float value) { WriteFloating(handler, static_cast<double>(value)); });
    }
};

struct WriteUintVector
{
    template <typename Vector, typename Handler>
    void operator()(const Vector& vector, Handler& handler) const
    {
        WriteVector(vector, handler, [&handler](uint32_t value) { handler.Uint(value); });
    }
};

using StringList = std::vector<std::string>;

// Only a list with an item of another kind needs the current list.
bool IsListOfStrings(const rapidjson::Value& json)
{
    // A value that is no array also gives false here, and ReadStringList refuses it afterwards. An
    // empty array gives true and reads as an empty list.
    if (!json.IsArray())
        return false;
    for (const rapidjson::Value& item : json.GetArray())
    {
        if (!item.IsString())
            return false;
    }
    return true;
}

// A reader's value starts empty, but a list of strings with an item of another kind starts from the
// current list (which takeCurrent gives, or refuses with false): that item keeps its place.
template <typename T, auto Read, typename TakeCurrent>
bool ReadOverCurrent(const rapidjson::Value& json, T& value, const TakeCurrent& takeCurrent)
{
    // For the other kinds takeCurrent is not called, so their present value is not fetched before
    // it is replaced.
    if constexpr (std::is_same_v<T, StringList>)
    {
        // With a current list of "a", "b" the JSON ["x", 5] gives "x", "b"; the JSON ["x"] is read
        // without looking at the current list.
        if (!IsListOfStrings(json) && !takeCurrent(value))
            return false;
    }
    return Read(json, value);
}

template <typename T>
T Got(const TypedAccess& access, const void* pObject)
{
    // The getter receives only an address, so nothing here checks that T is the type the access
    // belongs to; the codec has to be looked up by that very type.
    T value{};
    access.m_pGet(pObject, &value);
    return value;
}

// A codec of T from a writer of a T (a call over any event handler) and a reader into a T; the
// reader's value is taken only when it accepted the JSON.
template <typename T, typename Write, auto Read>
Codec MakeCodec()
{
    // The lambdas fill the fields of Codec by position, so their order must follow the declaration
    // there. They capture nothing, which lets them become plain function pointers; Write and Read
    // are fixed by the template arguments.
    return Codec{
        [](const rttr::variant& value, ValueCodecs::TextWriter& writer) { Write{}(value.get_value<T>(), writer); },
        [](const rttr::variant& value, rapidjson::Document& builder) { Write{}(value.get_value<T>(), builder); },
        [](const TypedAccess& access, const void* pObject, ValueCodecs::TextWriter& writer) {
            Write{}(Got<T>(access, pObject), writer);
        },
        [](const TypedAccess& access, const void* pObject, rapidjson::Document& builder) {
            Write{}(Got<T>(access, pObject), builder);
        },
        [](const rapidjson::Value& json, rttr::variant& out) {
            // There is no current list to fall back on here, so a string list read from ["x", 5]
            // becomes "x" and an empty string.
            T value{};
            if (!Read(json, value))
                return false;
            out = std::move(value);
            return true;
        },
        [](const rapidjson::Value& json, const rttr::property& property, const rttr::instance& holder) {
            T value{};
            const auto takeCurrent = [&](T& outCurrent) {
                const rttr::variant current = property.get_value(holder);
                // get_value does no conversion, so the variant must hold exactly T; anything else,
                // an invalid variant included, ends the read with false.
                if (!current.is_type<T>())
                    return false;
                outCurrent = current.get_value<T>();
                return true;
            };
            if (!ReadOverCurrent<T, Read>(json, value, takeCurrent))
                return false;
            // set_value can refuse, for example on a read-only property, and that counts as a
            // failed read even though the JSON was accepted.
            if (property.set_value(holder, value))
                return true;
            // A pair the property refused belongs to nobody.
            if constexpr (std::is_same_v<T, PrefPair*>)
                delete value;
            return false;
        },
        [](const rapidjson::Value& json, const TypedAccess& access, void* pObject) {
            T value{};
            const auto takeCurrent = [&](T& outCurrent) {
                access.m_pGet(pObject, &outCurrent);
                return true;
            };
            if (!ReadOverCurrent<T, Read>(json, value, takeCurrent))
                return false;
            // The setter gets the address of a local value and has to copy or move from it before
            // it returns.
            access.m_pSet(pObject, &value);
            return true;
        }};
}

// ---- One codec per kind: the writer, then the reader --------------------------------------------

struct WriteBool
{
    template <typename Handler>
    void operator()(bool value, Handler& handler) const
    {
        handler.Bool(value);
    }
};
bool ReadBool(const rapidjson::Value& json, bool& out)
{
    if (!json.IsBool())
        return false;
    out = json.GetBool();
    return true;
}

struct WriteString
{
    template <typename Handler>
    void operator()(const std::string& value, Handler& handler) const
    {
        WriteText(handler, value);
    }
};
// Leaves out as it is when the JSON is no string; ReadStringList relies on that to keep the item
// at the same place.
bool ReadString(const rapidjson::Value& json, std::string& out)
{
    if (!json.IsString())
        return false;
    out.assign(json.GetString(), LengthUpToNul(json.GetString(), json.GetStringLength()));
    return true;
}

struct WriteStringList
{
    template <typename Handler>
    void operator()(const StringList& list, Handler& handler) const
    {
        handler.StartArray();
        for (const std::string& item : list)
            WriteText(handler, item);
        handler.EndArray(static_cast<rapidjson::SizeType>(list.size()));
    }
};
// The list takes the stored length; an item of another kind keeps the item at its place (an empty
// one past the list's former end).
bool ReadStringList(const rapidjson::Value& json, StringList& inOut)
{
    if (!json.IsArray())
        return false;
    // Resizing first drops surplus items and adds empty ones, so that each JSON element has a
    // place to be read into. A current list of "a" and the JSON [7, "y", 8] give "a", "y" and an
    // empty string.
    inOut.resize(json.Size());
    for (rapidjson::SizeType i = 0; i < json.Size(); ++i)
        ReadString(json[i], inOut[i]);
    return true;
}

// Serves float and double alike, since a float widens to double without loss.
struct WriteFloatingValue
{
    template <typename Handler>
    void operator()(double value, Handler& handler) const
    {
        WriteFloating(handler, value);
    }
};
// As with ReadFloat, 2.0 is accepted and 2 is refused.
bool ReadDouble(const rapidjson::Value& json, double& out)
{
    if (!json.IsDouble())
        return false;
    out = json.GetDouble();
    return true;
}

// Integers are stored as the JSON library's integer kind of their signedness and width; narrower
// types are refused outside their own range.
template <typename T>
using StoredInteger = std::conditional_t<std::is_signed_v<T>, std::conditional_t<(sizeof(T) > 4), int64_t, int>,
                                         std::conditional_t<(sizeof(T) > 4), uint64_t, unsigned>>;

// Picks the event by the stored type, not by T itself: uint16_t goes out through Uint, int16_t
// through Int and int64_t through Int64. The last branch is left for uint64_t.
template <typename T>
struct WriteInteger
{
    template <typename Handler>
    void operator()(T value, Handler& handler) const
    {
        using Stored = StoredInteger<T>;
        const auto stored = static_cast<Stored>(value);
        if constexpr (std::is_same_v<Stored, int>)
            handler.Int(stored);
        else if constexpr (std::is_same_v<Stored, unsigned>)
            handler.Uint(stored);
        else if constexpr (std::is_same_v<Stored, int64_t>)
            handler.Int64(stored);
        else
            handler.Uint64(stored);
    }
};
template <typename T>
bool ReadInteger(const rapidjson::Value& json, T& out)
{
    using Stored = StoredInteger<T>;
    // The library tests the value as well as the kind, so -1 is refused for the unsigned types,
    // and 5 is accepted for signed and unsigned ones.
    if (!json.Is<Stored>())
        return false;
    const Stored value = json.Get<Stored>();
    // Needed for the 16-bit types only, as the other types are as wide as their stored form. For
    // uint16_t, 70000 passes as unsigned but exceeds 65535; without this test the cast would
    // quietly give 4464.
    if constexpr (sizeof(T) < sizeof(Stored))
    {
        if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
            return false;
    }
    out = static_cast<T>(value);
    return true;
}

struct WriteColor
{
    template <typename Handler>
    void operator()(const VColor& value, Handler& handler) const
    {
        handler.Uint(value.ToWord());
    }
};
// Tests for unsigned because a word with its top bit set, 2147483648 or above, does not fit a
// signed int.
bool ReadColor(const rapidjson::Value& json, VColor& out)
{
    if (!json.IsUint())
        return false;
    out = VColor::FromWord(json.GetUint());
    return true;
}

// A preference pair is stored as its value alone; its kind is read back from the JSON kind.
struct WritePair
{
    template <typename Handler>
    void operator()(PrefPair* pPair, Handler& handler) const
    {
        if (const auto* pInt = dynamic_cast<const PrefIntPair*>(pPair))
            handler.Int(pInt->m_Value);
        else if (const auto* pFloat = dynamic_cast<const PrefFloatPair*>(pPair))
            WriteFloating(handler, static_cast<double>(pFloat->m_Value));
        else if (const auto* pString = dynamic_cast<const PrefStringPair*>(pPair))
            WriteText(handler, pString->m_Value);
        else
        {
            // Reached for a null pair, as dynamic_cast of null gives null, and for a pair of none
            // of the three kinds. Some value must be written to keep the document well formed, and
            // ReadPair refuses an object, so the property keeps the pair it has.
            handler.StartObject();
            handler.EndObject(0);
        }
    }
};
// The JSON kind alone selects the pair: 3 gives an int pair and 3.0 a float pair. The pair is
// allocated here and passes to the caller, who must hand it on or delete it; on refusal nothing is
// allocated and out is unchanged.
bool ReadPair(const rapidjson::Value& json, PrefPair*& out)
{
    float floatValue = 0.0f;
    if (json.IsString())
        out = new PrefStringPair(TextUpToNul(json.GetString(), json.GetStringLength()));
    else if (json.IsInt())
        out = new PrefIntPair(json.GetInt());
    else if (ReadFloat(json, floatValue))
        out = new PrefFloatPair(floatValue);
    else
        return false;
    return true;
}

template <typename T>
std::pair<const rttr::type, Codec> Entry(Codec codec)
{
    return {rttr::type::get<T>(), codec};
}

using CodecTable = std::unordered_map<rttr::type, Codec>;

// The type given to Entry and the one given to MakeCodec must agree on each row, because a codec
// takes its T out of a value without checking that it is one.
CodecTable MakeTable()
{
    return CodecTable{
        Entry<bool>(MakeCodec<bool, WriteBool, ReadBool>()),
        Entry<std::string>(MakeCodec<std::string, WriteString, ReadString>()),
        Entry<StringList>(MakeCodec<StringList, WriteStringList, ReadStringList>()),
        Entry<float>(MakeCodec<float, WriteFloatingValue, ReadFloat>()),
        Entry<double>(MakeCodec<double, WriteFloatingValue, ReadDouble>()),
        Entry<uint16_t>(MakeCodec<uint16_t, WriteInteger<uint16_t>, ReadInteger<uint16_t>>()),
        Entry<uint32_t>(MakeCodec<uint32_t, WriteInteger<uint32_t>, ReadInteger<uint32_t>>()),
        Entry<uint64_t>(MakeCodec<uint64_t, WriteInteger<uint64_t>, ReadInteger<uint64_t>>()),
        Entry<int16_t>(MakeCodec<int16_t, WriteInteger<int16_t>, ReadInteger<int16_t>>()),
        Entry<int32_t>(MakeCodec<int32_t, WriteInteger<int32_t>, ReadInteger<int32_t>>()),
        Entry<int64_t>(MakeCodec<int64_t, WriteInteger<int64_t>, ReadInteger<int64_t>>()),
        Entry<glm::vec3>(MakeCodec<glm::vec3, WriteFloatVector, ReadFloatVector<glm::vec3>>()),
        Entry<glm::uvec3>(MakeCodec<glm::uvec3, WriteUintVector, ReadUintVector<glm::uvec3>>()),
        Entry<glm::vec2>(MakeCodec<glm::vec2, WriteFloatVector, ReadFloatVector<glm::vec2>>()),
        Entry<glm::uvec2>(MakeCodec<glm::uvec2, WriteUintVector, ReadUintVector<glm::uvec2>>()),
        Entry<VColor>(MakeCodec<VColor, WriteColor, ReadColor>()),
        Entry<PrefPair*>(MakeCodec<PrefPair*, WritePair, ReadPair>()),
    };
}
} // namespace

// Matches the exact type without conversions, so int8_t, which has no row, gives null. The pointer
// leads into the static table and stays valid between calls; callers neither own nor free it.
const ValueCodecs::Codec* ValueCodecs::Find(const rttr::type& type)
{
    static const CodecTable table = MakeTable();
    const auto found = table.find(type);
    return found == table.end() ? nullptr : &found->second;
}

bool ValueCodecs::ReadVector(const rapidjson::Value& json, glm::vec3& outVector)
{
    // Read into a local first, because a refusal at the second or third element would otherwise
    // leave outVector half replaced.
    glm::vec3 value;
    if (!ReadFloatVector(json, value))
        return false;
    outVector = value;
    return true;
}
