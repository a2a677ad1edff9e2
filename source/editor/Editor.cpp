#include "editor/Editor.h"

#include "core/application/Application.h"
#include "core/ecs/World.h"
#include "standins/profiler/Profiler.h"

namespace
{

// "_AutoSave" goes before the extension of the file name; a dot in a folder name is no extension.
std::string AutoSavePath(const std::string& sWorldPath)
{
    const size_t uiNameStart = sWorldPath.find_last_of("/\\");
    const size_t uiDot = sWorldPath.rfind('.');
    if (uiDot == std::string::npos || (uiNameStart != std::string::npos && uiDot < uiNameStart))
        return sWorldPath + "_AutoSave";
    return sWorldPath.substr(0, uiDot) + "_AutoSave" + sWorldPath.substr(uiDot);
}
} // namespace

void Editor::Initialize(Application* pApplication)
{
    m_pApplication = pApplication;
    m_ProjectSettings.Init(&m_pApplication->GetJsonSerializer(), "ProjectSettings.kmps");
    m_UserSettings.Init(&m_pApplication->GetJsonSerializer(), "UserSettings.kmuser");

    // A map that cannot be read leaves the world empty; it is placed all the same.
    auto* pWorld = new World(m_pApplication);
    const std::string& sDefaultMap = m_ProjectSettings.GetDefaultMap();
    if (!pWorld->PreLoad(sDefaultMap))
        m_pApplication->GetLogger().Log(
            kLogError, "Editor", "Can't load world file since its version is not supported, file path: " + sDefaultMap);
    m_pApplication->GetWorldManager().ReplaceWorld(pWorld);
}

void Editor::Shutdown() { m_ProjectSettings.Save(); }

void Editor::Render(float)
{
    KM_PROFILE_EVENT("Editor render");
}

void Editor::AutoSaveWorld()
{
    if (m_uiPlayState != EPS_EDITING || !m_pApplication)
        return;
    World* pWorld = m_pApplication->GetWorldManager().GetCurrentWorld();
    if (!pWorld)
        return;
    m_bAutoSaveInProgress = true;
    Logger& logger = m_pApplication->GetLogger();
    const auto onSaved = [this, &logger](bool bSaved) {
        if (bSaved)
            logger.Log(kLogMessage, "Editor", "Auto-Save world successfully!");
        else
            logger.Log(kLogError, "Editor", "Auto-Save world failed!");
        m_bAutoSaveInProgress = false;
    };
    m_pApplication->GetJsonSerializer().SaveWorld(AutoSavePath(pWorld->GetPath()), pWorld, onSaved);
}

bool Editor::IsAutoSaveCountdownRunning() const
{
    return m_uiPlayState == EPS_EDITING && !m_bAboutPopupOpen && !m_bCreateWorldPopupOpen && !m_bProjectSettingsOpen &&
           !m_bUserSettingsOpen && IsAutoSaveEnabled();
}
