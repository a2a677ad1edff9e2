#include "core/serialization/JsonSerializer.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/BaseSettings.h"
#include "core/Logger.h"
#include "core/Settings.h"
#include "core/VClass.h"
#include "core/VColor.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/DocumentFile.h"

namespace
{
using PrefPair = PlayerPrefs::Pair;
using PrefIntPair = PlayerPrefs::PlayerPair<int>;
using PrefFloatPair = PlayerPrefs::PlayerPair<float>;
using PrefStringPair = PlayerPrefs::PlayerPair<std::string>;

// Iterative parsing keeps the stack flat whatever the nesting of a hostile file; full precision makes
// every double written by the shortest round-trip printer read back exactly.
constexpr unsigned ParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

constexpr double FloatMax = static_cast<double>(std::numeric_limits<float>::max());

// The class itself or one derived from it; pointers count as their pointee.
bool IsClassOrDerived(const rttr::type& candidate, const rttr::type& base)
{
    const rttr::type candidateClass = candidate.is_pointer() ? candidate.get_raw_type() : candidate;
    const rttr::type baseClass = base.is_pointer() ? base.get_raw_type() : base;
    return candidateClass == baseClass || candidateClass.is_derived_from(baseClass);
}

std::string TypeName(const rttr::type& type) { return type.get_name().to_string(); }

std::string TextUpToNul(const char* pText, size_t length)
{
    std::string text(pText, length);
    const size_t nul = text.find('\0');
    if (nul != std::string::npos)
        text.resize(nul);
    return text;
}

// Copies the text into the document; an empty view may carry no pointer at all.
rapidjson::Value MakeString(rttr::string_view text, JsonAllocator& allocator)
{
    return rapidjson::Value(text.empty() ? "" : text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

rapidjson::Value::ConstMemberIterator FindMemberByName(const rapidjson::Value& object, rttr::string_view name)
{
    const rapidjson::Value key(
        rapidjson::StringRef(name.empty() ? "" : name.data(), static_cast<rapidjson::SizeType>(name.size())));
    return object.FindMember(key);
}

void SetFloating(rapidjson::Value& out, double value)
{
    // The writers refuse NaN and infinity and would cut the text off there; null keeps the document
    // whole and reads back as "keep the current value".
    if (std::isfinite(value))
        out.SetDouble(value);
    else
        out.SetNull();
}

bool ReadFloat(const rapidjson::Value& json, float& outValue)
{
    if (!json.IsDouble())
        return false;
    const double value = json.GetDouble();
    if (!(value >= -FloatMax && value <= FloatMax))
        return false;
    outValue = static_cast<float>(value);
    return true;
}

// Vector elements accept numbers of any form.
template <int N>
bool ReadFloatVector(const rapidjson::Value& json, float (&outValues)[N])
{
    if (!json.IsArray() || json.Size() < static_cast<rapidjson::SizeType>(N))
        return false;
    for (int i = 0; i < N; ++i)
    {
        const rapidjson::Value& element = json[static_cast<rapidjson::SizeType>(i)];
        if (!element.IsNumber())
            return false;
        outValues[i] = static_cast<float>(element.GetDouble());
    }
    return true;
}

// Unsigned vector elements are stored as integers within signed 32 bits and taken as unsigned.
template <int N>
bool ReadUintVector(const rapidjson::Value& json, uint32_t (&outValues)[N])
{
    if (!json.IsArray() || json.Size() < static_cast<rapidjson::SizeType>(N))
        return false;
    for (int i = 0; i < N; ++i)
    {
        const rapidjson::Value& element = json[static_cast<rapidjson::SizeType>(i)];
        if (!element.IsInt())
            return false;
        outValues[i] = static_cast<uint32_t>(element.GetInt());
    }
    return true;
}

void WriteFloatArray(rapidjson::Value& out, const float* pValues, int count, JsonAllocator& allocator)
{
    out.SetArray();
    for (int i = 0; i < count; ++i)
    {
        rapidjson::Value element;
        SetFloating(element, static_cast<double>(pValues[i]));
        out.PushBack(element, allocator);
    }
}

void WriteUintArray(rapidjson::Value& out, const uint32_t* pValues, int count, JsonAllocator& allocator)
{
    out.SetArray();
    for (int i = 0; i < count; ++i)
        out.PushBack(rapidjson::Value(pValues[i]), allocator);
}

template <typename T>
bool ParseWholeNumber(const std::string& text, T& outValue)
{
    const char* pEnd = text.data() + text.size();
    const auto [pStop, error] = std::from_chars(text.data(), pEnd, outValue);
    return error == std::errc() && pStop == pEnd && !text.empty();
}

// A map key's text as the key type; bool and 8-bit keys have no text form.
bool ParseArithmeticKey(const std::string& text, const rttr::type& keyType, rttr::variant& outKey)
{
    auto parse = [&](auto value) {
        if (!ParseWholeNumber(text, value))
            return false;
        outKey = value;
        return true;
    };
    if (keyType == rttr::type::get<int16_t>())
        return parse(int16_t{});
    if (keyType == rttr::type::get<int32_t>())
        return parse(int32_t{});
    if (keyType == rttr::type::get<int64_t>())
        return parse(int64_t{});
    if (keyType == rttr::type::get<uint16_t>())
        return parse(uint16_t{});
    if (keyType == rttr::type::get<uint32_t>())
        return parse(uint32_t{});
    if (keyType == rttr::type::get<uint64_t>())
        return parse(uint64_t{});
    if (keyType == rttr::type::get<float>())
        return parse(float{});
    if (keyType == rttr::type::get<double>())
        return parse(double{});
    return false;
}

std::string FixedSixDecimals(double value)
{
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return buffer;
}

// The member name a written key becomes: strings unchanged, floating values with six decimals
// (as a float when within its range), integers in decimal.
bool KeyText(const rapidjson::Value& key, std::string& outText)
{
    if (key.IsString())
        outText.assign(key.GetString(), key.GetStringLength());
    else if (key.IsDouble())
    {
        const double value = key.GetDouble();
        outText = (value >= -FloatMax && value <= FloatMax) ? FixedSixDecimals(static_cast<float>(value))
                                                           : FixedSixDecimals(value);
    }
    else if (key.IsInt64())
        outText = std::to_string(key.GetInt64());
    else if (key.IsUint64())
        outText = std::to_string(key.GetUint64());
    else
        return false;
    return true;
}

// The object a pointer variant points to as a T. The reflection's own conversions dereference the
// pointer, so a null one is told first from the stored pointer's bits, which read the same through any
// object pointer type.
template <typename T>
T* PointedObject(const rttr::variant& value)
{
    if (value.get_value<void*>() == nullptr)
        return nullptr;
    const rttr::instance object(value);
    return object.is_valid() ? object.try_convert<T>() : nullptr;
}

rttr::variant Unwrapped(const rttr::variant& element)
{
    return element.get_type().is_wrapper() ? element.extract_wrapped_value() : element;
}

// A pair made for a map entry that the map then refused belongs to nobody.
void ReleaseUnplacedPair(const rttr::variant& value)
{
    if (value.is_valid() && value.get_type() == rttr::type::get<PrefPair*>())
        delete value.get_value<PrefPair*>();
}

// Pairs in a read map that the previous value did not hold, for a map whose set was refused.
void ReleaseNewPairs(const rttr::variant& readMap, const rttr::variant& previousMap)
{
    rttr::variant readCopy = readMap;
    rttr::variant previousCopy = previousMap;
    auto readView = readCopy.create_associative_view();
    auto previousView = previousCopy.create_associative_view();
    if (!readView.is_valid() || !previousView.is_valid() ||
        readView.get_value_type() != rttr::type::get<PrefPair*>())
        return;
    for (const auto& [key, value] : readView)
    {
        PrefPair* pPair = Unwrapped(value).get_value<PrefPair*>();
        bool bHeld = false;
        for (const auto& [previousKey, previousValue] : previousView)
            bHeld = bHeld || Unwrapped(previousValue).get_value<PrefPair*>() == pPair;
        if (!bHeld)
            delete pPair;
    }
}
} // namespace

JsonSerializer::JsonSerializer(Settings* pSettings, Logger* pLogger) : m_pSettings(pSettings), m_pLogger(pLogger) {}

void JsonSerializer::LogError(const std::string& message) const
{
    if (m_pLogger)
        m_pLogger->Log(LogLevelError, LogCategory, message);
}

// ---- Writing -------------------------------------------------------------------------------------

void JsonSerializer::WriteValue(const rttr::variant& value, rapidjson::Value& out, JsonAllocator& allocator)
{
    const rttr::type type = value.get_type();
    if (!type.is_valid())
        return;

    if (type == rttr::type::get<bool>())
        out.SetBool(value.get_value<bool>());
    else if (type == rttr::type::get<std::string>())
    {
        const std::string& text = value.get_value<std::string>();
        const std::string stored = TextUpToNul(text.data(), text.size());
        out.SetString(stored.data(), static_cast<rapidjson::SizeType>(stored.size()), allocator);
    }
    else if (type == rttr::type::get<float>())
        SetFloating(out, static_cast<double>(value.get_value<float>()));
    else if (type == rttr::type::get<double>())
        SetFloating(out, value.get_value<double>());
    else if (type == rttr::type::get<uint16_t>())
        out.SetUint(value.get_value<uint16_t>());
    else if (type == rttr::type::get<uint32_t>())
        out.SetUint(value.get_value<uint32_t>());
    else if (type == rttr::type::get<uint64_t>())
        out.SetUint64(value.get_value<uint64_t>());
    else if (type == rttr::type::get<int16_t>())
        out.SetInt(value.get_value<int16_t>());
    else if (type == rttr::type::get<int32_t>())
        out.SetInt(value.get_value<int32_t>());
    else if (type == rttr::type::get<int64_t>())
        out.SetInt64(value.get_value<int64_t>());
    else if (type == rttr::type::get<glm::vec3>())
    {
        const glm::vec3& vector = value.get_value<glm::vec3>();
        const float values[3] = {vector.x, vector.y, vector.z};
        WriteFloatArray(out, values, 3, allocator);
    }
    else if (type == rttr::type::get<glm::uvec3>())
    {
        const glm::uvec3& vector = value.get_value<glm::uvec3>();
        const uint32_t values[3] = {vector.x, vector.y, vector.z};
        WriteUintArray(out, values, 3, allocator);
    }
    else if (type == rttr::type::get<glm::vec2>())
    {
        const glm::vec2& vector = value.get_value<glm::vec2>();
        const float values[2] = {vector.x, vector.y};
        WriteFloatArray(out, values, 2, allocator);
    }
    else if (type == rttr::type::get<glm::uvec2>())
    {
        const glm::uvec2& vector = value.get_value<glm::uvec2>();
        const uint32_t values[2] = {vector.x, vector.y};
        WriteUintArray(out, values, 2, allocator);
    }
    else if (type == rttr::type::get<VColor>())
        out.SetUint(value.get_value<VColor>().ToWord());
    else if (type == rttr::type::get<PrefPair*>())
    {
        const PrefPair* pPair = value.get_value<PrefPair*>();
        if (const auto* pInt = dynamic_cast<const PrefIntPair*>(pPair))
            out.SetInt(pInt->m_Value);
        else if (const auto* pFloat = dynamic_cast<const PrefFloatPair*>(pPair))
            SetFloating(out, static_cast<double>(pFloat->m_Value));
        else if (const auto* pString = dynamic_cast<const PrefStringPair*>(pPair))
        {
            const std::string stored = TextUpToNul(pString->m_Value.data(), pString->m_Value.size());
            out.SetString(stored.data(), static_cast<rapidjson::SizeType>(stored.size()), allocator);
        }
        else
            out.SetObject();
    }
    else if (type.is_pointer() && IsClassOrDerived(type, rttr::type::get<Entity>()))
    {
        const Entity* pEntity = PointedObject<Entity>(value);
        out.SetInt64(pEntity ? static_cast<int64_t>(pEntity->GetId()) : -1);
    }
    else if (type.is_pointer() && IsClassOrDerived(type, rttr::type::get<Component>()))
    {
        // A component is found again through its owner, so only the owner's id is stored.
        const Component* pComponent = PointedObject<Component>(value);
        const Entity* pOwner = pComponent ? pComponent->GetOwner() : nullptr;
        out.SetInt64(pOwner ? static_cast<int64_t>(pOwner->GetId()) : -1);
    }
    else if (!type.is_pointer() && IsClassOrDerived(type, rttr::type::get<VClass>()))
    {
        out.SetObject();
        WriteProperties(out, rttr::instance(value), type, allocator);
    }
    else if (type.is_enumeration())
    {
        out = MakeString(type.get_enumeration().value_to_name(value), allocator);
    }
    else if (type.is_associative_container())
        WriteAssociative(value, out, allocator);
    else if (type.is_sequential_container())
        WriteSequential(value, out, allocator);
    else if (type.is_class() && !type.is_wrapper())
    {
        out.SetObject();
        WriteProperties(out, rttr::instance(value), type, allocator);
    }
}

void JsonSerializer::WriteSequential(const rttr::variant& value, rapidjson::Value& out, JsonAllocator& allocator)
{
    out.SetArray();
    const rttr::variant_sequential_view view = value.create_sequential_view();
    for (size_t i = 0; i < view.get_size(); ++i)
    {
        rapidjson::Value element;
        WriteValue(Unwrapped(view.get_value(i)), element, allocator);
        out.PushBack(element, allocator);
    }
}

void JsonSerializer::WriteAssociative(const rttr::variant& value, rapidjson::Value& out, JsonAllocator& allocator)
{
    out.SetObject();
    const rttr::variant_associative_view view = value.create_associative_view();
    const rttr::type keyType = view.get_key_type();
    if (!keyType.is_arithmetic() && keyType != rttr::type::get<std::string>())
    {
        LogError("Invalid key type for map, key type must be arithmetic or string");
        return;
    }
    for (const auto& [key, mapped] : view)
    {
        rapidjson::Value keyJson;
        WriteValue(Unwrapped(key), keyJson, allocator);
        std::string name;
        // Boolean keys have no text form that reads back as a key.
        if (!KeyText(keyJson, name))
            continue;
        rapidjson::Value mappedJson;
        if (!view.is_key_only_type())
            WriteValue(Unwrapped(mapped), mappedJson, allocator);
        out.AddMember(rapidjson::Value(name.data(), static_cast<rapidjson::SizeType>(name.size()), allocator),
                      mappedJson, allocator);
    }
}

void JsonSerializer::WriteProperty(rapidjson::Value& object, const rttr::property& property,
                                   const rttr::instance& holder, JsonAllocator& allocator)
{
    rapidjson::Value json;
    WriteValue(property.get_value(holder), json, allocator);
    object.AddMember(MakeString(property.get_name(), allocator), json, allocator);
}

void JsonSerializer::WriteProperties(rapidjson::Value& object, const rttr::instance& holder, const rttr::type& type,
                                     JsonAllocator& allocator)
{
    for (const rttr::property& property : type.get_properties())
        WriteProperty(object, property, holder, allocator);
}

// ---- Reading -------------------------------------------------------------------------------------

void JsonSerializer::ReadProperty(World* pWorld, const rapidjson::Value& json, const rttr::property& property,
                                  rttr::instance holder)
{
    const rttr::type declaredType = property.get_type();
    rttr::variant result;
    if (declaredType.is_associative_container() || declaredType.is_sequential_container())
    {
        const rttr::variant current = property.get_value(holder);
        ReadContainer(pWorld, holder, result, json, property, declaredType, current);
        if (result.is_valid() && !property.set_value(holder, result))
            ReleaseNewPairs(result, current);
        return;
    }
    ReadValue(pWorld, holder, result, json, property, declaredType);
    if (result.is_valid() && !property.set_value(holder, result))
        ReleaseUnplacedPair(result);
}

void JsonSerializer::ReadProperties(World* pWorld, const rapidjson::Value& object, rttr::instance holder,
                                    const rttr::type& type)
{
    if (!object.IsObject())
        return;
    for (const rttr::property& property : type.get_properties())
    {
        const auto member = FindMemberByName(object, property.get_name());
        if (member != object.MemberEnd())
            ReadProperty(pWorld, member->value, property, holder);
    }
}

void JsonSerializer::ReadValue(World* pWorld, rttr::instance holder, rttr::variant& out, const rapidjson::Value& json,
                               const rttr::property& property, const rttr::type& declaredType)
{
    const rttr::type& type = declaredType;
    if (type == rttr::type::get<bool>())
    {
        if (json.IsBool())
            out = json.GetBool();
    }
    else if (type == rttr::type::get<std::string>())
    {
        if (json.IsString())
            out = TextUpToNul(json.GetString(), json.GetStringLength());
    }
    else if (type == rttr::type::get<float>())
    {
        float value = 0.0f;
        if (ReadFloat(json, value))
            out = value;
    }
    else if (type == rttr::type::get<double>())
    {
        if (json.IsDouble())
            out = json.GetDouble();
    }
    else if (type == rttr::type::get<uint16_t>())
    {
        if (json.IsUint() && json.GetUint() <= std::numeric_limits<uint16_t>::max())
            out = static_cast<uint16_t>(json.GetUint());
    }
    else if (type == rttr::type::get<uint32_t>())
    {
        if (json.IsUint())
            out = json.GetUint();
    }
    else if (type == rttr::type::get<uint64_t>())
    {
        if (json.IsUint64())
            out = json.GetUint64();
    }
    else if (type == rttr::type::get<int16_t>())
    {
        if (json.IsInt() && json.GetInt() >= std::numeric_limits<int16_t>::min() &&
            json.GetInt() <= std::numeric_limits<int16_t>::max())
            out = static_cast<int16_t>(json.GetInt());
    }
    else if (type == rttr::type::get<int32_t>())
    {
        if (json.IsInt())
            out = json.GetInt();
    }
    else if (type == rttr::type::get<int64_t>())
    {
        if (json.IsInt64())
            out = json.GetInt64();
    }
    else if (type == rttr::type::get<glm::vec3>())
    {
        float values[3];
        if (ReadFloatVector(json, values))
            out = glm::vec3(values[0], values[1], values[2]);
    }
    else if (type == rttr::type::get<glm::uvec3>())
    {
        uint32_t values[3];
        if (ReadUintVector(json, values))
            out = glm::uvec3(values[0], values[1], values[2]);
    }
    else if (type == rttr::type::get<glm::vec2>())
    {
        float values[2];
        if (ReadFloatVector(json, values))
            out = glm::vec2(values[0], values[1]);
    }
    else if (type == rttr::type::get<glm::uvec2>())
    {
        uint32_t values[2];
        if (ReadUintVector(json, values))
            out = glm::uvec2(values[0], values[1]);
    }
    else if (type == rttr::type::get<VColor>())
    {
        if (json.IsUint())
            out = VColor::FromWord(json.GetUint());
    }
    else if (type == rttr::type::get<PrefPair*>())
    {
        float floatValue = 0.0f;
        if (json.IsString())
            out = static_cast<PrefPair*>(new PrefStringPair(TextUpToNul(json.GetString(), json.GetStringLength())));
        else if (json.IsInt())
            out = static_cast<PrefPair*>(new PrefIntPair(json.GetInt()));
        else if (ReadFloat(json, floatValue))
            out = static_cast<PrefPair*>(new PrefFloatPair(floatValue));
    }
    else if (!type.is_pointer() && IsClassOrDerived(type, rttr::type::get<VClass>()))
    {
        if (!json.IsObject())
            return;
        rttr::variant value = property.get_value(holder);
        if (value.get_type() != type)
            value = type.create();
        if (!value.is_valid() || value.get_type() != type)
            return;
        ReadProperties(pWorld, json, rttr::instance(value), type);
        out = std::move(value);
    }
    else if (type.is_enumeration())
    {
        if (!json.IsString())
            return;
        const rttr::variant value =
            type.get_enumeration().name_to_value(rttr::string_view(json.GetString(), json.GetStringLength()));
        if (value.is_valid())
            out = value;
    }
    else if (type.is_associative_container() || type.is_sequential_container())
    {
        // Containers are dispatched before values: by the property reader, and by the element reader
        // for containers nested in sequences.
    }
    else if (type.is_class() && !type.is_wrapper())
    {
        if (!json.IsObject())
            return;
        rttr::variant value = type.create();
        if (!value.is_valid())
            return;
        if (value.get_type() == type)
            ReadProperties(pWorld, json, rttr::instance(value), type);
        out = std::move(value);
    }
}

void JsonSerializer::ReadContainer(World* pWorld, rttr::instance holder, rttr::variant& out,
                                   const rapidjson::Value& json, const rttr::property& property,
                                   const rttr::type& containerType, rttr::variant current)
{
    if (containerType.is_sequential_container())
    {
        if (!json.IsArray())
            return;
        rttr::variant_sequential_view view = current.create_sequential_view();
        if (!view.is_valid() || !view.set_size(json.Size()))
            return;
        const rttr::type elementType = view.get_value_type();
        const bool bNested = elementType.is_sequential_container() || elementType.is_associative_container();
        for (rapidjson::SizeType i = 0; i < json.Size(); ++i)
        {
            rttr::variant element;
            if (bNested)
                ReadContainer(pWorld, holder, element, json[i], property, elementType, Unwrapped(view.get_value(i)));
            else
                ReadContainerItem(pWorld, holder, element, json[i], property, elementType, static_cast<int32_t>(i));
            if (!element.is_valid())
                continue;
            if (element.get_type().is_wrapper())
            {
                LogError("Wrapped container items aren't supported, make sure policy::ctor::as_object is set on "
                         "container items. See type: " +
                         TypeName(elementType));
                continue;
            }
            if (!element.convert(elementType))
                continue;
            if (!view.set_value(i, element))
                LogError("Failed to set sequential container item. See type: " + TypeName(containerType));
        }
        out = std::move(current);
        return;
    }

    if (!containerType.is_associative_container() || !json.IsObject())
        return;
    rttr::variant_associative_view view = current.create_associative_view();
    if (!view.is_valid())
        return;
    const rttr::type keyType = view.get_key_type();
    const rttr::type mappedType = view.get_value_type();
    if (!view.is_key_only_type() && (mappedType.is_sequential_container() || mappedType.is_associative_container()))
    {
        LogError("Associative containers cannot have containers as their value. See type: " + TypeName(containerType));
        return;
    }
    for (auto member = json.MemberBegin(); member != json.MemberEnd(); ++member)
    {
        rttr::variant key;
        const bool bHasKey = ReadMapKey(pWorld, holder, member->name, property, keyType, key);
        bool bInserted = false;
        rttr::variant mapped;
        if (view.is_key_only_type())
            bInserted = bHasKey && view.insert(key).second;
        else
        {
            ReadValue(pWorld, holder, mapped, member->value, property, mappedType);
            if (bHasKey && mapped.is_valid() && mapped.convert(mappedType))
                bInserted = view.insert(key, mapped).second;
        }
        if (!bInserted)
        {
            LogError("Failed to set associative container item. See type: " + TypeName(containerType));
            ReleaseUnplacedPair(mapped);
        }
    }
    out = std::move(current);
}

bool JsonSerializer::ReadMapKey(World* pWorld, rttr::instance holder, const rapidjson::Value& name,
                                const rttr::property& property, const rttr::type& keyType, rttr::variant& outKey)
{
    if (keyType.is_arithmetic())
        return ParseArithmeticKey(std::string(name.GetString(), name.GetStringLength()), keyType, outKey);
    ReadValue(pWorld, holder, outKey, name, property, keyType);
    return outKey.is_valid() && outKey.get_type() == keyType;
}

void JsonSerializer::ReadContainerItem(World* pWorld, rttr::instance holder, rttr::variant& out,
                                       const rapidjson::Value& json, const rttr::property& property,
                                       const rttr::type& elementType, int32_t)
{
    if (!elementType.is_pointer() && IsClassOrDerived(elementType, rttr::type::get<VClass>()))
    {
        if (!json.IsObject())
            return;
        rttr::variant element = elementType.create();
        if (element.is_valid() && element.get_type() == elementType)
            ReadProperties(pWorld, json, rttr::instance(element), elementType);
        out = std::move(element);
        return;
    }
    ReadValue(pWorld, holder, out, json, property, elementType);
}

// ---- Settings objects ----------------------------------------------------------------------------

void JsonSerializer::WriteObject(const rttr::instance& object, rapidjson::Document& document)
{
    document.SetObject();
    JsonAllocator& allocator = document.GetAllocator();
    const rttr::type type = object.get_derived_type();
    document.AddMember("Type", MakeString(type.get_name(), allocator), allocator);
    rapidjson::Value data(rapidjson::kObjectType);
    WriteProperties(data, object, type, allocator);
    document.AddMember("Data", data, allocator);
}

bool JsonSerializer::ReadObject(rttr::instance object, const rapidjson::Value& document)
{
    const rapidjson::Value* pType = nullptr;
    const rapidjson::Value* pData = nullptr;
    if (document.IsObject())
    {
        const auto typeMember = document.FindMember("Type");
        const auto dataMember = document.FindMember("Data");
        if (typeMember != document.MemberEnd() && typeMember->value.IsString())
            pType = &typeMember->value;
        if (dataMember != document.MemberEnd() && dataMember->value.IsObject())
            pData = &dataMember->value;
    }
    if (!pType || !pData)
    {
        LogError("Failed parse document to class");
        return false;
    }
    const std::string name(pType->GetString(), pType->GetStringLength());
    const rttr::type type = rttr::type::get_by_name(name);
    if (!type.is_valid())
    {
        LogError("Failed to parse class with name: " + name);
        return false;
    }
    // Static properties ignore the holder, so a file of another class must be refused here rather
    // than left to the property sets.
    if (!IsClassOrDerived(object.get_derived_type(), type))
    {
        LogError("Failed to parse class with name: " + name + ", the object is a " +
                 TypeName(object.get_derived_type()));
        return false;
    }
    ReadProperties(nullptr, *pData, object, type);
    return true;
}

bool JsonSerializer::LoadObject(Settings& settings, const std::string& path, ObjectLoadResult* pOutResult)
{
    return LoadObjectInstance(settings, path, pOutResult);
}

bool JsonSerializer::LoadObject(BaseSettings& settings, const std::string& path, ObjectLoadResult* pOutResult)
{
    return LoadObjectInstance(settings, path, pOutResult);
}

bool JsonSerializer::SaveObject(Settings& settings, const std::string& path)
{
    return SaveObjectInstance(settings, path);
}

bool JsonSerializer::SaveObject(BaseSettings& settings, const std::string& path)
{
    return SaveObjectInstance(settings, path);
}

bool JsonSerializer::LoadObjectInstance(rttr::instance object, const std::string& path, ObjectLoadResult* pOutResult)
{
    ObjectLoadResult result = ObjectLoadResult::Malformed;
    std::string text;
    const DocumentReadResult readResult =
        m_pFileSystem ? DocumentFile::Read(*m_pFileSystem, path, text) : DocumentReadResult::Unopened;
    rapidjson::Document document;
    if (readResult == DocumentReadResult::Unopened)
        result = ObjectLoadResult::Unopened;
    else if (readResult == DocumentReadResult::TooLarge)
        LogError("File is too large to be a settings file: " + path);
    else if (readResult == DocumentReadResult::Unreadable)
        LogError("Failed to read file: " + path);
    else if (ParseText(text, path, document) && ReadObject(object, document))
        result = ObjectLoadResult::Loaded;
    if (pOutResult)
        *pOutResult = result;
    return result == ObjectLoadResult::Loaded;
}

bool JsonSerializer::SaveObjectInstance(const rttr::instance& object, const std::string& path)
{
    if (!m_pFileSystem)
        return false;
    rapidjson::Document document;
    WriteObject(object, document);
    return DocumentFile::WriteSafely(*m_pFileSystem, path, ToIndentedText(document));
}

// ---- Text ----------------------------------------------------------------------------------------

std::string JsonSerializer::ToCompactText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string JsonSerializer::ToIndentedText(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool JsonSerializer::ParseText(const std::string& text, const std::string& sourceName, rapidjson::Document& outDocument)
{
    outDocument.Parse<ParseFlags>(text.data(), text.size());
    if (!outDocument.HasParseError())
        return true;
    LogError("Failed to parse JSON in " + sourceName + ": " + rapidjson::GetParseError_En(outDocument.GetParseError()) +
             " (offset " + std::to_string(outDocument.GetErrorOffset()) + ")");
    outDocument.SetNull();
    return false;
}
