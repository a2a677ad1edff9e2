/*
 * Binds a reflected object to its file through a JsonSerializer. Init stores the serializer and
 * path and loads at once; Load then either keeps what it read or falls back to ResetDefaults, and
 * Save writes the object back. Without a path or serializer, both do nothing.
 */
#include "core/BaseSettings.h"

#include <rttr/registration>

#include "core/serialization/JsonSerializer.h"
#include "resources/FileSystem.h"

void BaseSettings::Init(JsonSerializer* pSerializer, const std::string& path)
{
    m_pSerializer = pSerializer;
    m_sPath = path;
    Load();
}

void BaseSettings::Load()
{
    if (m_sPath.empty() || !m_pSerializer)
        return;
    ObjectLoadResult result = ObjectLoadResult::Loaded;
    m_pSerializer->LoadObject(*this, m_sPath, &result);
    bool bWriteDefaults = result == ObjectLoadResult::Unopened;
    if (result == ObjectLoadResult::Malformed)
    {
        FileSystem* pFileSystem = m_pSerializer->GetFileSystem();
        const std::string keptPath = pFileSystem ? FreeCorruptCopyPath(*pFileSystem) : std::string();
        // An empty keptPath also covers a null file system, so the pointer is used only when it
        // exists. Defaults are written only if the rename worked, since otherwise the unreadable
        // original would be overwritten.
        bWriteDefaults = !keptPath.empty() && pFileSystem->Rename(m_sPath.c_str(), keptPath.c_str());
        m_pSerializer->LogError(bWriteDefaults ? "Unreadable settings file " + m_sPath + " kept as " + keptPath
                                               : "Unreadable settings file " + m_sPath + " could not be kept aside");
    }
    if (result != ObjectLoadResult::Loaded)
        ResetDefaults();
    // Comes after ResetDefaults, so that the new file holds the reset values.
    if (bWriteDefaults)
        m_pSerializer->SaveObject(*this, m_sPath);
    m_bDirty = false;
}

std::string BaseSettings::FreeCorruptCopyPath(FileSystem& fileSystem) const
{
    for (uint32_t copy = 1; copy <= MaxCorruptCopies; ++copy)
    {
        std::string path = m_sPath + ".corrupt";
        if (copy > 1)
            path.append(".").append(std::to_string(copy));
        // Anything present at the path counts as taken, a directory included.
        if (fileSystem.GetEntryKind(path.c_str()) == FSEntryKind::Missing)
            return path;
    }
    return {};
}

bool BaseSettings::Save()
{
    if (m_sPath.empty() || !m_pSerializer || !m_pSerializer->SaveObject(*this, m_sPath))
        return false;
    m_bDirty = false;
    return true;
}

RTTR_REGISTRATION
{
    rttr::registration::class_<BaseSettings>("BaseSettings").constructor<>();
}
