/*
 * Turns reflected C++ values into JSON and back, choosing the JSON form from the rttr type.
 * Writing runs through WriteValueTo, which recurses through objects, sequences and maps and feeds
 * either a text writer or a rapidjson document. Reading enters at ReadProperties, which matches
 * JSON members to property table entries; entries with a codec are read by it, the others pass
 * through ReadProperty to ReadContainer or ReadValue. An output variant left invalid means nothing
 * was read, and the property is then not set. Entity and component pointers travel as ids, and
 * reading hands those to RecordReference instead of producing a pointer.
 */
#include "core/serialization/JsonSerializer.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

#include "core/VClass.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/JsonHelpers.h"
#include "core/serialization/PropertyTable.h"
#include "core/serialization/ValueCodecs.h"

using namespace JsonHelpers;

namespace
{
using PrefPair = PlayerPrefs::Pair;

// Kept as a double so that KeyText can compare before it narrows; converting a double beyond the
// float range to float first would be undefined.
constexpr double FloatMax = static_cast<double>(std::numeric_limits<float>::max());

// T may also be a floating type: what must be whole is the text, not the number. "12" is accepted
// for int32_t, while "12a" stops at the "a" and is refused, as are leading spaces and values out
// of T's range.
template <typename T>
bool ParseWholeNumber(const std::string& text, T& outValue)
{
    const char* pEnd = text.data() + text.size();
    const auto [pStop, error] = std::from_chars(text.data(), pEnd, outValue);
    return error == std::errc() && pStop == pEnd && !text.empty();
}

// A map key's text as the first of the types that is the key type.
template <typename... Types>
bool ParseKeyOfType(const std::string& text, const rttr::type& keyType, rttr::variant& outKey)
{
    // The parameter serves only for its type, which picks the from_chars overload and makes outKey
    // hold exactly the key type.
    const auto parse = [&](auto value) {
        if (!ParseWholeNumber(text, value))
            return false;
        outKey = value;
        return true;
    };
    // The fold stops at the first success and parses only for the matching type. A key type
    // outside the list gives false and leaves outKey untouched.
    return ((keyType == rttr::type::get<Types>() && parse(Types{})) || ...);
}

// A map key's text as the key type; bool and 8-bit keys have no text form.
bool ParseArithmeticKey(const std::string& text, const rttr::type& keyType, rttr::variant& outKey)
{
    return ParseKeyOfType<int16_t, int32_t, int64_t, uint16_t, uint32_t, uint64_t, float, double>(text, keyType,
                                                                                                  outKey);
}

std::string FixedSixDecimals(double value)
{
    // The longest "%f" text of a finite double has a sign, 309 digits, a point and six decimals;
    // with the terminator that is 318 characters, so nothing is cut off.
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    return buffer;
}

// The member name a written key becomes: strings unchanged, floating values with six decimals
// (as a float when within its range), integers in decimal.
bool KeyText(const rapidjson::Value& key, std::string& outText)
{
    // The order of the tests decides the text: a key stored as the double 3.0 becomes "3.000000"
    // and not "3", and IsUint64 is reached only by values above the int64_t maximum. Booleans,
    // null, arrays and objects give false.
    if (key.IsString())
        outText.assign(key.GetString(), key.GetStringLength());
    else if (key.IsDouble())
    {
        const double value = key.GetDouble();
        // 1e39 lies above FloatMax, about 3.4e38, and is formatted as a double. NaN fails both
        // comparisons and takes that branch too.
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
    // An object that is not a T gives null as well, so callers have a single null case to handle.
    return object.is_valid() ? object.try_convert<T>() : nullptr;
}

// A pointer to an entity or a component class, stored as an entity id.
bool IsReferenceType(const rttr::type& type)
{
    return type.is_pointer() &&
           (IsClassOrDerived(type, rttr::type::get<Entity>()) || IsClassOrDerived(type, rttr::type::get<Component>()));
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
    // Copying a map of pointers copies the pointers and not the pairs, so pairs can still be
    // matched by address below.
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
        // A pair that the previous map also holds still belongs to that map; deleting it here
        // would leave the holder with a dangling pointer.
        if (!bHeld)
            delete pPair;
    }
}
} // namespace

// ---- Writing -------------------------------------------------------------------------------------

namespace
{
// The reflection's own text outlives every document, so a document may refer to it.
template <typename Handler>
void WriteKey(Handler& handler, rttr::string_view name)
{
    // An empty string_view may have a null data pointer, so the literal stands in for it.
    handler.Key(name.empty() ? "" : name.data(), static_cast<rapidjson::SizeType>(name.size()), false);
}
} // namespace

void JsonSerializer::WriteValue(const rttr::variant& value, rapidjson::Value& out, JsonAllocator& allocator)
{
    // The document builder is just another handler for WriteValueTo, so a value gets its form from
    // the same branches whether it becomes text or a tree.
    BuildValue(out, allocator, [&](rapidjson::Document& builder) { return WriteValueTo(value, builder); });
}

// The first matching branch wins, so a type with a codec never reaches the general branches, even
// if it is also a class or a container. False means that nothing was sent to the handler; a caller
// that has already written a key or opened an array must then write a null itself.
template <typename Handler>
bool JsonSerializer::WriteValueTo(const rttr::variant& value, Handler& handler)
{
    const rttr::type type = value.get_type();
    if (!type.is_valid())
        return false;

    if (const ValueCodecs::Codec* pCodec = ValueCodecs::Find(type))
        pCodec->Write(value, handler);
    else if (type.is_pointer() && IsClassOrDerived(type, rttr::type::get<Entity>()))
    {
        const Entity* pEntity = PointedObject<Entity>(value);
        // A null pointer is stored as -1, so the member is still present and still an integer.
        handler.Int64(pEntity ? static_cast<int64_t>(pEntity->GetId()) : -1);
    }
    else if (type.is_pointer() && IsClassOrDerived(type, rttr::type::get<Component>()))
    {
        // A component is found again through its owner, so only the owner's id is stored.
        const Component* pComponent = PointedObject<Component>(value);
        const Entity* pOwner = pComponent ? pComponent->GetOwner() : nullptr;
        // A component without an owner is stored like a null one, as -1.
        handler.Int64(pOwner ? static_cast<int64_t>(pOwner->GetId()) : -1);
    }
    else if (!type.is_pointer() && IsClassOrDerived(type, rttr::type::get<VClass>()))
        WriteObjectTo(value, type, handler);
    else if (type.is_enumeration())
    {
        // A value without a registered name gives an empty name and is written as an empty string.
        const rttr::string_view name = type.get_enumeration().value_to_name(value);
        handler.String(name.empty() ? "" : name.data(), static_cast<rapidjson::SizeType>(name.size()), true);
    }
    else if (type.is_associative_container())
        WriteAssociativeTo(value, handler);
    else if (type.is_sequential_container())
        WriteSequentialTo(value, handler);
    else if (type.is_class() && !type.is_wrapper())
        WriteObjectTo(value, type, handler);
    else
        return false;
    return true;
}

template <typename Handler>
void JsonSerializer::WriteObjectTo(const rttr::variant& value, const rttr::type& type, Handler& handler)
{
    handler.StartObject();
    // The argument is evaluated first, so the members are written before EndObject is called. A
    // document takes exactly that many members off its stack, so the count must match what was
    // written.
    handler.EndObject(WritePropertiesTo(rttr::instance(value), type, handler));
}

template <typename Handler>
void JsonSerializer::WriteSequentialTo(const rttr::variant& value, Handler& handler)
{
    handler.StartArray();
    const rttr::variant_sequential_view view = value.create_sequential_view();
    for (size_t i = 0; i < view.get_size(); ++i)
    {
        // The null keeps the place of an element that cannot be written. ReadContainer matches
        // elements by index, so leaving one out would shift all later ones.
        if (!WriteValueTo(Unwrapped(view.get_value(i)), handler))
            handler.Null();
    }
    handler.EndArray(static_cast<rapidjson::SizeType>(view.get_size()));
}

template <typename Handler>
void JsonSerializer::WriteAssociativeTo(const rttr::variant& value, Handler& handler)
{
    handler.StartObject();
    const rttr::variant_associative_view view = value.create_associative_view();
    const rttr::type keyType = view.get_key_type();
    // The object is already open here, so a refused key type still closes it and yields an empty
    // object instead of broken JSON.
    if (!keyType.is_arithmetic() && keyType != rttr::type::get<std::string>())
    {
        LogError("Invalid key type for map, key type must be arithmetic or string");
        handler.EndObject(0);
        return;
    }
    // Keys are built as JSON values only to get their text, so their memory comes from an
    // allocator that ends with this call and does not grow the output document.
    JsonAllocator keyAllocator;
    rapidjson::SizeType uiMembers = 0;
    for (const auto& [key, mapped] : view)
    {
        rapidjson::Value keyJson;
        WriteValue(Unwrapped(key), keyJson, keyAllocator);
        std::string name;
        // Boolean keys have no text form that reads back as a key.
        if (!KeyText(keyJson, name))
            continue;
        // The name is copied because the string dies at the end of this pass, unlike the
        // reflection's names in WriteKey.
        handler.Key(name.data(), static_cast<rapidjson::SizeType>(name.size()), true);
        // A key-only container such as a set has no mapped values; its keys become member names
        // with null beside them.
        if (view.is_key_only_type() || !WriteValueTo(Unwrapped(mapped), handler))
            handler.Null();
        // Skipped keys are not counted, since EndObject must be told only of members actually
        // written.
        ++uiMembers;
    }
    handler.EndObject(uiMembers);
}

void JsonSerializer::WriteProperty(rapidjson::Value& object, const rttr::property& property,
                                   const rttr::instance& holder, JsonAllocator& allocator)
{
    rapidjson::Value json;
    WriteValue(property.get_value(holder), json, allocator);
    // AddMember moves the value in without a deep copy, so the allocator must be the one that the
    // object itself uses.
    object.AddMember(MakeString(property.get_name(), allocator), json, allocator);
}

void JsonSerializer::WriteProperties(rapidjson::Value& object, const rttr::instance& holder, const rttr::type& type,
                                     JsonAllocator& allocator)
{
    rapidjson::Value written;
    BuildValue(written, allocator, [&](rapidjson::Document& builder) {
        builder.StartObject();
        builder.EndObject(WritePropertiesTo(holder, type, builder));
        return true;
    });
    // Members are moved onto the end of the object. What it already holds stays, and AddMember
    // does not look for a name that is already there.
    for (auto& member : written.GetObject())
        object.AddMember(member.name, member.value, allocator);
}

// Each entry writes one key and exactly one value, null when no value can be had, which is why the
// table's size can be returned as the member count. A new branch must keep to this.
template <typename Handler>
rapidjson::SizeType JsonSerializer::WritePropertiesTo(const rttr::instance& holder, const rttr::type& type,
                                                      Handler& handler)
{
    const std::vector<PropertyTable::Entry>& entries = PropertyTable::Of(type).GetEntries();
    HeldObject held(holder);
    for (const PropertyTable::Entry& entry : entries)
    {
        WriteKey(handler, entry.m_Name);
        if (entry.m_pTypedAccess)
        {
            if (const void* pObject = held.For(*entry.m_pTypedAccess))
                entry.m_pCodec->Write(*entry.m_pTypedAccess, pObject, handler);
            else
                handler.Null();
            continue;
        }
        const rttr::variant value = entry.m_Property.get_value(holder);
        // The stored codec is used only if the getter returned exactly the declared type. Any
        // other value goes through WriteValueTo, which decides by the type it really has.
        if (entry.m_pCodec && value.get_type() == entry.m_DeclaredType)
            entry.m_pCodec->Write(value, handler);
        else if (!WriteValueTo(value, handler))
            handler.Null();
    }
    return static_cast<rapidjson::SizeType>(entries.size());
}

// The template's body is in this source file, so other source files can link only to handlers
// instantiated here. A further handler type needs its own line.
template rapidjson::SizeType JsonSerializer::WritePropertiesTo(const rttr::instance&, const rttr::type&,
                                                               ValueCodecs::TextWriter&);
template rapidjson::SizeType JsonSerializer::WritePropertiesTo(const rttr::instance&, const rttr::type&,
                                                               rapidjson::Document&);

// ---- Reading -------------------------------------------------------------------------------------

void JsonSerializer::ReadProperty(World* pWorld, const rapidjson::Value& json, const rttr::property& property,
                                  rttr::instance holder)
{
    const rttr::type declaredType = property.get_type();
    rttr::variant result;
    if (declaredType.is_associative_container() || declaredType.is_sequential_container())
    {
        const rttr::variant current = property.get_value(holder);
        // ReadContainer takes the variant by value and fills its own copy. For a property that
        // returns its container by value, current therefore still shows the old pairs, which
        // ReleaseNewPairs needs to tell the new ones apart.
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
    // JSON of another kind is ignored without a log entry, and the holder keeps the values it has.
    if (!object.IsObject())
        return;
    HeldObject held(holder);
    PropertyTable::Of(type).ForEachMember(object, [&](const PropertyTable::Entry& entry, const rapidjson::Value& json) {
        ReadEntry(pWorld, json, entry, held);
    });
}

// Tries the most direct route first: typed access to the object's memory, then the codec through
// the property, then the general reader. With typed access but no object for it, the member is
// skipped and no other route is tried.
void JsonSerializer::ReadEntry(World* pWorld, const rapidjson::Value& json, const PropertyTable::Entry& entry,
                               HeldObject& held)
{
    if (entry.m_pTypedAccess)
    {
        if (void* pObject = held.For(*entry.m_pTypedAccess))
            entry.m_pCodec->m_pReadTyped(json, *entry.m_pTypedAccess, pObject);
    }
    else if (entry.m_pCodec)
        entry.m_pCodec->m_pReadInto(json, entry.m_Property, held.GetHolder());
    else
        ReadProperty(pWorld, json, entry.m_Property, held.GetHolder());
}

// Leaves out invalid when the JSON has the wrong kind or the type has no branch, which callers
// take as "keep what is there". Only the reference branch has an effect outside out.
void JsonSerializer::ReadValue(World* pWorld, rttr::instance holder, rttr::variant& out, const rapidjson::Value& json,
                               const rttr::property& property, const rttr::type& declaredType)
{
    const rttr::type& type = declaredType;
    if (const ValueCodecs::Codec* pCodec = ValueCodecs::Find(type))
        pCodec->m_pRead(json, out);
    else if (IsReferenceType(type))
    {
        // The pointer is not produced here, so out stays invalid and the property is not set. The
        // index -1 marks a reference held by the property itself; container elements pass their
        // position, from 0 up.
        if (json.IsInt64())
            RecordReference(pWorld, holder, property, type, json.GetInt64(), -1);
    }
    else if (!type.is_pointer() && IsClassOrDerived(type, rttr::type::get<VClass>()))
    {
        if (!json.IsObject())
            return;
        // Reading starts from the property's current object, so members absent from the JSON keep
        // their present values. A new object is made only if the getter returns another type.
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
        // An unknown name leaves out invalid, so the property keeps its current enumerator.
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
        // Unlike the VClass branch, this starts from a newly created object, so members absent
        // from the JSON get the values its constructor gives and not the property's current ones.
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
        // The view works on the container inside current, so the changes made through it are what
        // is moved to out at the end.
        rttr::variant_sequential_view view = current.create_sequential_view();
        // A fixed-size array cannot be resized: it is read only when the file holds exactly its size.
        if (!view.is_valid() || (view.get_size() != json.Size() && !view.set_size(json.Size())))
            return;
        const rttr::type elementType = view.get_value_type();
        const bool bNested = elementType.is_sequential_container() || elementType.is_associative_container();
        for (rapidjson::SizeType i = 0; i < json.Size(); ++i)
        {
            rttr::variant element;
            // A nested container is filled starting from the element already in that slot, which
            // exists because the view was resized above.
            if (bNested)
                ReadContainer(pWorld, holder, element, json[i], property, elementType, Unwrapped(view.get_value(i)));
            else
                ReadContainerItem(pWorld, holder, element, json[i], property, elementType, static_cast<int32_t>(i));
            // The slot keeps what it has and the index still advances. References always come this
            // way: for the ids [12, 15], RecordReference gets 12 with index 0 and 15 with index 1,
            // and neither slot is written here.
            if (!element.is_valid())
                continue;
            if (element.get_type().is_wrapper())
            {
                LogError("Wrapped container items aren't supported, make sure policy::ctor::as_object is set on "
                         "container items. See type: " +
                         TypeName(elementType));
                continue;
            }
            // The element must have the view's exact value type before it is set; one that cannot
            // be converted is skipped.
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
    // Mapped values are read by ReadValue, whose container branch produces nothing, so such a map
    // is refused as a whole before any entry is read.
    if (!view.is_key_only_type() && (mappedType.is_sequential_container() || mappedType.is_associative_container()))
    {
        LogError("Associative containers cannot have containers as their value. See type: " + TypeName(containerType));
        return;
    }
    // The view is not cleared first, so entries that current already has stay in place. One failed
    // entry is logged and the loop goes on with the next.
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
            // The value is read even when the key was refused, so a pair made for it must still be
            // released below.
            ReadValue(pWorld, holder, mapped, member->value, property, mappedType);
            if (bHasKey && mapped.is_valid() && mapped.convert(mappedType))
                bInserted = view.insert(key, mapped).second;
        }
        if (!bInserted)
        {
            LogError("Failed to set associative container item. See type: " + TypeName(containerType));
            // For key-only containers mapped is still invalid here, which ReleaseUnplacedPair
            // accepts.
            ReleaseUnplacedPair(mapped);
        }
    }
    out = std::move(current);
}

bool JsonSerializer::ReadMapKey(World* pWorld, rttr::instance holder, const rapidjson::Value& name,
                                const rttr::property& property, const rttr::type& keyType, rttr::variant& outKey)
{
    // JSON member names are always strings, so numeric keys have to be parsed: "12" gives 12 for
    // an int32_t key, while "1.5" is refused. Other key types are read as ordinary values and must
    // come out as exactly the key type.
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
        // The element starts as a new object, because the property's own value is the whole
        // container and not this item.
        rttr::variant element = elementType.create();
        if (element.is_valid() && element.get_type() == elementType)
            ReadProperties(pWorld, json, rttr::instance(element), elementType);
        out = std::move(element);
        return;
    }
    ReadValue(pWorld, holder, out, json, property, elementType);
}

