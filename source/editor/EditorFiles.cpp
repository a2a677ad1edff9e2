/*
 * Reads and writes the editor's worlds, prefabs and vox files, from the dialog actions down to the
 * calls that do the work. A new or opened world replaces the current one and sets the world path,
 * the auto-save path and two flags: whether that path is really this world's file, and whether its
 * first auto-save is still to come. Manual and automatic saves both end in SaveTopWorld, which
 * swaps a game camera in for the write. Imports must lie in the content folder, while exports may
 * go elsewhere.
 */
#include <string>
#include <vector>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/serialization/DocumentFile.h"
#include "editor/ContentFolder.h"
#include "editor/Editor.h"
#include "editor/EditorWorld.h"
#include "resources/VoxBlockWriter.h"

namespace
{
// The path with the text inserted before its last ".wld"; empty without one.
std::string InsertBeforeWorldExtension(const std::string& sPath, const std::string& sText)
{
    // With "Maps/Town.wld" and "_Previous" the extension is found at 9, which gives
    // "Maps/Town_Previous.wld".
    const size_t uiExtension = FindWorldExtension(sPath);
    if (uiExtension == std::string::npos)
        return {};
    return sPath.substr(0, uiExtension) + sText + sPath.substr(uiExtension);
}
} // namespace

// Derives both stored paths from one input, so the auto-save path follows the world path.
// "Maps/Town" first becomes "Maps/Town.wld"; without that extension the auto-save path would come
// out empty.
void Editor::SetWorldPath(const std::string& sPath)
{
    std::string sWorldPath = sPath;
    if (FindWorldExtension(sWorldPath) == std::string::npos)
        sWorldPath += ".wld";
    std::string sRelative;
    MakeContentRelativePath(sWorldPath, sRelative, m_ProjectSettings.GetContentFolderPath());
    m_sCurrentWorldPath = sRelative;
    m_sAutoSavePath = InsertBeforeWorldExtension(m_sCurrentWorldPath, m_sAutoSaveSuffix);
}

void Editor::NewWorld(bool bLoadDefaultMap, uint32_t uiChunksX, uint32_t uiChunksZ)
{
    SetWorldPath(m_ProjectSettings.GetContentFolderPath() + "/" + "NewWorld.wld");
    // The name is only a placeholder. With this false, SaveWorld asks for a file even if a
    // NewWorld.wld already exists, rather than overwriting it.
    m_bWorldFileOwned = false;
    auto* pWorld = new EditorWorld(m_pApplication, this, uiChunksX, uiChunksZ);
    const std::string& sDefaultMap = m_ProjectSettings.GetDefaultMap();
    // A default map that fails to load is only logged: the world object is still used, unlike in
    // OpenWorldFile.
    if (bLoadDefaultMap && !sDefaultMap.empty() && !pWorld->PreLoad(sDefaultMap))
        LogEditor(kLogError, "Can't load world file since its version is not supported, file path: " + sDefaultMap);
    m_pApplication->GetWorldManager().ReplaceWorld(pWorld);
    if (m_pRenderContext)
        m_pRenderContext->SetFade(1.0f);
    m_eState = EPS_EDITING;
    m_pEditWorld = pWorld;
    // An auto-save from an earlier session may lie at the new path, so the next one must set it
    // aside first.
    m_bFirstAutoSave = true;
}

bool Editor::ToContentPath(const std::string& sChosenPath, std::string& sOutRelative) const
{
    if (MakeContentRelativePath(sChosenPath, sOutRelative, m_ProjectSettings.GetContentFolderPath()))
        return true;
    LogEditor(kLogWarning, "Can't load file because it's not located in the Content folder");
    return false;
}

// The new world is loaded before anything is replaced, so a wrong path or a failed load leaves the
// current world, its path and its flags as they were.
bool Editor::OpenWorldFile(const std::string& sChosenPath)
{
    std::string sChosen = sChosenPath;
    EnsureExtension(sChosen, m_pApplication->GetSettings().m_sWorldFileExtension);
    std::string sRelative;
    if (!ToContentPath(sChosen, sRelative))
        return false;
    auto* pWorld = new EditorWorld(m_pApplication, this, 1, 1);
    if (!pWorld->PreLoad(sRelative))
    {
        LogEditor(kLogError, "Can't load world file since its version is not supported, file path: " + sChosen);
        // Not yet handed to the world manager, so it is still ours to delete.
        delete pWorld;
        return false;
    }
    m_pApplication->GetWorldManager().ReplaceWorld(pWorld);
    m_pEditWorld = pWorld;
    SetWorldPath(sRelative);
    m_bWorldFileOwned = true;
    m_bFirstAutoSave = true;
    if (m_pRenderContext)
        m_pRenderContext->SetFade(1.0f);
    return true;
}

void Editor::SaveWorld(const std::string& sPath)
{
    if (m_eState != EPS_EDITING)
        return;
    FileSystem* pFileSystem = m_pApplication->GetFileSystem();
    const bool bFileExists =
        !sPath.empty() && pFileSystem && pFileSystem->GetEntryKind(sPath.c_str()) == FSEntryKind::File;
    std::string sTarget = sPath;
    // Asks for a file when the path is empty, names no existing file, or is the current one
    // without having been chosen or opened for this world.
    if (!bFileExists || (sPath == m_sCurrentWorldPath && !m_bWorldFileOwned))
    {
        if (!ChooseWorldFile())
            return;
        sTarget = m_sCurrentWorldPath;
    }
    SaveTopWorld(sTarget, &Editor::OnWorldSaved);
}

// On a cancelled dialog or a path outside the content folder it returns false before SetWorldPath,
// so the old path and ownership stay.
bool Editor::ChooseWorldFile()
{
    const std::string& sExtension = m_pApplication->GetSettings().m_sWorldFileExtension;
    std::string sChosen;
    if (!m_pFileDialog->Save(sExtension, sChosen))
        return false;
    EnsureExtension(sChosen, sExtension);
    // Outside the content folder no path would be kept for the world nor its auto-save.
    std::string sRelative;
    if (!ToContentPath(sChosen, sRelative))
        return false;
    SetWorldPath(sRelative);
    m_bWorldFileOwned = true;
    return true;
}

void Editor::OnLoadWorldAction()
{
    if (m_eState != EPS_EDITING)
        return;
    std::string sChosen;
    if (m_pFileDialog->Open(m_pApplication->GetSettings().m_sWorldFileExtension, sChosen))
        OpenWorldFile(sChosen);
}

void Editor::OnExportWorldAsVoxAction()
{
    std::string sChosen;
    if (m_pFileDialog->Save("vox", sChosen))
        ExportWorldAsVox(sChosen);
}

void Editor::OnImportVoxModelAction()
{
    std::string sChosen;
    if (m_pFileDialog->Open("vox", sChosen))
        ImportVoxModel(sChosen);
}

void Editor::OnImportPrefabAction()
{
    std::string sChosen;
    if (m_pFileDialog->Open(m_pApplication->GetSettings().m_sPrefabFileExtension, sChosen))
        ImportPrefab(sChosen);
}

void Editor::OnExportPrefabAction()
{
    std::string sChosen;
    if (m_pSelectedEntity && m_pFileDialog->Save("." + m_pApplication->GetSettings().m_sPrefabFileExtension, sChosen))
        ExportPrefab(sChosen);
}

// The editor camera lives outside the entity lists, so the file needs a game camera as its main
// one. UseGameCamera makes one if the world has none, and UseEditorCamera removes it again after
// the save call. A world that isn't an EditorWorld is saved as it is.
void Editor::SaveTopWorld(const std::string& sPath, void (Editor::*onSaved)(bool))
{
    World* pWorld = m_pApplication->GetWorldManager().GetCurrentWorld();
    if (!pWorld)
        return;
    auto* pEditorWorld = dynamic_cast<EditorWorld*>(pWorld);
    if (pEditorWorld)
    {
        pEditorWorld->UseGameCamera();
        // A camera made for the save is pending until a pre-tick, and the writer stores active
        // entities only.
        pEditorWorld->PreTick();
    }
    m_pApplication->GetJsonSerializer().SaveWorld(sPath, pWorld, [this, onSaved](bool bSaved) { (this->*onSaved)(bSaved); });
    if (pEditorWorld)
        pEditorWorld->UseEditorCamera();
}

void Editor::OnWorldSaved(bool bSaved)
{
    if (bSaved)
        LogEditor(kLogMessage, "Successfully saved the world!");
    else
        LogEditor(kLogError, "Failed to save the world!");
}

void Editor::AutoSaveWorld()
{
    if (m_eState != EPS_EDITING || !m_pApplication->GetWorldManager().GetCurrentWorld())
        return;
    // If the earlier file can't be kept, the save is reported as failed and nothing is
    // overwritten.
    if (!KeepPreviousAutoSave())
    {
        OnWorldAutoSaved(false);
        return;
    }
    SaveTopWorld(m_sAutoSavePath, &Editor::OnWorldAutoSaved);
}

// Returns whether the auto-save path may be written. The flag drops only once there is nothing to
// keep or the copy is written, so a failure is tried again at the next auto-save; later saves then
// overwrite this session's own file.
bool Editor::KeepPreviousAutoSave()
{
    FileSystem* pFileSystem = m_pApplication->GetFileSystem();
    if (!m_bFirstAutoSave || !pFileSystem)
        return true;
    std::string sText;
    const DocumentReadResult result = DocumentFile::Read(*pFileSystem, m_sAutoSavePath, sText);
    if (result == DocumentReadResult::Unopened)
    {
        m_bFirstAutoSave = false;
        return true;
    }
    const std::string sAside = InsertBeforeWorldExtension(m_sAutoSavePath, "_Previous");
    if (result != DocumentReadResult::Read || !DocumentFile::WriteSafely(*pFileSystem, sAside, sText))
    {
        LogEditor(kLogError, "Can't keep the previous auto-save " + m_sAutoSavePath + " as " + sAside +
                                 ", so it is not overwritten");
        return false;
    }
    LogEditor(kLogMessage, "Kept the previous auto-save as " + sAside);
    m_bFirstAutoSave = false;
    return true;
}

void Editor::OnWorldAutoSaved(bool bSaved)
{
    if (bSaved)
        LogEditor(kLogMessage, "Auto-Save world successfully!");
    else
        LogEditor(kLogError, "Auto-Save world failed!");
}

void Editor::TickAutoSave(float deltaSeconds)
{
    // These cases return before the subtraction, so the countdown halts and later goes on from
    // where it stood.
    if (m_bShowProjectSettings || m_bShowEditorSettings || m_bOpenAbout || m_bOpenCreateWorld ||
        m_eState != EPS_EDITING || !m_UserSettings.IsAutoSaveEnabled())
        return;
    // With 0.01 s left, a frame of 0.016 s gives -0.006 and saves. The timer then restarts from
    // the full interval, whether or not the save worked, and the overshoot is dropped.
    m_fAutoSaveTimer -= deltaSeconds;
    if (m_fAutoSaveTimer > 0.0f)
        return;
    AutoSaveWorld();
    m_fAutoSaveTimer = static_cast<float>(m_UserSettings.GetAutoSaveTime());
}

void Editor::RefreshContentFolder()
{
    FileTreeNode root;
    ScanDirectoryTree(m_ProjectSettings.GetContentFolderPath(), root, {});
    // RegisterFiles works out the type from each path and skips listed ones, so repeated
    // refreshes, or a file in two of these results, list nothing twice.
    for (const char* pExtension : {".vox", ".anim.vox", ".ogg", ".png"})
    {
        std::vector<std::string> vFiles;
        FilterFileTree(root, vFiles, pExtension);
        m_ReferenceManager.RegisterFiles(vFiles);
    }
    std::vector<std::string> vWorlds;
    FilterFileTree(root, vWorlds, ".wld");
    m_pApplication->GetResourceManager().SetWorldFilePaths(std::move(vWorlds));
}

// Copies nothing: the model must already lie in the content folder, and is only loaded and listed.
void Editor::ImportVoxModel(const std::string& sChosenPath)
{
    std::string sRelative;
    if (ToContentPath(sChosenPath, sRelative))
        m_ReferenceManager.RegisterFiles({sRelative});
}

void Editor::ExportWorldAsVox(std::string sPath)
{
    EnsureExtension(sPath, "vox");
    World* pWorld = m_pApplication->GetWorldManager().GetCurrentWorld();
    const PhysicsSystem* pPhysics = pWorld ? pWorld->GetPhysicsSystem() : nullptr;
    if (!pPhysics || !WriteVoxBlockFile(m_pApplication->GetFileSystem(), sPath, glm::uvec3(pPhysics->GetGridSize())))
        LogEditor(kLogError, "Can't export the world as .vox file, file path: " + sPath);
}

void Editor::ImportPrefab(std::string sChosenPath)
{
    const std::string& sExtension = m_pApplication->GetSettings().m_sPrefabFileExtension;
    EnsureExtension(sChosenPath, sExtension);
    std::string sRelative;
    if (!MakeContentRelativePath(sChosenPath, sRelative, m_ProjectSettings.GetContentFolderPath()))
        return;
    auto* pWorld = dynamic_cast<EditorWorld*>(m_pApplication->GetWorldManager().GetCurrentWorld());
    if (!pWorld)
    {
        LogEditor(kLogWarning, "Can't import prefab due to not being a EditorWorld!");
        return;
    }
    Entity* pEntity = m_pApplication->GetJsonSerializer().LoadPrefab(sRelative, pWorld);
    if (!pEntity)
        return;
    // The prefab is moved to the origin, whatever position it was saved with, and then selected.
    pEntity->GetTransform()->SetPosition(glm::vec3(0.0f), false);
    SelectEntity(pEntity);
}

void Editor::ExportPrefab(std::string sPath)
{
    if (!m_pSelectedEntity)
        return;
    EnsureExtension(sPath, m_pApplication->GetSettings().m_sPrefabFileExtension);
    if (!m_pApplication->GetJsonSerializer().SavePrefab(sPath, m_pSelectedEntity))
        LogEditor(kLogError, "Can't export the entity as prefab, file path: " + sPath);
}
