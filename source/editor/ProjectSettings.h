#pragma once
// The project's settings, stored in "ProjectSettings.kmps": the world opened at start and the
// content folder the editor scans.
#include <string>

#include "core/BaseSettings.h"

class ProjectSettings : public BaseSettings
{
    RTTR_ENABLE(BaseSettings)
public:
    ProjectSettings() = default;
    ~ProjectSettings() override = default;
    ProjectSettings(const ProjectSettings&) = default;
    ProjectSettings& operator=(const ProjectSettings&) = default;

    // The default map keeps its value.
    void ResetDefaults() override;

    const std::string& GetDefaultMap() const { return m_sDefaultMap; }
    void SetDefaultMap(const std::string& path);
    const std::string& GetContentFolderPath() const { return m_sContentFolderPath; }
    void SetContentFolderPath(const std::string& path);

private:
    std::string m_sDefaultMap = "Content/Worlds/Menus/SplashScreen.wld";
    // Also the value kept when the settings file does not name one.
    std::string m_sContentFolderPath = "Content";
};
