// A first start in an empty working directory writes the four settings files with their defaults.
#include <fstream>
#include <sstream>

#include "KestamorApp.h"
#include "SerializerFixture.h"
#include "support/TempDirectory.h"

namespace
{
std::string FileText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(FirstStart, WritesTheDefaultSettingsFilesAndReadsThemBackUnchanged)
{
    TempDirectory directory;
    // The render context compiles the engine's shaders from the working directory at start-up.
    std::filesystem::create_directory_symlink(std::filesystem::path(KM_SOURCE_DIR) / "Engine", "Engine");
    {
        KestamorApp application;
        application.StartUp();
        application.ShutDown();
    }
    const std::string settings = FileText("Settings.kms");
    EXPECT_TRUE(SameJsonText(R"json({
    "Type": "Settings",
    "Data": {
        "Title": "Kestamor",
        "WorldFileExtension": "wld",
        "EngineAssetsPath": "Engine/Assets",
        "FontPath": "Engine/Assets/Fonts/PressStart.spritefont",
        "PlatformType": "PT_WINDOWS",
        "RenderApiType": "RA_DIRECTX12",
        "AudioApiType": "AA_FMOD",
        "FixedTimeStep": 0.016666666666666668,
        "FrameLimit": 0.005,
        "EnableVSync": false,
        "FXAAEnabled": true,
        "ShadowsEnabled": true,
        "ResolutionScale": 1.0,
        "Fullscreen": false,
        "InitialWindowSize": [
            1280,
            720
        ]
    }
})json",
                             settings));
    EXPECT_EQ(FileText("PlayerPrefs.kmprefs"), R"json({
    "Type": "PlayerPrefs",
    "Data": {
        "PlayerPreferences": {}
    }
})json");
    EXPECT_EQ(FileText("ProjectSettings.kmps"), R"json({
    "Type": "ProjectSettings",
    "Data": {
        "DefaultMap": "Content/Worlds/Menus/SplashScreen.wld",
        "ContentFolderPath": "Content"
    }
})json");
    EXPECT_EQ(FileText("UserSettings.kmuser"), R"json({
    "Type": "UserSettings",
    "Data": {
        "Auto-Save Enabled": true,
        "Auto-Save Time(in seconds)": 5
    }
})json");

    // A second start reads the files and leaves them as they were.
    const std::string project = FileText("ProjectSettings.kmps");
    {
        KestamorApp application;
        application.StartUp();
        EXPECT_TRUE(application.GetEditor().IsAutoSaveEnabled());
        EXPECT_EQ(application.GetEditor().GetAutoSaveTime(), 5u);
        EXPECT_EQ(application.GetEditor().GetProjectSettings().GetContentFolderPath(), "Content");
        application.ShutDown();
    }
    EXPECT_EQ(FileText("Settings.kms"), settings);
    EXPECT_EQ(FileText("ProjectSettings.kmps"), project);
    int fileCount = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory.GetPath()))
        fileCount += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(fileCount, 4);
}
} // namespace
