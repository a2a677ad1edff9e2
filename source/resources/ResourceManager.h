#pragma once
// The shared voxel models, sounds and textures, one cache per kind keyed by the path text. Every
// request counts one reference and returns an object, never null: a resource that fails to load is
// logged, stays cached unloaded, and is tried again by the next request for its path.
#include <string>
#include <vector>

#include "resources/FMODSoundReference.h"
#include "resources/ResourceMap.h"
#include "resources/TextureReference.h"
#include "resources/VoxModel.h"

class AudioContext;
class FileSystem;
class Logger;
class Platform;
class RenderContext;

class ResourceManager
{
public:
    // What resources load with when the manager stands outside a program's platform (tools, tests);
    // the contexts may be null.
    struct Services
    {
        Logger* m_pLogger = nullptr;
        FileSystem* m_pFileSystem = nullptr;
        RenderContext* m_pRenderContext = nullptr;
        AudioContext* m_pAudioContext = nullptr;
    };

    // Loads with the platform's log, file system and contexts, looked up at each request because the
    // program creates them after the manager.
    explicit ResourceManager(Platform* pPlatform);
    explicit ResourceManager(const Services& services);
    ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    VoxModel* GetVoxModel(const std::string& path);
    // Without an audio context the sound comes back unloaded, and that is not a failure.
    FMODSoundReference* GetSound(const std::string& path);
    TextureReference* GetTexture(const std::string& path);

    // The cached paths of the kind an extension names ("vox", "anim.vox", "ogg", "png"), appended to
    // the list, which is then sorted; "wld" replaces the list with the world files. Other extensions
    // leave the list as it was.
    void GetResourceNames(const std::string& extension, std::vector<std::string>& outNames) const;
    // The world files the editor found in the content folder, offered for "wld".
    void SetWorldFilePaths(std::vector<std::string> paths) { m_vWorldFilePaths = std::move(paths); }

    // Empties the caches in the order models, textures, sounds: a model's teardown gives its frame
    // sounds back to the sound cache while it still holds them.
    void DeleteAllCaches();

    const ResourceMap<VoxModel>& GetModelCache() const { return m_Models; }
    const ResourceMap<FMODSoundReference>& GetSoundCache() const { return m_Sounds; }
    const ResourceMap<TextureReference>& GetTextureCache() const { return m_Textures; }

private:
    void LogLoadFailure(const char* pKind, const std::string& path) const;
    Services GetServices() const;

    Platform* m_pPlatform = nullptr;
    Services m_Services;
    ResourceMap<VoxModel> m_Models;
    ResourceMap<FMODSoundReference> m_Sounds;
    ResourceMap<TextureReference> m_Textures;
    std::vector<std::string> m_vWorldFilePaths;
};
