#include "editor/Editor.h"

#include "core/application/Application.h"
#include "core/ecs/World.h"
#include "profiler/Profiler.h"

void Editor::Initialize(Application* pApplication)
{
    m_pApplication = pApplication;
    m_ProjectSettings.Init(&m_pApplication->GetJsonSerializer(), "ProjectSettings.kmps");
    m_UserSettings.Init(&m_pApplication->GetJsonSerializer(), "UserSettings.kmuser");
    m_pApplication->GetWorldManager().ReplaceWorld(new World(m_pApplication));
}

void Editor::Shutdown() { m_ProjectSettings.Save(); }

void Editor::Render(float)
{
    KM_PROFILE_EVENT("Editor render");
}

void Editor::AutoSaveWorld() {}

bool Editor::IsAutoSaveCountdownRunning() const
{
    return m_uiPlayState == EPS_EDITING && !m_bAboutPopupOpen && !m_bCreateWorldPopupOpen && !m_bProjectSettingsOpen &&
           !m_bUserSettingsOpen && IsAutoSaveEnabled();
}
