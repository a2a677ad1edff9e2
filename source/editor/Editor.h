#pragma once
// The in-program world editor. It keeps the world being edited (owned by the world stack, like the play
// copy above it while playing), the play state, the selection and its clipboard, the paths the edited
// world is saved to and the auto-save countdown, and the flags of the windows the frame draws.
//
// The members are implemented in three files: the object, its start and the selection in Editor.cpp,
// world files, the content scan, import and export in EditorFiles.cpp, play mode in EditorPlay.cpp.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>
#include <rapidjson/document.h>

#include "core/Event.h"
#include "core/LogEvent.h"
#include "editor/EditorImageButton.h"
#include "editor/EditorReferenceManager.h"
#include "editor/ProjectSettings.h"
#include "editor/UserSettings.h"
#include "editor/WorldCreateConfig.h"
#include "editor/undoredo/EntityCommandHost.h"
#include "standins/filedialog/FileDialog.h"

class Application;
class Entity;
class EditorWorld;
class RenderContext;
class TextureReference;
class World;

enum EditorPlayState : uint32_t
{
    EPS_EDITING = 0,
    EPS_PLAYING = 1,
    EPS_PAUSED = 2,
};

// The numbers the gizmo's manipulate call takes.
enum GizmoOperation : uint32_t
{
    GO_TRANSLATE = 0,
    GO_ROTATE = 1,
    GO_SCALE = 2,
    GO_NONE = 3,
};

enum GizmoMode : uint32_t
{
    GM_LOCAL = 0,
    GM_WORLD = 1,
};

class Editor
{
public:
    Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Ends by queuing the first edit world on the world stack.
    void Initialize(Application* pApplication);
    // Saves the project settings and releases the textures the editor holds. The world-stack
    // subscriptions stay: the stack's last removals after shutdown still reach the editor.
    void Shutdown();
    void Render(float deltaSeconds);

    // ---- Selection and clipboard ---------------------------------------------------------------
    void SelectEntity(Entity* pEntity);
    void ClearSelection();
    Entity* GetSelectedEntity() const { return m_pSelectedEntity; }
    // Neither acts while an ImGui item is active. A paste creates the copied entity beside the
    // selection, through the history of the selection's world, and selects it.
    void OnCopyAction();
    void OnPasteAction();
    bool IsClipboardValid() const { return m_bClipboardValid; }
    const rapidjson::Document& GetClipboardDocument() const { return m_ClipboardDocument; }
    const rapidjson::Value* GetClipboard() const { return m_bClipboardValid ? &m_ClipboardDocument : nullptr; }
    // On the edit world's history, also while a play copy is on top.
    void OnUndoAction();
    void OnRedoAction();

    // The camera is steered only when the game has the input, or the game view is focused and hovered
    // with the docked windows shown and no popup asked for.
    bool IsCameraInputBlocked() const;
    // Inserts an empty entry for a name not seen yet.
    EditorImageButton*& GetButton(const std::string& sName);
    EditorImageButton* FindButton(const std::string& sName) const;

    // ---- World files (EditorFiles.cpp) --------------------------------------------------------
    // The edited world's path inside the content folder, and the auto-save path beside it.
    void SetWorldPath(const std::string& sPath);
    void NewWorld(bool bLoadDefaultMap, uint32_t uiChunksX, uint32_t uiChunksZ);
    // Opens a world file chosen by the user: false, with the editor unchanged, when it is outside the
    // content folder or cannot be read.
    bool OpenWorldFile(const std::string& sChosenPath);
    // An empty path, or one naming no file yet, asks for the file through the save dialog.
    void SaveWorld(const std::string& sPath);
    void AutoSaveWorld();
    // Run by the main loop every frame after the world's post-tick.
    void TickAutoSave(float deltaSeconds);
    void RefreshContentFolder();
    // Registers a model chosen inside the content folder with the asset index.
    void ImportVoxModel(const std::string& sChosenPath);
    // A block of the top world's physics grid size; a size the writer refuses is logged.
    void ExportWorldAsVox(std::string sPath);
    // Into the top editor world at the origin, selected and not recorded; a file outside the content
    // folder is ignored.
    void ImportPrefab(std::string sChosenPath);
    void ExportPrefab(std::string sPath);
    // The File menu's entries: each asks for its file through the dialog; a cancelled dialog does
    // nothing.
    void OnLoadWorldAction();
    void OnSaveWorldAction() { SaveWorld(m_sCurrentWorldPath); }
    void OnSaveWorldAsAction() { SaveWorld(""); }
    void OnExportWorldAsVoxAction();
    void OnImportVoxModelAction();
    void OnImportPrefabAction();
    void OnExportPrefabAction();
    // The desktop's dialogs unless a test gives its own.
    void SetFileDialog(std::unique_ptr<FileDialog> pFileDialog) { m_pFileDialog = std::move(pFileDialog); }

    // ---- Play mode (EditorPlay.cpp) -----------------------------------------------------------
    void Play(bool bAutoSaveFirst);
    void Stop();
    void OnPlayButton() { Play(true); }
    void OnPauseButton();
    void OnResumeButton();
    void OnStopButton() { Stop(); }
    void OnRestartButton();
    void ToggleGameFocus();
    void TogglePossession();

    EditorPlayState GetPlayState() const { return m_eState; }
    EditorWorld* GetEditWorld() const { return m_pEditWorld; }
    Application* GetApplication() const { return m_pApplication; }
    bool IsGameFocused() const { return m_bGameHasFocus; }
    bool IsPlayerPossessed() const { return m_bPlayerPossessed; }
    const std::string& GetCurrentWorldPath() const { return m_sCurrentWorldPath; }
    const std::string& GetAutoSavePath() const { return m_sAutoSavePath; }
    float GetAutoSaveTimer() const { return m_fAutoSaveTimer; }
    GizmoOperation GetGizmoOperation() const { return m_eGizmoOperation; }
    GizmoMode GetGizmoMode() const { return m_eGizmoMode; }
    const std::array<glm::vec3, 3>& GetTranslateSnaps() const { return m_vTranslateSnaps; }
    const std::array<float, 3>& GetRotateSnaps() const { return m_fRotateSnaps; }
    const std::array<float, 3>& GetScaleSnaps() const { return m_fScaleSnaps; }
    bool IsAutoSaveEnabled() const { return m_UserSettings.IsAutoSaveEnabled(); }
    uint32_t GetAutoSaveTime() const { return m_UserSettings.GetAutoSaveTime(); }
    ProjectSettings& GetProjectSettings() { return m_ProjectSettings; }
    UserSettings& GetUserSettings() { return m_UserSettings; }
    EditorReferenceManager& GetReferenceManager() { return m_ReferenceManager; }
    WorldCreateConfig& GetWorldCreateConfig() { return m_WorldCreateConfig; }

    Event<Entity*> m_OnEntitySelected;
    Event<Entity*> m_OnEntityDeselected;

    // Changed by play, pause, resume and stop; systems that behave differently while playing are tested
    // by setting it directly.
    EditorPlayState m_eState = EPS_EDITING;

    // Window flags of the frame: the game view's focus and hover of this frame, the windows and
    // popups shown or asked for.
    bool m_bGameWindowFocused = false;
    bool m_bGameWindowHovered = false;
    bool m_bShowGameInformation = false;
    bool m_bShowWorldSettings = false;
    bool m_bOpenAbout = false;
    bool m_bOpenCreateWorld = false;
    bool m_bShowProjectSettings = false;
    bool m_bShowEditorSettings = false;
    bool m_bShowEditorWindows = true;
    bool m_bShowInspector = true;
    bool m_bShowHierarchy = true;
    bool m_bShowConsole = true;
    bool m_bDrawDebugLines = true;

private:

    void OnWorldPushed(World* pWorld);
    void OnWorldPopped(World* pWorld);
    void OnEntityDestroyed(Entity* pEntity);
    void OnWorldSaved(bool bSaved);
    void OnWorldAutoSaved(bool bSaved);
    // The chosen path inside the content folder, or false with the content-folder warning logged.
    bool ToContentPath(const std::string& sChosenPath, std::string& sOutRelative) const;
    // The save dialog's answer made the current world path; false when cancelled or outside the content
    // folder (logged), the paths then unchanged.
    bool ChooseWorldFile();
    // Saves the top world with its game camera as the main camera.
    void SaveTopWorld(const std::string& sPath, void (Editor::*onSaved)(bool));
    // Before an edit world's first auto-save, an auto-save file left by an earlier session is copied
    // aside, so that the recovery copy survives the new world's save.
    // False, logged, when an existing file could not be kept: the auto-save is then not written.
    bool KeepPreviousAutoSave();
    // Asks every player controller for the map; the input context's own map stays "Editor".
    void SetPlayersInputMap(const std::string& sMap);
    void LogEditor(LogLevel level, const std::string& sMessage) const;

    Application* m_pApplication = nullptr;
    EditorWorld* m_pEditWorld = nullptr;
    bool m_bGameHasFocus = false;
    bool m_bPlayerPossessed = false;
    ProjectSettings m_ProjectSettings;
    UserSettings m_UserSettings;
    EditorReferenceManager m_ReferenceManager;
    WorldCreateConfig m_WorldCreateConfig;
    Entity* m_pSelectedEntity = nullptr;
    bool m_bClipboardValid = false;
    rapidjson::Document m_ClipboardDocument;
    // What the entity commands reach of the editor: the clipboard to paste and the selection.
    EntityCommandHost m_CommandHost{[this]() { return GetClipboard(); },
                                    [this](Entity* pEntity) { SelectEntity(pEntity); }};
    RenderContext* m_pRenderContext = nullptr;
    std::unordered_map<std::string, TextureReference*> m_mSprites;
    std::unordered_map<std::string, EditorImageButton*> m_mImageButtons;
    GizmoOperation m_eGizmoOperation = GO_TRANSLATE;
    GizmoMode m_eGizmoMode = GM_WORLD;
    std::array<glm::vec3, 3> m_vTranslateSnaps{};
    std::array<float, 3> m_fRotateSnaps{};
    std::array<float, 3> m_fScaleSnaps{};
    std::string m_sCurrentWorldPath;
    std::string m_sAutoSavePath;
    std::string m_sAutoSaveSuffix = "_AutoSave";
    float m_fAutoSaveTimer = 0.0f;
    std::unique_ptr<FileDialog> m_pFileDialog;
    // Cleared by the first auto-save of each edit world.
    bool m_bFirstAutoSave = true;
    // The current world path names this world's own file: it was opened from it or saved to it through
    // the dialog. A new world's path may name another world's file, which "Save World" never overwrites.
    bool m_bWorldFileOwned = false;
};
