#pragma once
// One path-keyed cache of shared resources of a kind. Each entry owns its object; the object's
// holders give their references back through its release event, and the object is deleted when the
// last one is gone or when the cache is emptied.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Delegate.h"
#include "resources/ReferenceObject.h"

template <typename T>
class ResourceMap
{
public:
    ResourceMap() = default;
    ~ResourceMap() { DeleteAll(); }
    // The release callbacks of the cached objects point at this cache.
    ResourceMap(const ResourceMap&) = delete;
    ResourceMap& operator=(const ResourceMap&) = delete;

    // The cached object for the path with one more reference, or a new one holding its first.
    T* GetOrCreate(const std::string& path)
    {
        auto found = m_mResources.find(path);
        if (found != m_mResources.end())
        {
            found->second->AddReference();
            return found->second.get();
        }
        auto pObject = std::make_unique<T>(path);
        pObject->m_OnRelease.Subscribe(Delegate<ReferenceObject*>([this](ReferenceObject* pReleased) { Release(pReleased); }, this));
        T* pCreated = pObject.get();
        m_mResources.emplace(path, std::move(pObject));
        return pCreated;
    }

    // A release of an object this cache no longer holds (emptied, or replaced under its path) is
    // ignored.
    void Release(ReferenceObject* pObject)
    {
        auto found = m_mResources.find(pObject->GetPath());
        if (found == m_mResources.end() || found->second.get() != pObject)
            return;
        pObject->RemoveReference();
        if (pObject->GetReferenceCount() <= 0)
            m_mResources.erase(found);
    }

    // Deletes every object whatever its count. The map is emptied first, so that releases an object's
    // teardown makes into this same cache find nothing.
    void DeleteAll()
    {
        std::unordered_map<std::string, std::unique_ptr<T>> resources = std::move(m_mResources);
        m_mResources.clear();
        resources.clear();
    }

    // Appends every path whose text from its first '.' equals the extension (a '.' is put in front
    // unless it starts with one); an empty extension appends every path.
    void ListByExtension(const std::string& extension, std::vector<std::string>& outNames) const
    {
        const std::string suffix = extension.empty() || extension[0] == '.' ? extension : "." + extension;
        for (const auto& [path, pObject] : m_mResources)
        {
            if (suffix.empty())
            {
                outNames.push_back(path);
                continue;
            }
            const size_t firstDot = path.find('.');
            if (firstDot != std::string::npos && path.compare(firstDot, std::string::npos, suffix) == 0)
                outNames.push_back(path);
        }
    }

    T* Find(const std::string& path) const
    {
        auto found = m_mResources.find(path);
        return found == m_mResources.end() ? nullptr : found->second.get();
    }
    size_t GetSize() const { return m_mResources.size(); }

private:
    std::unordered_map<std::string, std::unique_ptr<T>> m_mResources;
};
