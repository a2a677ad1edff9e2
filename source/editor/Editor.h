#pragma once
// The in-program world editor: opens the project's default world, keeps the play state and the window
// flags the main loop reads, and auto-saves the edited world. Its windows and tools are not built yet.
#include <cstdint>

#include "editor/ProjectSettings.h"
#include "editor/UserSettings.h"

class Application;

enum EditorPlayState : uint32_t
{
    EPS_EDITING = 0,
    EPS_PLAYING = 1,
    EPS_PAUSED = 2,
};

class Editor
{
public:
    Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Ends by queuing the first world on the world stack.
    void Initialize(Application* pApplication);
    void Shutdown();
    void Render(float deltaSeconds);
    void AutoSaveWorld();

    // True while editing with no popup or settings window open and auto-save switched on.
    bool IsAutoSaveCountdownRunning() const;
    bool IsAutoSaveEnabled() const { return m_UserSettings.IsAutoSaveEnabled(); }
    uint32_t GetAutoSaveTime() const { return m_UserSettings.GetAutoSaveTime(); }
    ProjectSettings& GetProjectSettings() { return m_ProjectSettings; }
    UserSettings& GetUserSettings() { return m_UserSettings; }

    uint32_t m_uiPlayState = EPS_EDITING;
    bool m_bAboutPopupOpen = false;
    bool m_bCreateWorldPopupOpen = false;
    bool m_bGameInformationOpen = false;
    bool m_bWorldSettingsOpen = false;
    bool m_bProjectSettingsOpen = false;
    bool m_bUserSettingsOpen = false;
    bool m_bEditorWindowsShown = true;
    bool m_bInspectorVisible = true;
    bool m_bHierarchyVisible = true;
    bool m_bConsoleVisible = true;
    float m_fAutoSaveCountdown = 0.0f;
    // Set while an auto-save is being written.
    bool m_bAutoSaveInProgress = false;

private:
    Application* m_pApplication = nullptr;
    ProjectSettings m_ProjectSettings;
    UserSettings m_UserSettings;
};
