/*
 * Turns entities and components into JSON and back through the RTTR reflection, and loads and
 * saves prefabs. Writing goes from an entity through its properties and active components to its
 * children. Reading builds each object by its stored class name, fills in its properties and then
 * descends the same way. A reference to another entity may be read before its target exists, so it
 * is queued as a record in the world's pending list. ResolveReferences later finds both ends by
 * entity id, which requires the entities to be in the world's entity list by then. Caches for
 * class names, constructors and Transform entries are kept per thread.
 */
#include "core/serialization/JsonSerializer.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Settings.h"
#include "core/VClass.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/serialization/DocumentFile.h"
#include "core/serialization/JsonHelpers.h"

using namespace JsonHelpers;

namespace
{
// Entity objects nest two JSON levels per entity level.
constexpr uint32_t MaxEntityDepth = JsonSerializer::MaxDocumentDepth / 2;

// The entity's or component's component of exactly this class, active or waiting to be added.
Component* FindComponentOfExactType(const Entity& entity, const rttr::type& type)
{
    // Pending components count too: one that a constructor has queued but the entity has not yet
    // activated must still be found, or the reader would build a second one.
    for (const std::vector<Component*>* pList : {&entity.GetComponents(), &entity.GetPendingComponents()})
    {
        for (Component* pComponent : *pList)
        {
            // The dynamic class is compared for equality, so a component of a derived class does
            // not match its base.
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
    // The copy keeps the sample's pointer type while its stored address is cleared, and the sample
    // itself stays unchanged. A sample that is no pointer is returned as it came.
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
    // The pointee class is what the entity searches by, so the pointer is stripped from the type
    // first.
    Component* pComponent = pTarget->GetComponentByType(pointerType.get_raw_type());
    if (!pComponent)
    {
        outValue = NullPointerLike(nullSample);
        // Finding no component is a success with a null pointer, provided the sample really had
        // the wanted type. A sample of another type makes the call fail instead of handing over a
        // wrongly typed null.
        return outValue.get_type() == pointerType;
    }
    outValue = pComponent;
    return outValue.convert(pointerType);
}


// The constructor that building an object of the class with one argument of this type would pick,
// looked up once per class and thread. Objects of one class mostly follow each other, so the class
// looked up last is compared first.
template <typename Argument>
const rttr::constructor& ConstructorOf(const rttr::type& type)
{
    using Constructors = std::unordered_map<rttr::type, rttr::constructor>;
    // Points at a map entry, which stays valid because an unordered_map does not move its elements
    // when it rehashes, and nothing here erases one. Each Argument type has its own pair of
    // caches.
    thread_local const Constructors::value_type* pLast = nullptr;
    if (pLast && pLast->first == type)
        return pLast->second;
    thread_local Constructors constructors;
    auto found = constructors.find(type);
    // A class without a matching constructor is stored as well, as an invalid constructor, so the
    // failed search is not repeated. Callers have to test is_valid().
    if (found == constructors.end())
        found = constructors.emplace(type, type.get_constructor({rttr::type::get<Argument>()})).first;
    pLast = &*found;
    return found->second;
}

// An object of the class, built with the argument, when that class is a Base class; null otherwise,
// logged unless the class is not valid. Only an object handed over as a raw pointer may be owned by
// its world or its owner. The class is left in outType.
template <typename Base, typename Argument>
Base* CreateOfClass(const JsonSerializer& serializer, const rttr::type& type, Argument argument, std::string_view kind,
                    std::string_view builtWith, rttr::type& outType)
{
    if (!type.is_valid())
        return nullptr;
    // On entry outType holds the base class to test against. It is overwritten with the object's
    // own class further down, once the object exists, so after a failure it still names the base.
    if (!IsClassOrDerived(type, outType))
    {
        // The article is cut off at the first space: for "an entity" the space is at index 2, so
        // substr(3) gives "entity" and the message ends in "is no entity class".
        const std::string sKind(kind);
        serializer.LogError("Skipped " + sKind + " whose class is no " + sKind.substr(sKind.find(' ') + 1) +
                            " class: " + TypeName(type));
        return nullptr;
    }
    const rttr::constructor& constructor = ConstructorOf<Argument>(type);
    // An invalid constructor gives an empty variant, whose type is no pointer, so it ends in the
    // same error as a constructor that returned something unusable.
    const rttr::variant created = constructor.is_valid() ? constructor.invoke(argument) : rttr::variant();
    // The pointer is adjusted to Base as the reflection adjusts an instance of the object's class,
    // without the search for registered converters that converting the variant starts with: none are
    // registered between object pointers.
    const rttr::type createdType = created.get_type();
    // A wrapper such as a smart pointer is refused because it would still own the object and could
    // destroy it when the variant goes out of scope.
    Base* pObject = createdType.is_pointer() && !createdType.is_wrapper() ? rttr::instance(created).try_convert<Base>()
                                                                           : nullptr;
    if (!pObject)
    {
        serializer.LogError("Skipped " + std::string(kind) + " whose class cannot be built with " +
                            std::string(builtWith) + ": " + TypeName(type));
        return nullptr;
    }
    outType = type;
    return pObject;
}

// The registered class of the name. The classes of a world's entities and components repeat from
// one entity to the next, so the classes found last are compared first, by their names.
rttr::type ClassNamed(const rapidjson::Value& name)
{
    // Keeps the linear comparison short. The ninth class pushes out the one at the back, which is
    // the one inserted longest ago, since a hit does not move a class forward.
    constexpr size_t RecentCount = 8;
    thread_local std::vector<rttr::type> vRecent;
    // Views the characters inside the JSON value without copying them. The value must be a string,
    // which the callers check beforehand.
    const rttr::string_view typeName(name.GetString(), name.GetStringLength());
    for (const rttr::type& recent : vRecent)
    {
        if (recent.get_name() == typeName)
            return recent;
    }
    const rttr::type type = rttr::type::get_by_name(typeName);
    // Unknown names are not kept, so they neither push out a known class nor hide one that is
    // registered later.
    if (type.is_valid())
    {
        if (vRecent.size() == RecentCount)
            vRecent.pop_back();
        vRecent.insert(vRecent.begin(), type);
    }
    return type;
}

// CreateOfClass of the class the name gives.
template <typename Base, typename Argument>
Base* CreateNamed(const JsonSerializer& serializer, const rapidjson::Value& name, Argument argument,
                  std::string_view kind, std::string_view builtWith, rttr::type& outType)
{
    return CreateOfClass<Base>(serializer, ClassNamed(name), argument, kind, builtWith, outType);
}

// The class name member that opens an entity or component object.
template <typename Handler, size_t N>
void WriteTypeName(Handler& handler, const char (&szKey)[N], const rttr::type& type)
{
    WriteKeyLiteral(handler, szKey);
    const rttr::string_view name = type.get_name();
    // An empty name may come with a null data pointer, so a literal is passed instead. The last
    // argument asks the handler to copy the characters.
    handler.String(name.empty() ? "" : name.data(), static_cast<rapidjson::SizeType>(name.size()), true);
}
} // namespace

void JsonSerializer::WriteEntity(Entity* pEntity, rapidjson::Value& out, JsonAllocator& allocator)
{
    // The same WriteEntityTo that streams text is run against a document builder here, so the
    // value in memory and the text have one layout.
    BuildValue(out, allocator, [&](rapidjson::Document& builder) {
        WriteEntityTo(pEntity, builder);
        return true;
    });
}

void JsonSerializer::WriteComponent(Component* pComponent, rapidjson::Value& out, JsonAllocator& allocator)
{
    BuildValue(out, allocator, [&](rapidjson::Document& builder) {
        WriteComponentTo(pComponent, builder);
        return true;
    });
}

template <typename Handler>
void JsonSerializer::WriteEntityTo(Entity* pEntity, Handler& handler)
{
    handler.StartObject();
    const rttr::type type = rttr::type::get(*pEntity);
    WriteTypeName(handler, "EntityType", type);
    const rapidjson::SizeType uiProperties = WritePropertiesTo(rttr::instance(pEntity), type, handler);

    WriteKeyLiteral(handler, "Components");
    handler.StartArray();
    // Components still waiting to be added are not in this list and are therefore not written.
    for (Component* pComponent : pEntity->GetComponents())
        WriteComponentTo(pComponent, handler);
    handler.EndArray(static_cast<rapidjson::SizeType>(pEntity->GetComponents().size()));
    WriteKeyLiteral(handler, "Children");
    handler.StartArray();
    for (Entity* pChild : pEntity->GetChildren())
        WriteEntityTo(pChild, handler);
    handler.EndArray(static_cast<rapidjson::SizeType>(pEntity->GetChildren().size()));
    // The count has to match the members written: the properties plus "EntityType", "Components"
    // and "Children". With 5 properties it is 8. A rapidjson document used as the handler takes
    // that many members off its stack, so a wrong count would corrupt the object.
    handler.EndObject(uiProperties + 3);
}

template <typename Handler>
void JsonSerializer::WriteComponentTo(Component* pComponent, Handler& handler)
{
    handler.StartObject();
    const rttr::type type = rttr::type::get(*pComponent);
    WriteTypeName(handler, "ComponentType", type);
    // The properties are written while the argument is evaluated, so they land before the object
    // is closed. The added 1 is "ComponentType".
    handler.EndObject(WritePropertiesTo(rttr::instance(pComponent), type, handler) + 1);
}

// The template's body is visible in this source file alone, so the text writer version is
// instantiated here for other translation units to link against.
template void JsonSerializer::WriteEntityTo(Entity*, ValueCodecs::TextWriter&);

// With bRemapIds the new entities keep the ids they were created with, and references inside the
// tree are redirected to those. Without it, or without a world to hold records, the stored ids are
// read like other properties. The tree is not added to the world here; AddEntityToWorld does that.
Entity* JsonSerializer::ReadEntity(const rapidjson::Value& json, World* pWorld, bool bRemapIds, Entity* pParent)
{
    if (!bRemapIds || !pWorld)
        return ReadEntityTree(json, pWorld, nullptr, pParent, 0);

    IdRemap remap;
    std::vector<PendingReference>& vPending = pWorld->GetPendingReferences();
    // Records queued before this call belong to other reads, whose ids may equal ids stored in
    // this tree, so the redirection starts behind them.
    const size_t uiFirstRecord = vPending.size();
    Entity* pEntity = ReadEntityTree(json, pWorld, &remap, pParent, 0);
    // Redirected only now: a reference may name an entity of the tree that is read after it.
    for (size_t i = uiFirstRecord; i < vPending.size(); ++i)
    {
        // If an entity stored as 7 was created with id 42, a record naming 7 now names 42. An id
        // that is not in the tree stays as it is and can still name an entity of the world. Holder
        // ids need no mapping, as they were taken from the new entities.
        const auto mapped = remap.find(vPending[i].m_uiEntityID);
        if (mapped != remap.end())
            vPending[i].m_uiEntityID = mapped->second;
    }
    return pEntity;
}

// Reads one entity and, recursively, its children. A null result means the whole subtree was
// skipped; nothing of it was attached to the parent, and the caller carries on with the siblings.
Entity* JsonSerializer::ReadEntityTree(const rapidjson::Value& json, World* pWorld, IdRemap* pRemap, Entity* pParent,
                                       uint32_t depth)
{
    const rapidjson::Value* pTypeName = FindMemberValue(json, "EntityType");
    if (!pTypeName || !pTypeName->IsString())
    {
        LogError("Skipped an entity object without \"EntityType\"");
        return nullptr;
    }
    // The root has depth 0, so the accepted depths run from 0 to MaxEntityDepth - 1. The check
    // comes before creation so that a refused level leaves no object behind.
    if (depth >= MaxEntityDepth)
    {
        LogError("Skipped an entity nested deeper than " + std::to_string(MaxEntityDepth) + " levels");
        return nullptr;
    }
    rttr::type type = rttr::type::get<Entity>();
    Entity* pEntity = CreateNamed<Entity>(*this, *pTypeName, pWorld, "an entity", "a world", type);
    if (!pEntity)
        return nullptr;

    if (pParent)
        pEntity->SetParent(pParent);

    const rttr::instance holder(pEntity);
    HeldObject held(holder);
    PropertyTable::Of(type).ForEachMember(json, [&](const PropertyTable::Entry& entry, const rapidjson::Value& value) {
        // The stored id is noted but not applied, because the entity must keep its own: loading a
        // tree twice would otherwise produce the same ids twice.
        if (pRemap && entry.m_Name == "ID")
        {
            // The first mapping of a stored id wins, so that duplicates inside one tree stay stable.
            if (value.IsUint64())
                pRemap->emplace(value.GetUint64(), pEntity->GetId());
            return;
        }
        ReadEntry(pWorld, value, entry, held);
    });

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
            const rttr::type componentType = ClassNamed(*pComponentType);
            // An unregistered class is skipped without a message, and the remaining components are
            // still read.
            if (!componentType.is_valid())
                continue;
            // The Transform, and every component the entity's constructor added, takes the stored values
            // in place: a second component of its class would be refused and the values lost.
            if (Component* pExisting = FindComponentOfExactType(*pEntity, componentType))
            {
                // The exact class match above makes the cast valid. Transform has a reader of its
                // own because its stored values are handed over together.
                if (componentType == rttr::type::get<Transform>())
                    ReadTransform(pWorld, item, *static_cast<Transform*>(pExisting));
                else
                    ReadProperties(pWorld, item, rttr::instance(pExisting), componentType);
                continue;
            }
            // Reading the component may queue references. If the entity then refuses the
            // component, those records are cut off again, since resolution looks a holder up by
            // class on its owner and could deliver them to a different component.
            const size_t uiRecordsBefore = pWorld ? pWorld->GetPendingReferences().size() : 0;
            Component* pComponent = ReadComponentOfClass(pWorld, item, pEntity, componentType);
            if (pComponent && !pEntity->AddComponent(pComponent) && pWorld)
                pWorld->GetPendingReferences().resize(uiRecordsBefore);
        }
    }

    const rapidjson::Value* pChildren = FindMemberValue(json, "Children");
    if (pChildren && pChildren->IsArray())
    {
        // The result can be ignored: a child attaches itself through SetParent, and a failed one
        // has already been logged or skipped.
        for (const rapidjson::Value& child : pChildren->GetArray())
            ReadEntityTree(child, pWorld, pRemap, pEntity, depth + 1);
    }
    return pEntity;
}

// Collects the stored vectors first and applies them in one SetStoredValues call, so their order
// in the JSON does not matter. Other properties are set one by one during the pass.
void JsonSerializer::ReadTransform(World* pWorld, const rapidjson::Value& object, Transform& transform)
{
    if (!object.IsObject())
        return;
    const rttr::type type = rttr::type::get<Transform>();
    const PropertyTable& table = PropertyTable::Of(type);
    // Which stored value each entry of the table holds, found by name once per thread like the table.
    thread_local const std::vector<std::optional<Transform::StoredValue>> vStoredValueOfEntry = [&table] {
        std::vector<std::optional<Transform::StoredValue>> vFound;
        for (const PropertyTable::Entry& entry : table.GetEntries())
        {
            vFound.emplace_back();
            for (size_t index = 0; index < std::tuple_size_v<Transform::StoredValues>; ++index)
            {
                const auto which = static_cast<Transform::StoredValue>(index);
                if (entry.m_Name == Transform::NameOf(which))
                    vFound.back() = which;
            }
        }
        return vFound;
    }();

    Transform::StoredValues values;
    const rttr::instance holder(&transform);
    HeldObject held(holder);
    table.ForEachMember(object, [&](const PropertyTable::Entry& entry, const rapidjson::Value& json) {
        // The entry's index is its distance from the start of the table's array. This holds
        // because ForEachMember passes a reference to the table's own entry; a copy would give a
        // meaningless index.
        const std::optional<Transform::StoredValue>& which =
            vStoredValueOfEntry[static_cast<size_t>(&entry - table.GetEntries().data())];
        if (!which)
        {
            ReadEntry(pWorld, json, entry, held);
            return;
        }
        glm::vec3 value;
        // A value that cannot be read as a vector leaves its slot as it was initialised, and the
        // other vectors are still applied.
        if (ValueCodecs::ReadVector(json, value))
            values[static_cast<size_t>(*which)] = value;
    });
    transform.SetStoredValues(values);
}

// Returns null without a message when the class name or the owner is missing. The component is
// built with its owner but not added to it; that step is left to the caller.
Component* JsonSerializer::ReadComponent(World* pWorld, const rapidjson::Value& json, Entity* pOwner)
{
    const rapidjson::Value* pTypeName = FindMemberValue(json, "ComponentType");
    if (!pTypeName || !pTypeName->IsString() || !pOwner)
        return nullptr;
    return ReadComponentOfClass(pWorld, json, pOwner, ClassNamed(*pTypeName));
}

Component* JsonSerializer::ReadComponentOfClass(World* pWorld, const rapidjson::Value& json, Entity* pOwner,
                                                const rttr::type& componentType)
{
    rttr::type type = rttr::type::get<Component>();
    Component* pComponent = CreateOfClass<Component>(*this, componentType, pOwner, "a component", "an owner", type);
    if (!pComponent)
        return nullptr;
    // Uses the class CreateOfClass left in type, so the properties of the derived class are read
    // and not just those of Component.
    ReadProperties(pWorld, json, rttr::instance(pComponent), type);
    return pComponent;
}

// Adds the parent before its children, depth first. Null arguments are ignored.
void JsonSerializer::AddEntityToWorld(World* pWorld, Entity* pEntity)
{
    if (!pWorld || !pEntity)
        return;
    auto* pCamera = dynamic_cast<Camera*>(pEntity);
    // A main camera the world already has is kept, so loading a prefab does not switch the view.
    // Among several main cameras in one tree, the first one reached takes the place.
    if (pCamera && pCamera->IsMainCamera() && !pWorld->GetMainCamera())
        pWorld->SetMainCamera(pCamera);
    pWorld->AddEntity(pEntity);
    for (Entity* pChild : pEntity->GetChildren())
        AddEntityToWorld(pWorld, pChild);
}

// Queues a reference for ResolveReferences. The holder is described by entity id and class instead
// of by pointer. A negative index stands for a plain property, any other for a position in a
// sequence.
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
    // For example, a map property holding Entity pointers has the map's type, not the pointer's,
    // so its record is dropped.
    if (index < 0 && propertyType != declaredType)
        return;
    if (index >= 0)
    {
        const rttr::variant current = property.get_value(holder);
        const rttr::variant_sequential_view view = current.create_sequential_view();
        // A vector of Entity pointers has the declared type as its value type and passes. A vector
        // of such vectors has the inner vector as its value type and is dropped.
        if (!view.is_valid() || view.get_value_type() != declaredType)
            return;
    }

    PendingReference record;
    if (const Entity* pEntity = holder.try_convert<Entity>())
        record.m_uiHolderEntityID = pEntity->GetId();
    else if (const Component* pComponent = holder.try_convert<Component>())
    {
        // Without an owner there is no entity id under which the component could be found again.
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

// Delivers each queued record once. A record whose target or holder entity is missing is dropped
// silently, while a failed delivery is logged.
void JsonSerializer::ResolveReferences(World* pWorld)
{
    if (!pWorld || pWorld->GetPendingReferences().empty())
        return;
    std::vector<PendingReference> vRecords;
    // Emptying the world's list first means that a record queued by a property setter during
    // delivery goes into the next call and does not disturb the loop.
    vRecords.swap(pWorld->GetPendingReferences());
    // One index for all records: a search of the entity list for each would grow with the records
    // times the entities. The first entity of an id is kept, the one the world's search finds.
    std::unordered_map<uint64_t, Entity*> entitiesById;
    entitiesById.reserve(pWorld->GetEntities().size());
    for (Entity* pEntity : pWorld->GetEntities())
        entitiesById.emplace(pEntity->GetId(), pEntity);
    const auto findEntity = [&entitiesById](uint64_t uiId) -> Entity* {
        const auto found = entitiesById.find(uiId);
        return found == entitiesById.end() ? nullptr : found->second;
    };
    for (const PendingReference& record : vRecords)
    {
        if (record.m_uiEntityID == PendingReference::kNoEntity)
            continue;
        Entity* pTarget = findEntity(record.m_uiEntityID);
        Entity* pHolderEntity = findEntity(record.m_uiHolderEntityID);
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

// Replaces one element of a sequence property. The container is read into a variant, changed there
// and handed back whole through ConnectReference, so the property's setter sees the complete
// sequence.
bool JsonSerializer::InsertReference(rttr::instance receiver, const rttr::property& property, Entity* pTarget,
                                     const rttr::type& elementType, int32_t index)
{
    const rttr::property receiverProperty = receiver.get_derived_type().get_property(property.get_name());
    if (!receiverProperty.is_valid() || !receiverProperty.get_type().is_sequential_container() || !pTarget)
        return false;
    rttr::variant container = receiverProperty.get_value(receiver);
    rttr::variant_sequential_view view = container.create_sequential_view();
    // The sequence is not grown: with 3 elements the indices 0 to 2 are accepted, and an index
    // beyond that fails.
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

// Sets the property of the same name on the receiver's actual class. With bContainer, value is the
// complete container and recordedType its element type; otherwise value holds the target as an
// Entity pointer, from which a component property picks the matching component.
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
        // A target without a matching component still succeeds here with a null pointer, so the
        // property is cleared and does not keep its former value.
        if (!ComponentOfTarget(value.get_value<Entity*>(), declaredType, receiverProperty.get_value(receiver),
                               component))
            return false;
        return receiverProperty.set_value(receiver, component);
    }
    return false;
}

// Walks the nested lists with its own stack instead of recursion, so deep nesting does not use up
// the call stack. Ids 4 and 2 with a child 9 give 9; no readable id, or a value that is no array,
// gives 0.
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

// Returns false before writing anything when the entity or file system is missing or the extension
// is not the one from the settings.
bool JsonSerializer::SavePrefab(const std::string& path, Entity* pEntity)
{
    if (!pEntity || !m_pFileSystem || !HasExtension(path, m_pSettings->m_sPrefabFileExtension))
        return false;
    rapidjson::Document document;
    document.SetObject();
    rapidjson::Value entity;
    // Built with the document's own allocator, because AddMember moves the value into the document
    // without copying it, and its memory must live as long as the document.
    WriteEntity(pEntity, entity, document.GetAllocator());
    document.AddMember("Prefab", entity, document.GetAllocator());
    return DocumentFile::WriteSafely(*m_pFileSystem, path, ToCompactText(document));
}

// Creates the prefab's tree and adds it to the world. References stay queued here, so
// ResolveReferences has to run afterwards for them to be connected.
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
    // Ids are remapped so that several instances of one prefab can exist in a world, each with its
    // references pointing into its own tree.
    Entity* pEntity = ReadEntity(*pPrefab, pWorld, true, nullptr);
    if (!pEntity)
    {
        LogError("Prefab document refused, its entity class is not registered: " + path);
        return nullptr;
    }
    AddEntityToWorld(pWorld, pEntity);
    return pEntity;
}

// Compares the text after the last dot, case-sensitively, so the extension must be given without a
// dot: "door.v2.prefab" yields "prefab". A path without a dot is compared as a whole.
bool JsonSerializer::HasExtension(const std::string& path, const std::string& extension)
{
    const size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(dot + 1)) == extension;
}

// Reads and parses a document file. The kind appears just in the message about size, and
// outDocument is not touched unless the text was read.
bool JsonSerializer::ReadDocumentFile(const std::string& path, const char* kind, rapidjson::Document& outDocument)
{
    std::string text;
    switch (DocumentFile::Read(*m_pFileSystem, path, text))
    {
    // A file that could not be opened is reported through the result alone, without a log entry,
    // unlike the failures below.
    case DocumentReadResult::Unopened:
        return false;
    case DocumentReadResult::NotAFile:
        LogError("Not a file, left as it is: " + path);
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

