// Fuzz target for the settings-object files: one input is offered as each of the four files and
// loaded, then everything loaded is saved again. A libFuzzer build links this file alone; the
// deterministic driver beside it feeds it a seed corpus and mutations of it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Logger.h"
#include "core/Settings.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/JsonSerializer.h"
#include "editor/ProjectSettings.h"
#include "editor/UserSettings.h"
#include "support/InMemoryFileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(pData), size);
    Settings engineSettings;
    Logger logger;
    InMemoryFileSystem fileSystem;
    JsonSerializer serializer(&engineSettings, &logger);
    serializer.SetFileSystem(&fileSystem);
    for (const char* path : {"Settings.kms", "ProjectSettings.kmps", "UserSettings.kmuser", "PlayerPrefs.kmprefs"})
        fileSystem.SetContents(path, text);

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
    return 0;
}
