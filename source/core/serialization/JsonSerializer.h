#pragma once
// Turns reflected values into JSON and back. What is stored, under which key and in which JSON kind
// follows from the reflection registrations alone: a property is stored under its display label and
// its declared type decides the JSON kind written and the kinds accepted when reading. Every message
// is logged at level 2 under the category "JsonSerializer".
//
// Reading never trusts the document: every member is looked up and its kind tested before use, so a
// malformed or hostile file leaves the target unchanged instead of asserting.
//
// The sections below are implemented one file each: values in JsonSerializerValues.cpp (the plain value
// kinds in ValueCodecs), settings objects and text in JsonSerializer.cpp, entity and prefab documents
// in JsonSerializerEntities.cpp, world files in JsonSerializerWorlds.cpp.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>
#include <rapidjson/document.h>
#include <rttr/type>

#include "core/serialization/HeldObject.h"
#include "core/serialization/PropertyTable.h"

class BaseSettings;
class Component;
class Entity;
class FileSystem;
class Logger;
class Settings;
class Transform;
class World;
class WorldDocument;

using JsonAllocator = rapidjson::Document::AllocatorType;

enum class ObjectLoadResult
{
    Loaded,
    // The file does not exist or cannot be opened: callers write their defaults.
    Unopened,
    // The file opened but could not be read, is no JSON, or its envelope was refused (logged).
    Malformed,
    // The path names a directory, a device or a pipe (logged): callers keep their defaults and leave
    // the entry as it is.
    NotAFile,
};

class JsonSerializer
{
public:
    static constexpr const char* LogCategory = "JsonSerializer";

    JsonSerializer(Settings* pSettings, Logger* pLogger);
    JsonSerializer(const JsonSerializer&) = delete;
    JsonSerializer& operator=(const JsonSerializer&) = delete;

    void SetFileSystem(FileSystem* pFileSystem) { m_pFileSystem = pFileSystem; }
    FileSystem* GetFileSystem() const { return m_pFileSystem; }
    double GetVersion() const { return m_dVersion; }

    // ---- Values --------------------------------------------------------------------------------
    // Leaves the output as the caller made it when no form applies; callers pass a null value.
    void WriteValue(const rttr::variant& value, rapidjson::Value& out, JsonAllocator& allocator);
    void WriteProperty(rapidjson::Value& object, const rttr::property& property, const rttr::instance& holder,
                       JsonAllocator& allocator);
    // Every public property of the holder's type, in the reflection's order, into one object.
    void WriteProperties(rapidjson::Value& object, const rttr::instance& holder, const rttr::type& type,
                         JsonAllocator& allocator);

    // The world may be null; it only receives the entity and component references read.
    void ReadProperty(World* pWorld, const rapidjson::Value& json, const rttr::property& property,
                      rttr::instance holder);
    // Each public property of the type that has a member of its label in the object.
    void ReadProperties(World* pWorld, const rapidjson::Value& object, rttr::instance holder, const rttr::type& type);
    // The Transform's own values gathered and set at once, its other properties one by one.
    void ReadTransform(World* pWorld, const rapidjson::Value& object, Transform& transform);
    // One property of a table from its member's value.
    void ReadEntry(World* pWorld, const rapidjson::Value& json, const PropertyTable::Entry& entry, HeldObject& held);
    // The output stays empty when no form applies.
    void ReadValue(World* pWorld, rttr::instance holder, rttr::variant& out, const rapidjson::Value& json,
                   const rttr::property& property, const rttr::type& declaredType);
    void ReadContainer(World* pWorld, rttr::instance holder, rttr::variant& out, const rapidjson::Value& json,
                       const rttr::property& property, const rttr::type& containerType, rttr::variant current);
    void ReadContainerItem(World* pWorld, rttr::instance holder, rttr::variant& out, const rapidjson::Value& json,
                           const rttr::property& property, const rttr::type& elementType, int32_t index);

    // ---- Settings objects ---------------------------------------------------------------------
    // True only when the file was read and its envelope accepted; pOutResult tells an absent file
    // (the caller writes its defaults) from a malformed one (the caller keeps the file).
    bool LoadObject(Settings& settings, const std::string& path, ObjectLoadResult* pOutResult = nullptr);
    bool LoadObject(BaseSettings& settings, const std::string& path, ObjectLoadResult* pOutResult = nullptr);
    // True only when the whole text is in place under the path.
    bool SaveObject(Settings& settings, const std::string& path);
    bool SaveObject(BaseSettings& settings, const std::string& path);
    void WriteObject(const rttr::instance& object, rapidjson::Document& document);
    // False (logged) when the envelope was refused; the object then keeps its values.
    bool ReadObject(rttr::instance object, const rapidjson::Value& document);

    // ---- Entity and prefab documents ---------------------------------------------------------
    // The entity object of the entity and, nested, of its children.
    void WriteEntity(Entity* pEntity, rapidjson::Value& out, JsonAllocator& allocator);
    void WriteComponent(Component* pComponent, rapidjson::Value& out, JsonAllocator& allocator);
    // Creates the entity tree; null when the object names no entity class. The entities are in no world
    // yet. With remapping every entity keeps the fresh id it was built with, and the references read
    // here that name a stored id of this tree are redirected to the entity built for it; the table
    // lives for this one call, so two reads never redirect each other's references.
    Entity* ReadEntity(const rapidjson::Value& json, World* pWorld, bool bRemapIds, Entity* pParent);
    // Creates and fills one component of the owner, not yet added to it; null when the object names no
    // component class.
    Component* ReadComponent(World* pWorld, const rapidjson::Value& json, Entity* pOwner);
    // Adds the entity and, depth first, its descendants; the first camera flagged main becomes the
    // world's main camera when the world has none.
    static void AddEntityToWorld(World* pWorld, Entity* pEntity);
    // True only when the whole prefab file is in place under the path.
    bool SavePrefab(const std::string& path, Entity* pEntity);
    // Null on any failure; the tree is added to the world with fresh ids.
    Entity* LoadPrefab(const std::string& path, World* pWorld);
    // The largest "ID" in the array and in all "Children" below it; 0 when there is none.
    static uint64_t GetHighestEntityID(const rapidjson::Value& entities);
    // Connects the world's pending references; the world calls it last in its pre-tick.
    void ResolveReferences(World* pWorld);
    bool InsertReference(rttr::instance receiver, const rttr::property& property, Entity* pTarget,
                         const rttr::type& elementType, int32_t index);
    bool ConnectReference(rttr::instance receiver, const rttr::property& property, const rttr::variant& value,
                          const rttr::type& recordedType, bool bContainer);

    // ---- World files --------------------------------------------------------------------------
    // The callback is called once, before the call returns, with true only when the whole file is in
    // place under the path; a failed save leaves the previous file as it was.
    void SaveWorld(const std::string& path, World* pWorld, const std::function<void(bool)>& callback);
    // The world file's text, written as it is built.
    std::string WriteWorldText(World* pWorld);
    // Reads the file into a world without systems; false (logged, unless the path was refused or the
    // file could not be opened) leaves the world without anything built.
    bool LoadWorld(World* pWorld, const std::string& path);
    // The reading half of LoadWorld, which touches no world and may run on any thread: the file read
    // and parsed, false (logged as LoadWorld logs) when it is no world document to build from.
    bool ReadWorldDocument(const std::string& path, rapidjson::Document& outDocument);
    // The whole document is checked before anything is built.
    bool ReadWorld(World* pWorld, const rapidjson::Value& document);

    // ---- Text ---------------------------------------------------------------------------------
    static std::string ToCompactText(const rapidjson::Value& value);
    static std::string ToIndentedText(const rapidjson::Value& value);
    // Parses with the text's explicit length; logs and returns false when it is no JSON. The depth, when
    // asked for, is the deepest nesting of arrays and objects the parse met.
    bool ParseText(const std::string& text, const std::string& sourceName, rapidjson::Document& outDocument,
                   uint32_t* pOutDepth = nullptr);

    // ParseText for entity, prefab and world documents, which are also refused when nested deeper
    // than any document the engine writes: their readers and copies recurse along the nesting.
    bool ParseDocument(const std::string& text, const std::string& sourceName, rapidjson::Document& outDocument);
    static constexpr uint32_t MaxDocumentDepth = 512;
    // Stored entity ids above this are refused: the id counter must stay far from wrapping.
    static constexpr uint64_t MaxStoredEntityId = 1ull << 62;

    void LogError(const std::string& message) const;

private:
    using IdRemap = std::unordered_map<uint64_t, uint64_t>;

    Entity* ReadEntityTree(const rapidjson::Value& json, World* pWorld, IdRemap* pRemap, Entity* pParent,
                           uint32_t depth);
    // ReadComponent once the object's class is known.
    Component* ReadComponentOfClass(World* pWorld, const rapidjson::Value& json, Entity* pOwner,
                                    const rttr::type& componentType);
    void RecordReference(World* pWorld, const rttr::instance& holder, const rttr::property& property,
                         const rttr::type& declaredType, int64_t storedId, int32_t index);
    // The path's extension (the text after its last dot, the whole path without one) is exactly this.
    static bool HasExtension(const std::string& path, const std::string& extension);
    bool ReadDocumentFile(const std::string& path, const char* kind, rapidjson::Document& outDocument);
    bool BuildWorld(World* pWorld, const WorldDocument& layout, uint64_t uiHighestId);

    bool LoadObjectInstance(rttr::instance object, const std::string& path, ObjectLoadResult* pOutResult);
    bool SaveObjectInstance(const rttr::instance& object, const std::string& path);

    // Writing is one set of event writers for both forms: straight into text (world files) and into a
    // document (the calls above that fill a value). A value writer returns false, having written
    // nothing, when no form applies; the property writers return the number of members written.
    template <typename Handler>
    bool WriteValueTo(const rttr::variant& value, Handler& handler);
    template <typename Handler>
    void WriteObjectTo(const rttr::variant& value, const rttr::type& type, Handler& handler);
    template <typename Handler>
    void WriteSequentialTo(const rttr::variant& value, Handler& handler);
    template <typename Handler>
    void WriteAssociativeTo(const rttr::variant& value, Handler& handler);
    template <typename Handler>
    rapidjson::SizeType WritePropertiesTo(const rttr::instance& holder, const rttr::type& type, Handler& handler);
    template <typename Handler>
    void WriteEntityTo(Entity* pEntity, Handler& handler);
    template <typename Handler>
    void WriteComponentTo(Component* pComponent, Handler& handler);
    void WriteChunkDataTo(World* pWorld, ValueCodecs::TextWriter& writer);
    bool ReadMapKey(World* pWorld, rttr::instance holder, const rapidjson::Value& name, const rttr::property& property,
                    const rttr::type& keyType, rttr::variant& outKey);

    double m_dVersion = 1.1;
    // Worlds may be written on several threads at once.
    std::atomic<size_t> m_uiLastWorldTextLength{0};
    FileSystem* m_pFileSystem = nullptr;
    Settings* m_pSettings;
    Logger* m_pLogger;
};
