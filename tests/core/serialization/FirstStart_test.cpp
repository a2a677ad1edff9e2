// A first start in an empty working directory writes the four settings files with their defaults.
#include <fstream>
#include <sstream>

#include "DefaultSettingsTexts.h"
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
    EXPECT_TRUE(SameJsonText(DefaultSettingsText, settings));
    EXPECT_EQ(FileText("PlayerPrefs.kmprefs"), EmptyPlayerPrefsText);
    EXPECT_EQ(FileText("ProjectSettings.kmps"), DefaultProjectSettingsText);
    EXPECT_EQ(FileText("UserSettings.kmuser"), DefaultUserSettingsText);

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
