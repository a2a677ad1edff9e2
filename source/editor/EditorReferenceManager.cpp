/*
 * Indexes content files by extension and keeps a reference to each one that loads.
 * RegisterResourceTypes sets up the factories, RegisterFiles then runs them on paths, and the
 * lists this fills are read through GetReferences. ReleaseReferences has to run before Clear or
 * the destructor, which drop the pointers without giving them back.
 */
#include "editor/EditorReferenceManager.h"

#include <algorithm>

#include "core/LogEvent.h"
#include "core/Logger.h"
#include "editor/ContentFolder.h"
#include "resources/ReferenceObject.h"
#include "resources/ResourceManager.h"

void EditorReferenceManager::RegisterResourceTypes(ResourceManager& resources)
{
    const Factory model = [&resources](const std::string& path) { return resources.GetVoxModel(path); };
    RegisterType(".vox", model);
    RegisterType(".anim.vox", model);
    RegisterType(".ogg", [&resources](const std::string& path) { return resources.GetSound(path); });
    RegisterType(".png", [&resources](const std::string& path) { return resources.GetTexture(path); });
}

void EditorReferenceManager::RegisterType(const std::string& extension, Factory factory)
{
    if (m_Types.find(extension) != m_Types.end())
    {
        LogWarning("Editor Reference Manager, register resource information already exists");
        return;
    }
    // The type keeps a pointer to this list. Elements of an unordered_map stay in place when
    // others are added, so it holds until the list is erased.
    ReferenceList& references = m_References[extension];
    references.clear();
    m_Types.emplace(extension, TypeRecord{&references, std::move(factory)});
}

void EditorReferenceManager::RegisterFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
    {
        // For "props/tree.anim.vox" the type is that of ".anim.vox", not ".vox".
        const TypeRecord* pType = FindType(GetExtension(path));
        // The type is tested first, so HasFile doesn't warn about unsupported files here. HasFile
        // also catches a path given twice in one call, once its first copy is listed.
        if (!pType || HasFile(path))
            continue;
        ReferenceObject* pReference = pType->m_Factory(path);
        if (!pReference)
            continue;
        if (pReference->IsLoaded())
            pType->m_pReferences->push_back(pReference);
        else
            // The cache keeps its unloaded entry and tries the file again at its next request.
            pReference->Release();
    }
}

bool EditorReferenceManager::HasFile(const std::string& path)
{
    const TypeRecord* pType = FindType(GetExtension(path));
    if (!pType)
    {
        LogWarning("Editor Reference Manager, has file check upon unsupported resource! ( " + path + " )");
        return false;
    }
    const ReferenceList& references = *pType->m_pReferences;
    // Compares exact text, so a path must be spelled as its reference reports it. The search is
    // linear.
    return std::any_of(references.begin(), references.end(),
                       [&path](const ReferenceObject* pReference) { return pReference->GetPath() == path; });
}

std::string EditorReferenceManager::GetExtension(const std::string& path)
{
    const std::string_view extension = FileNameExtension(path);
    if (extension.empty())
        LogWarning("Editor Reference Manager, can't gain file extension of filepath");
    return std::string(extension);
}

const EditorReferenceManager::TypeRecord* EditorReferenceManager::FindType(const std::string& extension) const
{
    const auto found = m_Types.find(extension);
    return found == m_Types.end() ? nullptr : &found->second;
}

const EditorReferenceManager::ReferenceList* EditorReferenceManager::GetReferences(const std::string& extension) const
{
    const TypeRecord* pType = FindType(extension);
    return pType ? pType->m_pReferences : nullptr;
}

void EditorReferenceManager::ReleaseReferences()
{
    for (auto& [extension, references] : m_References)
    {
        // Each list entry stands for one reference taken from a factory, so one release each
        // balances it; emptying the list keeps a second call from releasing again.
        for (ReferenceObject* pReference : references)
            pReference->Release();
        references.clear();
    }
}

void EditorReferenceManager::Clear()
{
    m_Types.clear();
    m_References.clear();
}

void EditorReferenceManager::LogWarning(const std::string& message) const
{
    if (m_pLogger)
        m_pLogger->Log(kLogWarning, LogCategory, message);
}
