#pragma once
// Turns reflected values into JSON and back. What is stored, under which key and in which JSON kind
// follows from the reflection registrations alone: a property is stored under its display label and
// its declared type decides the JSON kind written and the kinds accepted when reading. Every message
// is logged at level 2 under the category "JsonSerializer".
//
// Reading never trusts the document: every member is looked up and its kind tested before use, so a
// malformed or hostile file leaves the target unchanged instead of asserting.
#include <cstdint>
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>
#include <rttr/type>

class BaseSettings;
class FileSystem;
class Logger;
class Settings;
class World;

using JsonAllocator = rapidjson::Document::AllocatorType;

enum class ObjectLoadResult
{
    Loaded,
    // The file does not exist or cannot be opened: callers write their defaults.
    Unopened,
    // The file opened but could not be read, is no JSON, or its envelope was refused (logged).
    Malformed,
};

class JsonSerializer
{
public:
    static constexpr const char* LogCategory = "JsonSerializer";
    static constexpr int32_t LogLevelError = 2;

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

    // ---- Text ---------------------------------------------------------------------------------
    static std::string ToCompactText(const rapidjson::Value& value);
    static std::string ToIndentedText(const rapidjson::Value& value);
    // Parses with the text's explicit length; logs and returns false when it is no JSON.
    bool ParseText(const std::string& text, const std::string& sourceName, rapidjson::Document& outDocument);

    void LogError(const std::string& message) const;

private:
    bool LoadObjectInstance(rttr::instance object, const std::string& path, ObjectLoadResult* pOutResult);
    bool SaveObjectInstance(const rttr::instance& object, const std::string& path);

    void WriteSequential(const rttr::variant& value, rapidjson::Value& out, JsonAllocator& allocator);
    void WriteAssociative(const rttr::variant& value, rapidjson::Value& out, JsonAllocator& allocator);
    bool ReadMapKey(World* pWorld, rttr::instance holder, const rapidjson::Value& name, const rttr::property& property,
                    const rttr::type& keyType, rttr::variant& outKey);

    std::unordered_map<uint64_t, uint64_t> m_mIDRemap;
    double m_dVersion = 1.1;
    FileSystem* m_pFileSystem = nullptr;
    Settings* m_pSettings;
    Logger* m_pLogger;
};
