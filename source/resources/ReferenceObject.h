#pragma once
// Base of every shared resource: cached by path, counted, and given back by its holders through the
// release event, which the cache that created the object listens to.
#include <cstdint>
#include <string>
#include <utility>

#include "core/Event.h"

class FileSystem;

class ReferenceObject
{
public:
    explicit ReferenceObject(std::string path) : m_sPath(std::move(path)) {}
    virtual ~ReferenceObject() = default;
    ReferenceObject(const ReferenceObject&) = delete;
    ReferenceObject& operator=(const ReferenceObject&) = delete;

    virtual void AddReference() { ++m_iReferenceCount; }
    // Sets the loaded flag on success.
    virtual bool Load(const std::string& path) = 0;
    virtual void Unload() = 0;
    // Never deletes: the cache does, once the count is 0.
    virtual void RemoveReference() { --m_iReferenceCount; }

    // What a holder calls, once per reference it obtained, to give it back.
    void Release() { m_OnRelease.Invoke(this); }

    bool IsLoaded() const { return m_bLoaded; }
    const std::string& GetPath() const { return m_sPath; }
    int32_t GetReferenceCount() const { return m_iReferenceCount; }
    FileSystem* GetFileSystem() const { return m_pFileSystem; }
    void SetFileSystem(FileSystem* pFileSystem) { m_pFileSystem = pFileSystem; }

    Event<ReferenceObject*> m_OnRelease;

protected:
    bool m_bLoaded = false;
    FileSystem* m_pFileSystem = nullptr;
    std::string m_sPath;
    int32_t m_iReferenceCount = 1;
};
