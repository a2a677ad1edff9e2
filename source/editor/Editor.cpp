/*
 * Sets up the editor, tears it down and keeps its selection, clipboard and world subscriptions
 * consistent. Initialize subscribes to the world manager, so each world added is watched for
 * removed entities and a destroyed entity cannot stay selected. Selection changes move the
 * highlight and raise events that listeners follow. Copy writes the selected entity into a JSON
 * document, and paste pushes a command that reaches that document through the command host.
 * Initialize has to run before the other actions, since they go through the application pointer it
 * stores.
 */
#include "editor/Editor.h"

#include <imgui.h>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/platform/input/InputContextNew.h"
#include "editor/EditorWorld.h"
#include "editor/undoredo/CommandHistory.h"
#include "editor/undoredo/EditorEntityCommand.h"
#include "editor/undoredo/HistoryActions.h"
#include "resources/TextureReference.h"
#include "standins/filedialog/ZenityFileDialog.h"
#include "standins/profiler/Profiler.h"

namespace
{
// Shortcuts must not fire while an ImGui item (a text field, a slider) is being used.
bool IsImGuiItemActive() { return ImGui::GetCurrentContext() && ImGui::IsAnyItemActive(); }

// Entities without a VoxRenderer can be selected too; they just get no highlight.
void SetHighlight(Entity* pEntity, uint32_t uiHighlight)
{
    if (auto* pRenderer = pEntity->GetComponent<VoxRenderer>())
        pRenderer->SetHighlight(uiHighlight);
}
} // namespace

// A default rapidjson document is null, so it is made an empty object here.
Editor::Editor() : m_pFileDialog(std::make_unique<ZenityFileDialog>()) { m_ClipboardDocument.SetObject(); }

void Editor::Initialize(Application* pApplication)
{
    m_WorldCreateConfig.SetWorldChunkSize(1);
    m_pApplication = pApplication;
    m_ReferenceManager.SetLogger(&m_pApplication->GetLogger());
    m_ReferenceManager.RegisterResourceTypes(m_pApplication->GetResourceManager());
    m_pRenderContext = m_pApplication->GetRenderContext();
    m_mSprites["main_menu_bar_bg"] =
        m_pApplication->GetResourceManager().GetTexture("Engine/Assets/Sprites/Editor/main_menu_bar_bg.png");

    m_vTranslateSnaps = {glm::vec3(1.0f), glm::vec3(5.0f), glm::vec3(10.0f)};
    m_fRotateSnaps = {1.0f, 45.0f, 90.0f};
    m_fScaleSnaps = {1.0f, 2.0f, 3.0f};

    WorldManager& worldManager = m_pApplication->GetWorldManager();
    // The subscriptions come before NewWorld below, so that the first world is also passed to
    // OnWorldPushed. Passing this as the owner is what lets a subscription be removed by owner
    // later.
    worldManager.OnWorldAdded.Subscribe(Delegate<World*>([this](World* pWorld) { OnWorldPushed(pWorld); }, this));
    worldManager.OnWorldRemoved.Subscribe(Delegate<World*>([this](World* pWorld) { OnWorldPopped(pWorld); }, this));

    m_ProjectSettings.Init(&m_pApplication->GetJsonSerializer(), "ProjectSettings.kmps");
    RefreshContentFolder();
    m_UserSettings.Init(&m_pApplication->GetJsonSerializer(), "UserSettings.kmuser");
    NewWorld(true, 1, 1);
}

void Editor::Shutdown()
{
    m_ProjectSettings.Save();
    m_ReferenceManager.ReleaseReferences();
    // The loops take the map values by reference, so the entries themselves become null and a
    // second call finds nothing left to release.
    for (auto& [sName, pButton] : m_mImageButtons)
    {
        if (!pButton)
            continue;
        pButton->ReleaseTextures();
        delete pButton;
        pButton = nullptr;
    }
    for (auto& [sName, pTexture] : m_mSprites)
    {
        if (pTexture)
            pTexture->Release();
        pTexture = nullptr;
    }
}

void Editor::Render(float) { KM_PROFILE_EVENT("Editor render"); }

void Editor::SelectEntity(Entity* pEntity)
{
    // Selecting the same entity again raises no events.
    if (pEntity == m_pSelectedEntity)
        return;
    if (Entity* pPrevious = m_pSelectedEntity)
    {
        SetHighlight(pPrevious, 0);
        // Listeners run while GetSelectedEntity still returns the previous entity; the new one is
        // stored only afterwards.
        m_OnEntityDeselected.Invoke(pPrevious);
    }
    m_pSelectedEntity = pEntity;
    if (pEntity)
        SetHighlight(pEntity, 2);
    // This is also raised with null when the selection is emptied through this method, whereas
    // ClearSelection raises only the deselected event. Listeners have to accept a null entity.
    m_OnEntitySelected.Invoke(pEntity);
}

void Editor::ClearSelection()
{
    Entity* pPrevious = m_pSelectedEntity;
    if (!pPrevious)
        return;
    SetHighlight(pPrevious, 0);
    m_OnEntityDeselected.Invoke(pPrevious);
    m_pSelectedEntity = nullptr;
}

void Editor::OnEntityDestroyed(Entity* pEntity)
{
    // The pointer is dropped while the entity can still be reached for its highlight; kept any
    // longer, it would dangle.
    if (pEntity && pEntity == m_pSelectedEntity)
        ClearSelection();
}

void Editor::OnWorldPushed(World* pWorld)
{
    pWorld->OnEntityRemoved.Subscribe(Delegate<Entity*>([this](Entity* pEntity) { OnEntityDestroyed(pEntity); }, this));
}

void Editor::OnWorldPopped(World* pWorld)
{
    // Unsubscribed first: the world's unloading destroys its entities right after this notice.
    pWorld->OnEntityAdded.Unsubscribe(this);
    pWorld->OnEntityRemoved.Unsubscribe(this);
    // With the removal notice gone, nothing else would clear a selection in this world. The
    // selection is dropped whichever world it belongs to.
    ClearSelection();
}

void Editor::OnCopyAction()
{
    if (!m_pSelectedEntity || IsImGuiItemActive())
        return;
    rapidjson::Document fresh;
    fresh.SetObject();
    // Swapping also exchanges the allocators, so the old clipboard's memory is freed when the
    // local document goes out of scope. Clearing the values alone would let the pool grow with
    // each copy.
    m_ClipboardDocument.Swap(fresh);
    m_pApplication->GetJsonSerializer().WriteEntity(m_pSelectedEntity, m_ClipboardDocument,
                                                    m_ClipboardDocument.GetAllocator());
    m_bClipboardValid = true;
}

void Editor::OnPasteAction()
{
    if (!m_bClipboardValid || IsImGuiItemActive() || !m_pSelectedEntity)
        return;
    auto* pWorld = dynamic_cast<EditorWorld*>(m_pApplication->GetWorldManager().GetCurrentWorld());
    // The selection must live in the current world, because the command is recorded in that
    // world's history.
    if (!pWorld || m_pSelectedEntity->GetWorld() != pWorld)
        return;
    // The command selects what it creates.
    pWorld->GetHistory().Push(EditorEntityCommand::CreatePaste(&m_CommandHost, m_pSelectedEntity));
}

void Editor::OnUndoAction()
{
    // Without an edit world a null history is passed on, and the ImGui state goes along as an
    // argument instead of being tested here.
    UndoEditCommand(m_pEditWorld ? &m_pEditWorld->GetHistory() : nullptr, IsImGuiItemActive());
}

void Editor::OnRedoAction()
{
    RedoEditCommand(m_pEditWorld ? &m_pEditWorld->GetHistory() : nullptr, IsImGuiItemActive());
}

bool Editor::IsCameraInputBlocked() const
{
    const bool bGameViewUsable = m_bGameWindowFocused && m_bGameWindowHovered && m_bShowEditorWindows &&
                                 !m_bOpenAbout && !m_bOpenCreateWorld;
    // Game focus alone unblocks the camera, whatever the windows show. Without it, a focused and
    // hovered view with m_bOpenAbout set is not usable, so the result is true.
    return !(m_bGameHasFocus || bGameViewUsable);
}

// The caller may store a button through the reference. Shutdown deletes what is stored, so the map
// owns it and it must come from new.
EditorImageButton*& Editor::GetButton(const std::string& sName) { return m_mImageButtons[sName]; }

EditorImageButton* Editor::FindButton(const std::string& sName) const
{
    const auto found = m_mImageButtons.find(sName);
    // Null means either an unknown name or an entry whose button has not been set.
    return found == m_mImageButtons.end() ? nullptr : found->second;
}

void Editor::SetPlayersInputMap(const std::string& sMap)
{
    // Without an input context the request is dropped.
    if (InputContextNew* pInput = m_pApplication->GetInputContext())
        pInput->SetActiveMap(sMap);
}

void Editor::LogEditor(LogLevel level, const std::string& sMessage) const
{
    m_pApplication->GetLogger().Log(level, "Editor", sMessage);
}
