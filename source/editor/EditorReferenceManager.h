#pragma once
// The editor's asset index: for each supported file extension a factory that turns a path into a
// loaded resource reference, and the references made so far, held until the editor shuts down.
// Keeping every content asset loaded is what lets the resource pickers list them. Problems are logged
// as warnings under "EDITOR".
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class Logger;
class ReferenceObject;
class ResourceManager;

class EditorReferenceManager
{
public:
    using Factory = std::function<ReferenceObject*(const std::string& path)>;
    using ReferenceList = std::vector<ReferenceObject*>;

    struct TypeRecord
    {
        ReferenceList* m_pReferences;
        Factory m_Factory;
    };

    static constexpr const char* LogCategory = "EDITOR";

    EditorReferenceManager() = default;
    ~EditorReferenceManager() { Clear(); }
    EditorReferenceManager(const EditorReferenceManager&) = delete;
    EditorReferenceManager& operator=(const EditorReferenceManager&) = delete;

    // Messages are dropped while there is no logger.
    void SetLogger(Logger* pLogger) { m_pLogger = pLogger; }
    // ".vox", ".anim.vox", ".ogg" and ".png", in that order, through the resource manager's caches.
    void RegisterResourceTypes(ResourceManager& resources);

    // A second registration of an extension keeps the first factory.
    void RegisterType(const std::string& extension, Factory factory);
    // Loads each path not yet known once through its extension's factory; a path of no registered
    // extension is skipped, and a reference that did not load is given back, not listed.
    void RegisterFiles(const std::vector<std::string>& paths);
    bool HasFile(const std::string& path);
    // The file name's extension (FileNameExtension), so ".anim.vox" stays whole; a file name without
    // '.' is logged and has the empty extension, which no type has.
    std::string GetExtension(const std::string& path);
    // Null when the extension has no type.
    const TypeRecord* FindType(const std::string& extension) const;

    // Null when the extension has no type.
    const ReferenceList* GetReferences(const std::string& extension) const;
    // Gives every listed reference back once and empties the lists; the types stay.
    void ReleaseReferences();
    // Forgets the types and lists; releases nothing.
    void Clear();

private:
    void LogWarning(const std::string& message) const;

    Logger* m_pLogger = nullptr;
    std::unordered_map<std::string, TypeRecord> m_Types;
    std::unordered_map<std::string, ReferenceList> m_References;
};
