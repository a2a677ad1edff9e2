/*
 * Carries settings objects between files and reflected instances, and holds the text conversions.
 * Loading goes from file to text, parsed document, envelope check and properties, and stops at the
 * first step that fails; saving builds the envelope, prints it indented and hands it to
 * DocumentFile. The envelope is an object whose "Type" names the class and whose "Data" holds its
 * properties. SetFileSystem must come before either: without a file system a load reports Unopened
 * and a save returns false.
 */
#include "core/serialization/JsonSerializer.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/BaseSettings.h"
#include "core/Logger.h"
#include "core/Settings.h"
#include "core/serialization/DocumentFile.h"
#include "core/serialization/JsonHelpers.h"
#include "core/serialization/JsonTextParser.h"

using namespace JsonHelpers;

JsonSerializer::JsonSerializer(Settings* pSettings, Logger* pLogger) : m_pSettings(pSettings), m_pLogger(pLogger) {}

void JsonSerializer::LogError(const std::string& message) const
{
    // The logger may be null; messages are then dropped.
    if (m_pLogger)
        m_pLogger->Log(kLogError, LogCategory, message);
}

// ---- Settings objects ----------------------------------------------------------------------------

void JsonSerializer::WriteObject(const rttr::instance& object, rapidjson::Document& document)
{
    document.SetObject();
    JsonAllocator& allocator = document.GetAllocator();
    // The object may arrive as a reference to its base class; the derived type makes the envelope
    // name the real class and brings in the properties that class adds.
    const rttr::type type = object.get_derived_type();
    document.AddMember("Type", MakeString(type.get_name(), allocator), allocator);
    rapidjson::Value data(rapidjson::kObjectType);
    WriteProperties(data, object, type, allocator);
    // AddMember moves the value and leaves data null, so the properties have to be written before
    // this step.
    document.AddMember("Data", data, allocator);
}

// All checks come before the first write to the object: envelope, class name, class relation, then
// map members. That order is what leaves the object untouched after a refusal, so a new check
// belongs above the ReadProperties call.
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
    // A member that is absent and one of the wrong kind both leave their pointer null and end in
    // this one refusal.
    if (!pType || !pData)
    {
        LogError("Failed parse document to class");
        return false;
    }
    const std::string name(pType->GetString(), pType->GetStringLength());
    // The lookup uses the registered name, so renaming a class in its registration makes files
    // that carry the old name fail here.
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
    // A map of the user's entries held in a member of another kind would load as no entries, and the
    // next save would overwrite them: the file is refused instead, so that its owner keeps it aside.
    for (const rttr::property& property : type.get_properties())
    {
        const auto member = FindMemberByName(*pData, property.get_name());
        // For PlayerPrefs, "PlayerPreferences": [] is refused, while a file without that member
        // passes and leaves the map as it is.
        if (property.get_type().is_associative_container() && member != pData->MemberEnd() &&
            !member->value.IsObject())
        {
            LogError("Failed to parse class with name: " + name + ", its member \"" +
                     property.get_name().to_string() + "\" is no object");
            return false;
        }
    }
    // The file's class decides which properties are read: when it is a base of the object's class,
    // the members added by the derived class keep their values.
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
    // Malformed is the starting value, so the branches that only log, and a failed parse or
    // envelope check, need not set it.
    ObjectLoadResult result = ObjectLoadResult::Malformed;
    std::string text;
    const DocumentReadResult readResult =
        m_pFileSystem ? DocumentFile::Read(*m_pFileSystem, path, text) : DocumentReadResult::Unopened;
    rapidjson::Document document;
    // The one failure that is not logged here, since callers answer it by writing their defaults.
    if (readResult == DocumentReadResult::Unopened)
        result = ObjectLoadResult::Unopened;
    else if (readResult == DocumentReadResult::NotAFile)
    {
        LogError("Not a file, left as it is: " + path);
        result = ObjectLoadResult::NotAFile;
    }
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
    // The complete text exists in memory before DocumentFile opens its temporary file.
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

bool JsonSerializer::ParseText(const std::string& text, const std::string& sourceName, rapidjson::Document& outDocument,
                               uint32_t* pOutDepth)
{
    std::string reason;
    size_t offset = 0;
    uint32_t uiDepth = 0;
    const bool bParsed = JsonTextParser::Parse(text, outDocument, reason, offset, uiDepth);
    // Handed out before the result is examined, so the caller receives a depth for a failed parse
    // too.
    if (pOutDepth)
        *pOutDepth = uiDepth;
    if (bParsed)
        return true;
    LogError("Failed to parse JSON in " + sourceName + ": " + reason + " (offset " + std::to_string(offset) + ")");
    return false;
}

bool JsonSerializer::ParseDocument(const std::string& text, const std::string& sourceName,
                                   rapidjson::Document& outDocument)
{
    uint32_t uiDepth = 0;
    if (!ParseText(text, sourceName, outDocument, &uiDepth))
        return false;
    // The depth is known only once the text is parsed, so the limit is applied afterwards: 512
    // levels pass, 513 are refused.
    if (uiDepth <= MaxDocumentDepth)
        return true;
    LogError("Document nested deeper than " + std::to_string(MaxDocumentDepth) + " levels refused: " + sourceName);
    // Emptied so that a caller holding the document after a refusal has no deep tree left to
    // recurse into.
    outDocument.SetNull();
    return false;
}
