/*
 * Runs the game from the editor on a copy of the edited world. Play writes the edit world to text,
 * loads that into a second EditorWorld and pushes it on the world stack; Stop pops back down to
 * the original. The play state decides which buttons act, and the input map, window visibility and
 * focus flag change along with it. Possession is separate: it switches between the game's camera
 * and the editor's while the game goes on.
 */
#include <algorithm>

#include <rapidjson/document.h>

#include "core/application/Application.h"
#include "core/ecs/Transform.h"
#include "core/platform/audio/AudioContext.h"
#include "core/platform/rendering/RenderContext.h"
#include "editor/Editor.h"
#include "editor/EditorCamera.h"
#include "editor/EditorWorld.h"

namespace
{
void WaitForGPU(RenderContext* pRenderContext)
{
    if (pRenderContext)
        pRenderContext->WaitForGPU();
}
} // namespace

void Editor::Play(bool bAutoSaveFirst)
{
    WaitForGPU(m_pRenderContext);
    AudioContext* pAudio = m_pApplication->GetAudioContext();
    // Already playing or paused: no second copy is made, only the music goes on.
    if (m_eState != EPS_EDITING)
    {
        if (pAudio)
            pAudio->ResumeBGM();
        return;
    }
    // An edit world still queued has no systems and no camera to take the snapshot with.
    WorldManager& worldManager = m_pApplication->GetWorldManager();
    const std::vector<World*>& vWorlds = worldManager.GetWorlds();
    if (!m_pEditWorld || std::find(vWorlds.begin(), vWorlds.end(), m_pEditWorld) == vWorlds.end())
        return;

    if (bAutoSaveFirst)
    {
        // Restarted so that the timed auto-save doesn't follow right after this one.
        m_fAutoSaveTimer = static_cast<float>(m_UserSettings.GetAutoSaveTime());
        AutoSaveWorld();
    }
    // Set after AutoSaveWorld, which does nothing outside editing, and before the copy is pushed,
    // whose Initialize reads this state to choose the game camera.
    m_eState = EPS_PLAYING;
    m_bShowEditorWindows = false;

    // Pending entities enter the lists before the snapshot, and the snapshot's main camera is the game's.
    m_pEditWorld->UseGameCamera();
    m_pEditWorld->PreTick();
    JsonSerializer& serializer = m_pApplication->GetJsonSerializer();
    rapidjson::Document snapshot;
    serializer.ParseDocument(serializer.WriteWorldText(m_pEditWorld), "play snapshot", snapshot);
    m_pEditWorld->UseEditorCamera();
    m_pEditWorld->PreTick();
    // Off for the length of play; Stop enables it again.
    if (EditorCamera* pCamera = m_pEditWorld->GetEditorCamera(); pCamera && pCamera->IsEnabled())
        pCamera->SetEnabled(false);

    // A snapshot that cannot be read gives an empty copy: it then builds its own systems.
    auto* pCopy = new EditorWorld(m_pApplication, this, 1, 1);
    pCopy->PreLoad(m_pEditWorld->GetPath(), snapshot);
    worldManager.PushWorld(pCopy);

    ClearSelection();
    SetPlayersInputMap("Default");
    m_bGameHasFocus = true;
    m_bPlayerPossessed = true;
}

void Editor::Stop()
{
    WaitForGPU(m_pRenderContext);
    if (AudioContext* pAudio = m_pApplication->GetAudioContext())
        pAudio->StopBGM();
    if (m_pRenderContext)
        m_pRenderContext->SetFade(1.0f);
    m_bShowEditorWindows = true;
    m_eState = EPS_EDITING;
    ClearSelection();

    // Requests the game queued while playing are for worlds above the edit world: they are dropped
    // unrun, so that the pops below leave exactly the edit world on top.
    WorldManager& worldManager = m_pApplication->GetWorldManager();
    worldManager.DiscardRequests();
    const std::vector<World*>& vWorlds = worldManager.GetWorlds();
    // One pop for each world above the edit world: with edit, copy and a further level stacked,
    // two. The loop walks the live list, so it relies on PopWorld not changing it at once.
    for (auto world = vWorlds.rbegin(); world != vWorlds.rend() && *world != m_pEditWorld; ++world)
        worldManager.PopWorld();

    if (m_pEditWorld)
    {
        if (EditorCamera* pCamera = m_pEditWorld->GetEditorCamera(); pCamera && !pCamera->IsEnabled())
            pCamera->SetEnabled(true);
    }
    SetPlayersInputMap("Editor");
    m_bGameHasFocus = false;
}

void Editor::OnPauseButton()
{
    if (m_eState != EPS_PLAYING)
        return;
    WaitForGPU(m_pRenderContext);
    if (AudioContext* pAudio = m_pApplication->GetAudioContext())
        pAudio->PauseBGM();
    m_bShowEditorWindows = true;
    m_eState = EPS_PAUSED;
    SetPlayersInputMap("Editor");
    m_bGameHasFocus = false;
}

// Pause took input and focus from the game, and this doesn't give them back; ToggleGameFocus does.
void Editor::OnResumeButton()
{
    if (m_eState != EPS_PAUSED)
        return;
    m_eState = EPS_PLAYING;
    WaitForGPU(m_pRenderContext);
    if (AudioContext* pAudio = m_pApplication->GetAudioContext())
        pAudio->ResumeBGM();
}

void Editor::OnRestartButton()
{
    if (m_eState == EPS_EDITING)
        return;
    // Stop has to come first: Play makes a copy only in the editing state. The edit world stays on
    // the stack, so it is copied afresh, this time without an auto-save.
    Stop();
    Play(false);
}

void Editor::ToggleGameFocus()
{
    if (m_eState == EPS_EDITING)
        return;
    // Both lines read the old flag, so it flips last: with focus in the game, windows show, the
    // "Editor" map is set and the flag becomes false.
    m_bShowEditorWindows = m_bGameHasFocus;
    SetPlayersInputMap(m_bGameHasFocus ? "Editor" : "Default");
    m_bGameHasFocus = !m_bGameHasFocus;
}

void Editor::TogglePossession()
{
    if (m_eState == EPS_EDITING)
        return;
    auto* pWorld = dynamic_cast<EditorWorld*>(m_pApplication->GetWorldManager().GetCurrentWorld());
    if (!pWorld)
    {
        LogEditor(kLogWarning, "Possess or UnPossess player due to not a valid EditorWorld on stack!");
        return;
    }
    EditorCamera* pEditorCamera = pWorld->GetEditorCamera();
    if (m_bPlayerPossessed)
    {
        SetPlayersInputMap("Editor");
        if (pEditorCamera)
        {
            // Read before the main camera changes, so the editor camera starts with the view the
            // player had.
            if (const Camera* pMain = pWorld->GetMainCamera())
                pEditorCamera->GetTransform()->SetMatrix(pMain->GetTransform()->GetWorldMatrix(), false);
            pEditorCamera->SetEnabled(true);
            pWorld->SetMainCamera(pEditorCamera);
        }
        m_bPlayerPossessed = false;
        return;
    }
    SetPlayersInputMap("Default");
    if (pEditorCamera)
        pEditorCamera->SetEnabled(false);
    // A game that removed its camera while ejected gets the stand-in camera rather than none.
    Camera* pGameCamera = pWorld->CreatePlayerCamera();
    pWorld->SetMainCamera(pGameCamera);
    pGameCamera->SetChanged(true);
    m_bPlayerPossessed = true;
}
