#include "core/serialization/JsonSerializer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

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
#include "core/ecs/Camera.h"
#include "core/ecs/Chunk.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/DocumentFile.h"
#include "core/serialization/WorldDocument.h"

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

// Rows 17 and 18: a pointer to an entity or a component class, stored as an entity id.
bool IsReferenceType(const rttr::type& type)
{
    return type.is_pointer() &&
           (IsClassOrDerived(type, rttr::type::get<Entity>()) || IsClassOrDerived(type, rttr::type::get<Component>()));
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
        m_pLogger->Log(kLogError, LogCategory, message);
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
    else if (IsReferenceType(type))
    {
        if (json.IsInt64())
            RecordReference(pWorld, holder, property, type, json.GetInt64(), -1);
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
                                       const rttr::type& elementType, int32_t index)
{
    if (IsReferenceType(elementType))
    {
        if (json.IsInt64())
            RecordReference(pWorld, holder, property, elementType, json.GetInt64(), index);
        return;
    }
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

namespace
{
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The JSON library's full-precision number reader takes the leading-zero count of a zero
// significand when a zero carries a large exponent ("0.0e166"), which is undefined. A zero is zero
// whatever its exponent, so the exponent digits of such numbers are zeroed in place before parsing;
// the text keeps its length, so parse-error offsets still point at the same bytes.
void ZeroTheExponentsOfZeros(std::string& text)
{
    bool bInString = false;
    const size_t length = text.size();
    size_t i = 0;
    while (i < length)
    {
        const char c = text[i];
        if (bInString)
        {
            i += c == '\\' ? 2 : 1;
            bInString = c != '"';
            continue;
        }
        if (c == '"')
        {
            bInString = true;
            ++i;
            continue;
        }
        if (c != '-' && !IsDigit(c))
        {
            ++i;
            continue;
        }
        size_t j = c == '-' ? i + 1 : i;
        bool bAnyDigit = false;
        bool bAllZero = true;
        for (; j < length && (IsDigit(text[j]) || text[j] == '.'); ++j)
        {
            bAnyDigit = bAnyDigit || IsDigit(text[j]);
            bAllZero = bAllZero && (text[j] == '0' || text[j] == '.');
        }
        if (bAnyDigit && bAllZero && j < length && (text[j] == 'e' || text[j] == 'E'))
        {
            ++j;
            if (j < length && (text[j] == '+' || text[j] == '-'))
                ++j;
            for (; j < length && IsDigit(text[j]); ++j)
                text[j] = '0';
        }
        i = j;
    }
}
} // namespace

bool JsonSerializer::ParseText(const std::string& text, const std::string& sourceName, rapidjson::Document& outDocument)
{
    std::string safeText = text;
    ZeroTheExponentsOfZeros(safeText);
    outDocument.Parse<ParseFlags>(safeText.data(), safeText.size());
    if (!outDocument.HasParseError())
        return true;
    LogError("Failed to parse JSON in " + sourceName + ": " + rapidjson::GetParseError_En(outDocument.GetParseError()) +
             " (offset " + std::to_string(outDocument.GetErrorOffset()) + ")");
    outDocument.SetNull();
    return false;
}

// ---- Entity and prefab documents -----------------------------------------------------------------

namespace
{
// Entity objects nest two JSON levels per entity level.
constexpr uint32_t MaxEntityDepth = JsonSerializer::MaxDocumentDepth / 2;

const rapidjson::Value* FindMemberValue(const rapidjson::Value& object, const char* szName)
{
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(szName);
    return member == object.MemberEnd() ? nullptr : &member->value;
}

// The entity's or component's component of exactly this class, active or waiting to be added.
Component* FindComponentOfExactType(const Entity& entity, const rttr::type& type)
{
    for (const std::vector<Component*>* pList : {&entity.GetComponents(), &entity.GetPendingComponents()})
    {
        for (Component* pComponent : *pList)
        {
            if (rttr::type::get(*pComponent) == type)
                return pComponent;
        }
    }
    return nullptr;
}

// A null pointer of the sample's pointer type. The reflection converts no null pointer between
// classes, so the sample's own stored pointer is cleared instead.
rttr::variant NullPointerLike(const rttr::variant& sample)
{
    rttr::variant value = sample;
    if (value.get_type().is_pointer())
        value.get_value<void*>() = nullptr;
    return value;
}

// The target's first active component of the pointee class (or derived from it), as that pointer type;
// a null pointer of the type when it has none.
bool ComponentOfTarget(Entity* pTarget, const rttr::type& pointerType, const rttr::variant& nullSample,
                       rttr::variant& outValue)
{
    Component* pComponent = pTarget->GetComponentByType(pointerType.get_raw_type());
    if (!pComponent)
    {
        outValue = NullPointerLike(nullSample);
        return outValue.get_type() == pointerType;
    }
    outValue = pComponent;
    return outValue.convert(pointerType);
}

uint32_t NestingDepth(const rapidjson::Value& root)
{
    uint32_t uiDeepest = 0;
    std::vector<std::pair<const rapidjson::Value*, uint32_t>> vStack{{&root, 1}};
    while (!vStack.empty())
    {
        const auto [pValue, uiDepth] = vStack.back();
        vStack.pop_back();
        uiDeepest = std::max(uiDeepest, uiDepth);
        if (uiDeepest > JsonSerializer::MaxDocumentDepth)
            return uiDeepest;
        if (pValue->IsArray())
        {
            for (const rapidjson::Value& element : pValue->GetArray())
                if (element.IsArray() || element.IsObject())
                    vStack.emplace_back(&element, uiDepth + 1);
        }
        else if (pValue->IsObject())
        {
            for (const auto& member : pValue->GetObject())
                if (member.value.IsArray() || member.value.IsObject())
                    vStack.emplace_back(&member.value, uiDepth + 1);
        }
    }
    return uiDeepest;
}
} // namespace

void JsonSerializer::WriteEntity(Entity* pEntity, rapidjson::Value& out, JsonAllocator& allocator)
{
    out.SetObject();
    const rttr::type type = rttr::type::get(*pEntity);
    out.AddMember("EntityType", MakeString(type.get_name(), allocator), allocator);
    WriteProperties(out, rttr::instance(pEntity), type, allocator);

    rapidjson::Value components(rapidjson::kArrayType);
    for (Component* pComponent : pEntity->GetComponents())
    {
        rapidjson::Value component;
        WriteComponent(pComponent, component, allocator);
        components.PushBack(component, allocator);
    }
    out.AddMember("Components", components, allocator);

    rapidjson::Value children(rapidjson::kArrayType);
    for (Entity* pChild : pEntity->GetChildren())
    {
        rapidjson::Value child;
        WriteEntity(pChild, child, allocator);
        children.PushBack(child, allocator);
    }
    out.AddMember("Children", children, allocator);
}

void JsonSerializer::WriteComponent(Component* pComponent, rapidjson::Value& out, JsonAllocator& allocator)
{
    out.SetObject();
    const rttr::type type = rttr::type::get(*pComponent);
    out.AddMember("ComponentType", MakeString(type.get_name(), allocator), allocator);
    WriteProperties(out, rttr::instance(pComponent), type, allocator);
}

Entity* JsonSerializer::ReadEntity(const rapidjson::Value& json, World* pWorld, bool bRemapIds, Entity* pParent)
{
    if (!bRemapIds || !pWorld)
        return ReadEntityTree(json, pWorld, nullptr, pParent, 0);

    IdRemap remap;
    std::vector<PendingReference>& vPending = pWorld->GetPendingReferences();
    const size_t uiFirstRecord = vPending.size();
    Entity* pEntity = ReadEntityTree(json, pWorld, &remap, pParent, 0);
    // Redirected only now: a reference may name an entity of the tree that is read after it.
    for (size_t i = uiFirstRecord; i < vPending.size(); ++i)
    {
        const auto mapped = remap.find(vPending[i].m_uiEntityID);
        if (mapped != remap.end())
            vPending[i].m_uiEntityID = mapped->second;
    }
    return pEntity;
}

Entity* JsonSerializer::ReadEntityTree(const rapidjson::Value& json, World* pWorld, IdRemap* pRemap, Entity* pParent,
                                       uint32_t depth)
{
    const rapidjson::Value* pTypeName = FindMemberValue(json, "EntityType");
    if (!pTypeName || !pTypeName->IsString())
    {
        LogError("Skipped an entity object without \"EntityType\"");
        return nullptr;
    }
    if (depth >= MaxEntityDepth)
    {
        LogError("Skipped an entity nested deeper than " + std::to_string(MaxEntityDepth) + " levels");
        return nullptr;
    }
    const std::string typeName(pTypeName->GetString(), pTypeName->GetStringLength());
    const rttr::type type = rttr::type::get_by_name(typeName);
    if (!type.is_valid())
        return nullptr;
    if (!IsClassOrDerived(type, rttr::type::get<Entity>()))
    {
        LogError("Skipped an entity whose class is no entity class: " + typeName);
        return nullptr;
    }
    rttr::variant created = type.create({pWorld});
    // Only an object handed over as a raw pointer may be owned by its world.
    bool bConverted = false;
    Entity* pEntity = created.is_valid() && created.get_type().is_pointer() && !created.get_type().is_wrapper()
                          ? created.convert<Entity*>(&bConverted)
                          : nullptr;
    if (!bConverted || !pEntity)
    {
        LogError("Skipped an entity whose class cannot be built with a world: " + typeName);
        return nullptr;
    }

    if (pParent)
        pEntity->SetParent(pParent);

    for (const rttr::property& property : type.get_properties())
    {
        const auto member = FindMemberByName(json, property.get_name());
        if (pRemap && property.get_name() == "ID")
        {
            // The first mapping of a stored id wins, so that duplicates inside one tree stay stable.
            if (member != json.MemberEnd() && member->value.IsUint64())
                pRemap->emplace(member->value.GetUint64(), pEntity->GetId());
            continue;
        }
        if (member != json.MemberEnd())
            ReadProperty(pWorld, member->value, property, rttr::instance(pEntity));
    }

    const rapidjson::Value* pComponents = FindMemberValue(json, "Components");
    if (pComponents && pComponents->IsArray())
    {
        for (const rapidjson::Value& item : pComponents->GetArray())
        {
            const rapidjson::Value* pComponentType = FindMemberValue(item, "ComponentType");
            if (!pComponentType || !pComponentType->IsString())
            {
                LogError("Skipped a component object without \"ComponentType\"");
                continue;
            }
            const rttr::type componentType = rttr::type::get_by_name(
                rttr::string_view(pComponentType->GetString(), pComponentType->GetStringLength()));
            if (!componentType.is_valid())
                continue;
            // The Transform, and every component the entity's constructor added, takes the stored values
            // in place: a second component of its class would be refused and the values lost.
            if (Component* pExisting = FindComponentOfExactType(*pEntity, componentType))
            {
                ReadProperties(pWorld, item, rttr::instance(pExisting), componentType);
                continue;
            }
            const size_t uiRecordsBefore = pWorld ? pWorld->GetPendingReferences().size() : 0;
            Component* pComponent = ReadComponent(pWorld, item, pEntity);
            if (pComponent && !pEntity->AddComponent(pComponent) && pWorld)
                pWorld->GetPendingReferences().resize(uiRecordsBefore);
        }
    }

    const rapidjson::Value* pChildren = FindMemberValue(json, "Children");
    if (pChildren && pChildren->IsArray())
    {
        for (const rapidjson::Value& child : pChildren->GetArray())
            ReadEntityTree(child, pWorld, pRemap, pEntity, depth + 1);
    }
    return pEntity;
}

Component* JsonSerializer::ReadComponent(World* pWorld, const rapidjson::Value& json, Entity* pOwner)
{
    const rapidjson::Value* pTypeName = FindMemberValue(json, "ComponentType");
    if (!pTypeName || !pTypeName->IsString() || !pOwner)
        return nullptr;
    const std::string typeName(pTypeName->GetString(), pTypeName->GetStringLength());
    const rttr::type type = rttr::type::get_by_name(typeName);
    if (!type.is_valid())
        return nullptr;
    if (!IsClassOrDerived(type, rttr::type::get<Component>()))
    {
        LogError("Skipped a component whose class is no component class: " + typeName);
        return nullptr;
    }
    rttr::variant created = type.create({pOwner});
    bool bConverted = false;
    Component* pComponent = created.is_valid() && created.get_type().is_pointer() && !created.get_type().is_wrapper()
                                ? created.convert<Component*>(&bConverted)
                                : nullptr;
    if (!bConverted || !pComponent)
    {
        LogError("Skipped a component whose class cannot be built with an owner: " + typeName);
        return nullptr;
    }
    ReadProperties(pWorld, json, rttr::instance(pComponent), type);
    return pComponent;
}

void JsonSerializer::AddEntityToWorld(World* pWorld, Entity* pEntity)
{
    if (!pWorld || !pEntity)
        return;
    auto* pCamera = dynamic_cast<Camera*>(pEntity);
    if (pCamera && pCamera->IsMainCamera() && !pWorld->GetMainCamera())
        pWorld->SetMainCamera(pCamera);
    pWorld->AddEntity(pEntity);
    for (Entity* pChild : pEntity->GetChildren())
        AddEntityToWorld(pWorld, pChild);
}

void JsonSerializer::RecordReference(World* pWorld, const rttr::instance& holder, const rttr::property& property,
                                     const rttr::type& declaredType, int64_t storedId, int32_t index)
{
    if (!pWorld || !holder.is_valid())
        return;
    const rttr::type holderType = holder.get_derived_type();
    if (IsClassOrDerived(holderType, rttr::type::get<VClass>()))
        return;
    // Only a plain property or an element of a flat sequence can be placed at resolution: a value
    // inside a map or a nested container is dropped here instead of failing there.
    const rttr::type propertyType = property.get_type();
    if (index < 0 && propertyType != declaredType)
        return;
    if (index >= 0)
    {
        const rttr::variant current = property.get_value(holder);
        const rttr::variant_sequential_view view = current.create_sequential_view();
        if (!view.is_valid() || view.get_value_type() != declaredType)
            return;
    }

    PendingReference record;
    if (const Entity* pEntity = holder.try_convert<Entity>())
        record.m_uiHolderEntityID = pEntity->GetId();
    else if (const Component* pComponent = holder.try_convert<Component>())
    {
        if (!pComponent->GetOwner())
            return;
        record.m_uiHolderEntityID = pComponent->GetOwner()->GetId();
        record.m_bHolderIsComponent = true;
    }
    else
        return;
    record.m_HolderType = holderType;
    record.m_Property = property;
    record.m_Type = declaredType;
    record.m_uiEntityID = static_cast<uint64_t>(storedId);
    record.m_iIndex = index;
    pWorld->GetPendingReferences().push_back(record);
}

void JsonSerializer::ResolveReferences(World* pWorld)
{
    if (!pWorld || pWorld->GetPendingReferences().empty())
        return;
    std::vector<PendingReference> vRecords;
    vRecords.swap(pWorld->GetPendingReferences());
    for (const PendingReference& record : vRecords)
    {
        if (record.m_uiEntityID == PendingReference::kNoEntity)
            continue;
        Entity* pTarget = pWorld->FindEntity(record.m_uiEntityID);
        Entity* pHolderEntity = pWorld->FindEntity(record.m_uiHolderEntityID);
        if (!pTarget || !pHolderEntity)
            continue;
        // A component holder is found again by its class on its owner; when the owner has none any
        // more, the delivery fails and is reported.
        Component* pReceiverComponent = nullptr;
        if (record.m_bHolderIsComponent)
            pReceiverComponent = pHolderEntity->GetComponentByType(record.m_HolderType);
        else if (!IsClassOrDerived(rttr::type::get(*pHolderEntity), record.m_HolderType))
            continue;
        const rttr::instance receiver =
            pReceiverComponent ? rttr::instance(pReceiverComponent) : rttr::instance(pHolderEntity);
        const bool bReceiverFound = !record.m_bHolderIsComponent || pReceiverComponent;

        if (record.m_Property.get_type().is_sequential_container())
        {
            if (!bReceiverFound ||
                !InsertReference(receiver, record.m_Property, pTarget, record.m_Type, record.m_iIndex))
                LogError("Could not insert entity or component");
        }
        else if (!bReceiverFound ||
                 !ConnectReference(receiver, record.m_Property, rttr::variant(pTarget), record.m_Type, false))
            LogError("Could not connect entity or component");
    }
}

bool JsonSerializer::InsertReference(rttr::instance receiver, const rttr::property& property, Entity* pTarget,
                                     const rttr::type& elementType, int32_t index)
{
    const rttr::property receiverProperty = receiver.get_derived_type().get_property(property.get_name());
    if (!receiverProperty.is_valid() || !receiverProperty.get_type().is_sequential_container() || !pTarget)
        return false;
    rttr::variant container = receiverProperty.get_value(receiver);
    rttr::variant_sequential_view view = container.create_sequential_view();
    if (!view.is_valid() || index < 0 || static_cast<size_t>(index) >= view.get_size())
        return false;

    rttr::variant element;
    bool bMade = false;
    if (IsClassOrDerived(elementType, rttr::type::get<Entity>()))
    {
        element = pTarget;
        bMade = element.convert(elementType);
    }
    else
        bMade = ComponentOfTarget(pTarget, elementType, Unwrapped(view.get_value(static_cast<size_t>(index))), element);
    if (!bMade || !view.set_value(static_cast<size_t>(index), element))
        LogError("Failed to set sequential container item. See type: " + TypeName(elementType));
    return ConnectReference(receiver, property, container, elementType, true);
}

bool JsonSerializer::ConnectReference(rttr::instance receiver, const rttr::property& property,
                                      const rttr::variant& value, const rttr::type& recordedType, bool bContainer)
{
    const rttr::property receiverProperty = receiver.get_derived_type().get_property(property.get_name());
    if (!receiverProperty.is_valid())
        return false;
    const rttr::type declaredType = receiverProperty.get_type();
    const auto isPointerTo = [](const rttr::type& type, const rttr::type& base) {
        return type.is_pointer() && IsClassOrDerived(type, base);
    };
    const rttr::type entityType = rttr::type::get<Entity>();
    const rttr::type componentType = rttr::type::get<Component>();

    if (isPointerTo(declaredType, entityType) || (bContainer && isPointerTo(recordedType, entityType)))
    {
        rttr::variant converted = value;
        // A target of another class stays unconverted, and the property refuses it.
        if (!bContainer)
            converted.convert(recordedType);
        return receiverProperty.set_value(receiver, converted);
    }
    if (isPointerTo(declaredType, componentType) || (bContainer && isPointerTo(recordedType, componentType)))
    {
        if (bContainer)
            return receiverProperty.set_value(receiver, value);
        if (!value.is_type<Entity*>())
            return false;
        rttr::variant component;
        if (!ComponentOfTarget(value.get_value<Entity*>(), declaredType, receiverProperty.get_value(receiver),
                               component))
            return false;
        return receiverProperty.set_value(receiver, component);
    }
    return false;
}

uint64_t JsonSerializer::GetHighestEntityID(const rapidjson::Value& entities)
{
    uint64_t uiHighest = 0;
    std::vector<const rapidjson::Value*> vLists{&entities};
    while (!vLists.empty())
    {
        const rapidjson::Value* pList = vLists.back();
        vLists.pop_back();
        if (!pList->IsArray())
            continue;
        for (const rapidjson::Value& entity : pList->GetArray())
        {
            const rapidjson::Value* pId = FindMemberValue(entity, "ID");
            if (pId && pId->IsUint64())
                uiHighest = std::max(uiHighest, pId->GetUint64());
            if (const rapidjson::Value* pChildren = FindMemberValue(entity, "Children"))
                vLists.push_back(pChildren);
        }
    }
    return uiHighest;
}

bool JsonSerializer::SavePrefab(const std::string& path, Entity* pEntity)
{
    if (!pEntity || !m_pFileSystem || !HasExtension(path, m_pSettings->m_sPrefabFileExtension))
        return false;
    rapidjson::Document document;
    document.SetObject();
    rapidjson::Value entity;
    WriteEntity(pEntity, entity, document.GetAllocator());
    document.AddMember("Prefab", entity, document.GetAllocator());
    return DocumentFile::WriteSafely(*m_pFileSystem, path, ToCompactText(document));
}

Entity* JsonSerializer::LoadPrefab(const std::string& path, World* pWorld)
{
    if (!pWorld || !m_pFileSystem || !HasExtension(path, m_pSettings->m_sPrefabFileExtension))
        return nullptr;
    rapidjson::Document document;
    if (!ReadDocumentFile(path, "prefab", document))
        return nullptr;
    const rapidjson::Value* pPrefab = FindMemberValue(document, "Prefab");
    if (!pPrefab || !pPrefab->IsObject())
    {
        LogError("Prefab document refused, it holds no \"Prefab\" entity object: " + path);
        return nullptr;
    }
    Entity* pEntity = ReadEntity(*pPrefab, pWorld, true, nullptr);
    if (!pEntity)
    {
        LogError("Prefab document refused, its entity class is not registered: " + path);
        return nullptr;
    }
    AddEntityToWorld(pWorld, pEntity);
    return pEntity;
}

bool JsonSerializer::HasExtension(const std::string& path, const std::string& extension)
{
    const size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(dot + 1)) == extension;
}

bool JsonSerializer::ReadDocumentFile(const std::string& path, const char* kind, rapidjson::Document& outDocument)
{
    std::string text;
    switch (DocumentFile::Read(*m_pFileSystem, path, text))
    {
    case DocumentReadResult::Unopened:
        return false;
    case DocumentReadResult::TooLarge:
        LogError(std::string("File is too large to be a ") + kind + " file: " + path);
        return false;
    case DocumentReadResult::Unreadable:
        LogError("Failed to read file: " + path);
        return false;
    case DocumentReadResult::Read:
        break;
    }
    return ParseDocument(text, path, outDocument);
}

bool JsonSerializer::ParseDocument(const std::string& text, const std::string& sourceName,
                                   rapidjson::Document& outDocument)
{
    if (!ParseText(text, sourceName, outDocument))
        return false;
    if (NestingDepth(outDocument) <= MaxDocumentDepth)
        return true;
    LogError("Document nested deeper than " + std::to_string(MaxDocumentDepth) + " levels refused: " + sourceName);
    outDocument.SetNull();
    return false;
}

// ---- World files ---------------------------------------------------------------------------------

namespace
{
constexpr uint32_t DefaultChunkSize = 256;

rapidjson::Value UintPair(uint32_t uiFirst, uint32_t uiSecond, JsonAllocator& allocator)
{
    rapidjson::Value pair(rapidjson::kArrayType);
    pair.PushBack(uiFirst, allocator);
    pair.PushBack(uiSecond, allocator);
    return pair;
}

uint32_t GridExtent(float fValue)
{
    return std::isfinite(fValue) && fValue >= 0.0f ? static_cast<uint32_t>(fValue) : 0u;
}

// The chunk an entity stands in, kept inside the grid so that an entity outside the world is still
// saved with the chunk at its edge.
glm::uvec2 ChunkOf(const glm::vec3& position, const glm::uvec2& chunkSize, const glm::uvec2& chunkGrid)
{
    const auto axis = [](float fCoordinate, uint32_t uiSize, uint32_t uiCount) {
        const double dChunk = std::floor(static_cast<double>(fCoordinate) / uiSize);
        if (!(dChunk >= 0.0))
            return 0u;
        return dChunk >= uiCount - 1 ? uiCount - 1 : static_cast<uint32_t>(dChunk);
    };
    return glm::uvec2(axis(position.x, chunkSize.x, chunkGrid.x), axis(position.z, chunkSize.y, chunkGrid.y));
}

bool IsStoredCamera(const rapidjson::Value& entity)
{
    const rapidjson::Value* pType = FindMemberValue(entity, "EntityType");
    return pType && pType->IsString() && std::string(pType->GetString(), pType->GetStringLength()) == "Camera";
}
} // namespace

void JsonSerializer::SaveWorld(const std::string& path, World* pWorld, const std::function<void(bool)>& callback)
{
    bool bSaved = false;
    if (pWorld && m_pFileSystem && HasExtension(path, m_pSettings->m_sWorldFileExtension))
    {
        rapidjson::Document document;
        WriteWorld(pWorld, document);
        bSaved = DocumentFile::WriteSafely(*m_pFileSystem, path, ToCompactText(document));
    }
    if (callback)
        callback(bSaved);
}

bool JsonSerializer::WriteWorld(World* pWorld, rapidjson::Document& document)
{
    document.SetObject();
    JsonAllocator& allocator = document.GetAllocator();
    document.AddMember("Version", m_dVersion, allocator);

    rapidjson::Value world(rapidjson::kObjectType);
    world.AddMember("GroundTexture", MakeString(pWorld->GetGroundTexture(), allocator), allocator);

    // A world that was never placed on the stack has no systems yet: it is stored as a new world
    // would be built.
    const PhysicsSystem* pPhysics = pWorld->GetPhysicsSystem();
    const glm::vec3 grid = pPhysics ? pPhysics->GetGridSize() : glm::vec3(256.0f, 128.0f, 256.0f);
    rapidjson::Value physics(rapidjson::kObjectType);
    physics.AddMember("MaxParticles", pPhysics ? pPhysics->GetMaxParticles() : 150000u, allocator);
    physics.AddMember("VoxelSize", pPhysics ? pPhysics->GetVoxelSize() : 1u, allocator);
    rapidjson::Value gridSize(rapidjson::kArrayType);
    gridSize.PushBack(GridExtent(grid.x), allocator);
    gridSize.PushBack(GridExtent(grid.y), allocator);
    gridSize.PushBack(GridExtent(grid.z), allocator);
    physics.AddMember("GridSize", gridSize, allocator);
    world.AddMember("Physics", physics, allocator);

    rapidjson::Value chunkData(rapidjson::kObjectType);
    WriteChunkData(pWorld, chunkData, glm::uvec2(DefaultChunkSize, DefaultChunkSize), allocator);
    world.AddMember("ChunkData", chunkData, allocator);
    document.AddMember("World", world, allocator);
    return true;
}

void JsonSerializer::WriteChunkData(World* pWorld, rapidjson::Value& out, const glm::uvec2& chunkSize,
                                    JsonAllocator& allocator)
{
    out.SetObject();
    const ChunkSystem* pChunkSystem = pWorld->GetChunkSystem();
    // The chunk system's own chunk size: with any other the chunk grid and the entities' chunks would
    // not match the table.
    glm::uvec2 size = pChunkSystem ? pChunkSystem->GetChunkSize() : chunkSize;
    size = glm::max(size, glm::uvec2(1));
    const glm::uvec2 worldSize = pChunkSystem ? pChunkSystem->GetWorldSize() : size;
    // A world narrower than one chunk still has one chunk, so the file never holds an empty grid.
    const glm::uvec2 grid = glm::max(worldSize / size, glm::uvec2(1));
    out.AddMember("ChunkGrid", UintPair(grid.x, grid.y, allocator), allocator);
    out.AddMember("ChunkSize", UintPair(size.x, size.y, allocator), allocator);

    std::vector<rapidjson::Value> vRoots(static_cast<size_t>(grid.x) * grid.y);
    for (rapidjson::Value& roots : vRoots)
        roots.SetArray();
    glm::uvec2 cameraChunk(0);

    // Chunks that are not loaded keep their entities as documents; their table is walked by key so
    // that the file does not depend on the order of the hash map.
    if (pChunkSystem)
    {
        std::vector<std::pair<int, const Chunk*>> vChunks(pChunkSystem->GetChunks().begin(),
                                                          pChunkSystem->GetChunks().end());
        std::sort(vChunks.begin(), vChunks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [iKey, pChunk] : vChunks)
        {
            const glm::ivec2 coordinates = pChunk->GetCoordinates();
            if (pChunk->IsLoaded() || coordinates.x < 0 || coordinates.y < 0 ||
                static_cast<uint32_t>(coordinates.x) >= grid.x || static_cast<uint32_t>(coordinates.y) >= grid.y)
                continue;
            const size_t uiIndex = static_cast<size_t>(coordinates.x) + static_cast<size_t>(coordinates.y) * grid.x;
            rapidjson::Value& roots = vRoots[uiIndex];
            for (const rapidjson::Value& stored : pChunk->GetRootEntities().GetArray())
            {
                roots.PushBack(rapidjson::Value(stored, allocator), allocator);
                if (IsStoredCamera(stored))
                    cameraChunk = glm::uvec2(coordinates);
            }
        }
    }

    // Every active root entity is saved with the chunk it stands in, loaded or not, so that an entity
    // that walked out of the loaded chunks is not lost.
    const rttr::type cameraType = rttr::type::get<Camera>();
    const Camera* pMainCamera = pWorld->GetMainCamera();
    bool bMainCameraSaved = false;
    for (Entity* pEntity : pWorld->GetEntities())
    {
        if (pEntity->GetParent() || pEntity->IsDestroyed())
            continue;
        const glm::uvec2 chunk = ChunkOf(pEntity->GetTransform()->GetWorldPosition(), size, grid);
        rapidjson::Value entity;
        WriteEntity(pEntity, entity, allocator);
        vRoots[static_cast<size_t>(chunk.x) + static_cast<size_t>(chunk.y) * grid.x].PushBack(entity, allocator);
        if (rttr::type::get(*pEntity) != cameraType || bMainCameraSaved)
            continue;
        // The main camera's chunk is the one loaded first on reading; without one, the last camera.
        cameraChunk = chunk;
        bMainCameraSaved = pEntity == pMainCamera;
    }

    out.AddMember("CameraChunkIndex", UintPair(cameraChunk.x, cameraChunk.y, allocator), allocator);
    rapidjson::Value chunks(rapidjson::kArrayType);
    chunks.Reserve(static_cast<rapidjson::SizeType>(vRoots.size()), allocator);
    for (uint32_t x = 0; x < grid.x; ++x)
    {
        for (uint32_t z = 0; z < grid.y; ++z)
        {
            rapidjson::Value chunk(rapidjson::kObjectType);
            chunk.AddMember("RootEntities", vRoots[x + static_cast<size_t>(z) * grid.x], allocator);
            chunks.PushBack(chunk, allocator);
        }
    }
    out.AddMember("Chunks", chunks, allocator);
}

bool JsonSerializer::LoadWorld(World* pWorld, const std::string& path)
{
    if (!pWorld || !m_pFileSystem || !HasExtension(path, m_pSettings->m_sWorldFileExtension))
        return false;
    rapidjson::Document document;
    if (!ReadDocumentFile(path, "world", document))
        return false;
    return ReadWorld(pWorld, document);
}

bool JsonSerializer::ReadWorld(World* pWorld, const rapidjson::Value& document)
{
    if (!pWorld)
        return false;
    if (pWorld->GetPhysicsSystem() || pWorld->GetAudioSystem() || pWorld->GetChunkSystem() ||
        !pWorld->GetSystems().empty())
    {
        LogError("World document refused: the world already has its systems");
        return false;
    }
    WorldDocument layout;
    std::string reason;
    if (!layout.Inspect(document, reason))
    {
        LogError("World document refused: " + reason);
        return false;
    }
    // The id counter is raised past the largest stored id; one near the top of the range would make
    // it wrap and hand out ids that are in use.
    uint64_t uiHighestId = 0;
    for (uint32_t i = 0; i < layout.GetRootEntityListCount(); ++i)
        uiHighestId = std::max(uiHighestId, GetHighestEntityID(layout.GetRootEntities(i)));
    if (uiHighestId > MaxStoredEntityId)
    {
        LogError("World document refused: entity id " + std::to_string(uiHighestId) + " is above " +
                 std::to_string(MaxStoredEntityId));
        return false;
    }
    return BuildWorld(pWorld, layout, uiHighestId);
}

bool JsonSerializer::BuildWorld(World* pWorld, const WorldDocument& layout, uint64_t uiHighestId)
{
    pWorld->SetGroundTexture(layout.GetGroundTexture());

    // Raised before any entity is built, so that no id drawn meanwhile on another thread collides
    // with one of the file's.
    if (uiHighestId > 0)
        Entity::RaiseIdCounterPast(uiHighestId);

    if (layout.GetLayout() == WorldDocument::Layout::Flat)
    {
        pWorld->SetPhysicsSystem(new PhysicsSystem(pWorld, layout.GetPhysicsGrid(), layout.GetVoxelSize(),
                                                   layout.GetMaxParticles(),
                                                   glm::uvec3(DefaultChunkSize, 128, DefaultChunkSize)));
        pWorld->SetAudioSystem(new AudioSystem(pWorld));
        for (const rapidjson::Value& root : layout.GetRootEntities(0).GetArray())
        {
            if (Entity* pEntity = ReadEntity(root, pWorld, false, nullptr))
                AddEntityToWorld(pWorld, pEntity);
        }
        const glm::vec3& grid = layout.GetPhysicsGrid();
        const glm::uvec2 worldSize(static_cast<uint32_t>(grid.x), static_cast<uint32_t>(grid.z));
        pWorld->SetChunkSystem(
            new ChunkSystem(pWorld, {}, glm::uvec2(DefaultChunkSize, DefaultChunkSize), worldSize));
        return true;
    }

    const glm::uvec2& chunkGrid = layout.GetChunkGrid();
    const glm::uvec2& chunkSize = layout.GetChunkSize();
    const glm::uvec3 chunkDimensions(chunkSize.x, layout.GetHeight(), chunkSize.y);
    pWorld->SetPhysicsSystem(new PhysicsSystem(pWorld, layout.GetPhysicsGrid(), layout.GetVoxelSize(),
                                               layout.GetMaxParticles(), chunkDimensions));
    pWorld->SetAudioSystem(new AudioSystem(pWorld));

    std::unordered_map<int, Chunk*> mChunks;
    mChunks.reserve(layout.GetRootEntityListCount());
    for (uint32_t i = 0; i < layout.GetRootEntityListCount(); ++i)
    {
        const glm::uvec2 coordinates(i / chunkGrid.y, i % chunkGrid.y);
        auto* pChunk = new Chunk(pWorld, glm::ivec2(coordinates), chunkDimensions, layout.GetRootEntities(i));
        if (coordinates == layout.GetCameraChunk())
            pChunk->LoadEntities(*this);
        mChunks.emplace(static_cast<int>(coordinates.x + coordinates.y * chunkGrid.x), pChunk);
    }
    pWorld->SetChunkSystem(new ChunkSystem(pWorld, std::move(mChunks), chunkSize, chunkGrid * chunkSize));
    return true;
}
