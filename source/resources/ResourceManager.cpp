/*
 * Hands out voxel models, sounds and textures from three path-keyed caches and loads an object at
 * the request that finds it unloaded. The three getters follow one path: GetOrCreate counts the
 * reference, a loaded object returns at once, and otherwise the current services are set on it
 * before Load uses them. A failure only adds a warning to the log, so callers test IsLoaded rather
 * than the pointer. A model request can lead back into this manager, because a model asks for its
 * frame sounds while it loads.
 */
#include "resources/ResourceManager.h"

#include <algorithm>

#include "core/Logger.h"
#include "core/platform/Platform.h"
#include "core/platform/audio/AudioContext.h"
#include "standins/profiler/Profiler.h"

ResourceManager::ResourceManager(Platform* pPlatform) : m_pPlatform(pPlatform) {}

ResourceManager::ResourceManager(const Services& services) : m_Services(services) {}

ResourceManager::~ResourceManager()
{
    // Left to the members' own destructors, the sound cache would go before the models, whose
    // teardown still releases sounds into it.
    DeleteAllCaches();
}

ResourceManager::Services ResourceManager::GetServices() const
{
    if (!m_pPlatform)
        return m_Services;
    return {&m_pPlatform->GetLogger(), m_pPlatform->GetFileSystem(), m_pPlatform->GetRenderContext(),
            m_pPlatform->GetAudioContext()};
}

VoxModel* ResourceManager::GetVoxModel(const std::string& path)
{
    KM_PROFILE_FUNCTION();
    // The reference is counted before the load is tried, so a caller that gets an unloaded model
    // still owes a Release.
    VoxModel* pModel = m_Models.GetOrCreate(path);
    if (pModel->IsLoaded())
        return pModel;
    const Services services = GetServices();
    pModel->SetRenderContext(services.m_pRenderContext);
    pModel->SetFileSystem(services.m_pFileSystem);
    // Needed before Load, which requests the model's frame sounds through this pointer.
    pModel->SetResourceManager(this);
    pModel->Load(path);
    if (!pModel->IsLoaded())
        LogLoadFailure("VoxModel", path);
    return pModel;
}

FMODSoundReference* ResourceManager::GetSound(const std::string& path)
{
    KM_PROFILE_FUNCTION();
    FMODSoundReference* pSound = m_Sounds.GetOrCreate(path);
    if (pSound->IsLoaded())
        return pSound;
    const Services services = GetServices();
    // The reference is already counted here, and a later request tries again once a context
    // exists.
    if (!services.m_pAudioContext)
        return pSound;
    pSound->SetAudioContext(services.m_pAudioContext);
    pSound->SetFileSystem(services.m_pFileSystem);
    pSound->Load(path);
    pSound->SetLength(services.m_pAudioContext->GetLength(pSound));
    if (!pSound->IsLoaded())
        LogLoadFailure("Sound", path);
    return pSound;
}

TextureReference* ResourceManager::GetTexture(const std::string& path)
{
    KM_PROFILE_FUNCTION();
    TextureReference* pTexture = m_Textures.GetOrCreate(path);
    if (pTexture->IsLoaded())
        return pTexture;
    const Services services = GetServices();
    pTexture->SetRenderContext(services.m_pRenderContext);
    pTexture->SetFileSystem(services.m_pFileSystem);
    // Unlike a sound without an audio context, a texture without a render context stays unloaded
    // and is logged as a failure.
    pTexture->Load(path);
    if (!pTexture->IsLoaded())
        LogLoadFailure("Texture", path);
    return pTexture;
}

void ResourceManager::GetResourceNames(const std::string& extension, std::vector<std::string>& outNames) const
{
    if (extension == "wld")
    {
        outNames = m_vWorldFilePaths;
        return;
    }
    // The caches compare from the path's first '.', so "a.anim.vox" is listed for "anim.vox" but
    // not for "vox".
    if (extension == "vox" || extension == "anim.vox")
        m_Models.ListByExtension(extension, outNames);
    else if (extension == "ogg")
        m_Sounds.ListByExtension(extension, outNames);
    else if (extension == "png")
        m_Textures.ListByExtension(extension, outNames);
    else
        return;
    // The caches list their paths in no fixed order; names the caller already had in the list are
    // sorted along with them.
    std::sort(outNames.begin(), outNames.end());
}

void ResourceManager::DeleteAllCaches()
{
    m_Models.DeleteAll();
    m_Textures.DeleteAll();
    m_Sounds.DeleteAll();
}

void ResourceManager::LogLoadFailure(const char* pKind, const std::string& path) const
{
    Logger* pLogger = GetServices().m_pLogger;
    if (!pLogger)
        return;
    pLogger->Log(kLogWarning, "ResourceManager",
                 std::string("Failed to load ") + pKind +
                     " resource! Resource doesn't exists or not readable at location: " + path);
}
