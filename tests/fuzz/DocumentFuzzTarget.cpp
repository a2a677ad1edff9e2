// Fuzz target for the documents the program reads: one input is offered as each of the four settings
// files, as a world file and as a prefab file, and loaded; whatever was loaded is connected as at a
// pre-tick and saved again. A libFuzzer build links this file alone; the deterministic driver beside
// it feeds it a seed corpus and mutations of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Logger.h"
#include "core/Settings.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/JsonSerializer.h"
#include "editor/ProjectSettings.h"
#include "editor/UserSettings.h"
#include "support/InMemoryFileSystem.h"

namespace
{
void LoadAndSaveSettings(JsonSerializer& serializer)
{
    Settings settings;
    serializer.LoadObject(settings, "Settings.kms");
    ProjectSettings project;
    project.Init(&serializer, "ProjectSettings.kmps");
    UserSettings user;
    user.Init(&serializer, "UserSettings.kmuser");
    PlayerPrefs prefs;
    prefs.Init(&serializer, "PlayerPrefs.kmprefs");

    serializer.SaveObject(settings, "Settings.kms");
    project.Save();
    user.Save();
    PlayerPrefs::Save();
}

// Worlds of no application: the pre-tick then leaves the references to the explicit resolution.
void LoadAndSaveWorld(JsonSerializer& serializer)
{
    World world(nullptr);
    if (!serializer.LoadWorld(&world, "Fuzz.wld"))
        return;
    world.PreLoad();
    world.PreTick();
    serializer.ResolveReferences(&world);
    serializer.SaveWorld("Saved.wld", &world, nullptr);
}

void LoadAndSavePrefab(JsonSerializer& serializer)
{
    World world(nullptr);
    Entity* pEntity = serializer.LoadPrefab("Fuzz.prefab", &world);
    world.PreTick();
    serializer.ResolveReferences(&world);
    if (pEntity)
        serializer.SavePrefab("Saved.prefab", pEntity);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(pData), size);
    Settings engineSettings;
    Logger logger;
    InMemoryFileSystem fileSystem;
    JsonSerializer serializer(&engineSettings, &logger);
    serializer.SetFileSystem(&fileSystem);
    for (const char* path : {"Settings.kms", "ProjectSettings.kmps", "UserSettings.kmuser", "PlayerPrefs.kmprefs",
                             "Fuzz.wld", "Fuzz.prefab"})
        fileSystem.SetContents(path, text);

    LoadAndSaveSettings(serializer);
    LoadAndSaveWorld(serializer);
    LoadAndSavePrefab(serializer);
    return 0;
}
