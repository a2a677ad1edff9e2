#pragma once
// A reflected object bound to a settings file of its own: it loads itself from the file (or writes
// its defaults there when there is none) and saves itself on request.
#include <cstdint>
#include <string>

#include <rttr/type>

class FileSystem;
class JsonSerializer;

class BaseSettings
{
    RTTR_ENABLE()
public:
    BaseSettings() = default;
    virtual ~BaseSettings() = default;
    BaseSettings(const BaseSettings&) = default;
    BaseSettings& operator=(const BaseSettings&) = default;

    // Stores both, then loads.
    virtual void Init(JsonSerializer* pSerializer, const std::string& path);
    virtual void ResetDefaults() {}

    // A missing file is replaced by the reset values. A file that cannot be read as this object is
    // logged, kept aside under its path with ".corrupt" appended (".corrupt.2", ".corrupt.3", ... when
    // earlier copies are there), and replaced by the reset values, so that neither a later save nor
    // this load silently overwrites what the user had. A directory, device or pipe at the path is
    // logged and left as it is; the object keeps its reset values.
    void Load();
    // False when there is no path or the file could not be written; the object then stays dirty.
    bool Save();

    bool IsDirty() const { return m_bDirty; }
    void MarkDirty() { m_bDirty = true; }
    const std::string& GetPath() const { return m_sPath; }
    JsonSerializer* GetSerializer() const { return m_pSerializer; }

protected:
    static constexpr uint32_t MaxCorruptCopies = 1000;

    // Empty when every numbered copy is taken.
    std::string FreeCorruptCopyPath(FileSystem& fileSystem) const;

    JsonSerializer* m_pSerializer = nullptr;
    std::string m_sPath;
    bool m_bDirty = false;
};
