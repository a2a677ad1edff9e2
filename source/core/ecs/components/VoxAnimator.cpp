/*
 * Steps through the frames of one chosen model and hands each frame to the entity's VoxRenderer.
 * Paths and models sit in two parallel vectors, and the current index picks the slot that both the
 * clock and the display calls read. Changing the list or the index goes through
 * ShowCurrentAnimation, which restarts at frame 0 or empties the renderer. Each loaded model, in a
 * slot or from the file property, holds a reference that is released when it is replaced, removed
 * or destroyed. Sounds follow the frame number through a playlist that is looked up or added on
 * first use.
 */
#include "core/ecs/components/VoxAnimator.h"

#include <cmath>

#include <rttr/registration>

#include "core/ecs/ComponentActivity.h"
#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/RttrPropertyType.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/components/AudioPlaylist.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/serialization/TypedAccess.h"
#include "resources/ResourceManager.h"
#include "resources/VoxModel.h"

namespace
{
VoxModel* LoadModel(const Entity* pEntity, const std::string& sPath)
{
    // An entity without a world, or a world without services, gives null, and the callers store
    // that null as an empty model.
    World* pWorld = pEntity ? pEntity->GetWorld() : nullptr;
    WorldServices* pServices = pWorld ? pWorld->GetServices() : nullptr;
    return pServices ? pServices->GetResourceManager().GetVoxModel(sPath) : nullptr;
}
} // namespace

VoxAnimator::VoxAnimator(Entity* pOwner) : Component(pOwner)
{
    m_vRequiredTypes.push_back(rttr::type::get<VoxRenderer>());
}

VoxAnimator::~VoxAnimator()
{
    // A slot with an empty path holds null, hence the check.
    for (VoxModel* pModel : m_vAnimationModels)
        if (pModel)
            pModel->Release();
    if (m_pFileModel)
        m_pFileModel->Release();
}

void VoxAnimator::FindRenderer()
{
    VoxRenderer* pRenderer = m_pOwner->GetComponent<VoxRenderer>();
    // An inactive renderer counts as none; SetFrame then does nothing.
    m_pRenderer = pRenderer && IsComponentActive(pRenderer) ? pRenderer : nullptr;
}

void VoxAnimator::Awake()
{
    FindRenderer();
}

void VoxAnimator::OnEnabled()
{
    FindRenderer();
}

void VoxAnimator::OnDisabled()
{
    m_pRenderer = nullptr;
}

void VoxAnimator::Start()
{
    const std::string sPath = GetFile();
    if (sPath.empty())
        return;
    // Loaded afresh: the model may have changed on disk since the world was read.
    SetFile("");
    // The empty path in between is needed because SetFile ignores a path equal to the current one.
    SetFile(sPath);
    SetFrame(0);
}

std::string VoxAnimator::GetFile() const
{
    // The path is kept only in the model, so when no model could be fetched the file reads back as
    // empty.
    return m_pFileModel ? m_pFileModel->GetPath() : std::string();
}

void VoxAnimator::SetFile(std::string sPath)
{
    if (sPath == GetFile())
        return;
    if (m_pFileModel)
        m_pFileModel->Release();
    m_pFileModel = nullptr;
    if (!sPath.empty())
        m_pFileModel = LoadModel(m_pOwner, sPath);
    else if (m_pRenderer)
        m_pRenderer->SetModelFrame(nullptr, true);
}

VoxModel* VoxAnimator::GetCurrentModel() const
{
    // An index of kNoAnimation is past the end of any real list and so gives null.
    return m_uiCurrentAnimation < m_vAnimationModels.size() ? m_vAnimationModels[m_uiCurrentAnimation] : nullptr;
}

uint32_t VoxAnimator::FindAnimation(const std::string& sPath) const
{
    // The first match wins, so of two slots with the same path the later one is not found by name.
    for (uint32_t slot = 0; slot < m_vAnimationPaths.size(); ++slot)
        if (m_vAnimationPaths[slot] == sPath)
            return slot;
    return kNoAnimation;
}

void VoxAnimator::ShowCurrentAnimation()
{
    // Only the frame number restarts; the frame timer keeps its fraction of a step.
    m_uiCurrentFrame = 0;
    const VoxModel* pModel = GetCurrentModel();
    if (pModel && pModel->IsLoaded())
        ApplyAnimation(0);
    else if (m_pRenderer)
        m_pRenderer->SetModelFrame(nullptr, true);
}

void VoxAnimator::PlayAnimation(const std::string& sPath)
{
    // An unknown path selects kNoAnimation, which empties the renderer instead of letting the
    // previous animation go on.
    SetAnimationIndex(FindAnimation(sPath));
}

void VoxAnimator::SetAnimationIndex(uint32_t uiIndex)
{
    m_uiCurrentAnimation = uiIndex;
    ShowCurrentAnimation();
}

void VoxAnimator::SetAnimations(const std::vector<std::string>& vPaths)
{
    // The renderer took its own reference to the model it shows, so releasing the list's
    // references does not take the visible frame away.
    for (VoxModel* pModel : m_vAnimationModels)
        if (pModel)
            pModel->Release();
    m_vAnimationModels.clear();
    m_vAnimationPaths.clear();
    // SetAnimationPath only ever turns this flag on, so it has to be reset here before the new
    // list is read.
    m_bHasFrameSounds = false;
    for (uint32_t slot = 0; slot < vPaths.size(); ++slot)
        SetAnimationPath(vPaths[slot], slot);
    // With an empty list the loop never runs, and this call is what empties the renderer.
    ShowCurrentAnimation();
}

void VoxAnimator::SetAnimationPath(const std::string& sPath, uint32_t uiSlot)
{
    if (uiSlot > m_vAnimationPaths.size())
        return;
    if (uiSlot == m_vAnimationPaths.size())
    {
        // Both vectors grow together, because a slot number must be valid in both.
        m_vAnimationPaths.emplace_back();
        m_vAnimationModels.push_back(nullptr);
    }
    else if (m_vAnimationModels[uiSlot] || !m_vAnimationPaths[uiSlot].empty())
    {
        // Of three slots, replacing slot 2 shrinks the list to two and the next check restores it;
        // replacing slot 0 only blanks it.
        RemoveAnimation(uiSlot);
        // Removing the last slot drops it: put it back for the new path.
        if (uiSlot == m_vAnimationPaths.size())
        {
            m_vAnimationPaths.emplace_back();
            m_vAnimationModels.push_back(nullptr);
        }
    }
    if (!sPath.empty())
    {
        VoxModel* pModel = LoadModel(m_pOwner, sPath);
        m_vAnimationModels[uiSlot] = pModel;
        m_bHasFrameSounds = m_bHasFrameSounds || (pModel && pModel->HasSideFile());
    }
    m_vAnimationPaths[uiSlot] = sPath;
    // This runs whichever slot changed, so setting another slot also restarts the current
    // animation.
    ShowCurrentAnimation();
}

void VoxAnimator::RemoveAnimation(uint32_t uiSlot)
{
    if (uiSlot >= m_vAnimationPaths.size())
        return;
    if (m_vAnimationModels[uiSlot])
        m_vAnimationModels[uiSlot]->Release();
    // Only the last slot is really dropped. Earlier ones are blanked, so later slots keep their
    // numbers: removing 1 of 0, 1, 2 leaves 2 where it was.
    if (uiSlot + 1 == m_vAnimationPaths.size())
    {
        m_vAnimationPaths.pop_back();
        m_vAnimationModels.pop_back();
        return;
    }
    m_vAnimationPaths[uiSlot].clear();
    m_vAnimationModels[uiSlot] = nullptr;
}

void VoxAnimator::AdvanceClock(float dt)
{
    const VoxModel* pModel = GetCurrentModel();
    if (!pModel)
        return;
    // At 10 frames per second, normal speed and dt 0.25 an empty timer reaches 2.5: two frames are
    // stepped and 0.5 is kept. From frame 3 of 4 that leads to (2 + 3) % 4 = 1.
    m_fFrameTimer = static_cast<float>(m_uiFramesPerSecond) * dt * m_fPlaybackSpeed + m_fFrameTimer;
    const auto frameCount = static_cast<uint32_t>(pModel->GetFrames().size());
    // The count check also keeps the modulo below from dividing by zero.
    if (m_fFrameTimer < 1.0f || frameCount == 0)
        return;
    m_uiCurrentFrame = (static_cast<uint32_t>(m_fFrameTimer) + m_uiCurrentFrame) % frameCount;
    m_fFrameTimer = std::fmod(m_fFrameTimer, 1.0f);
    SetFrame(m_uiCurrentFrame);
}

void VoxAnimator::SetFrame(uint32_t uiFrame)
{
    const VoxModel* pModel = GetCurrentModel();
    // A frame past the end is ignored, not wrapped. The current frame number is not changed here
    // either; AdvanceClock stores it before calling.
    if (!pModel || uiFrame >= pModel->GetFrames().size() || !m_pRenderer)
        return;
    m_pRenderer->SetModelFrame(&pModel->GetFrames()[uiFrame], true);
    if (m_pPlaylist)
        m_pPlaylist->SetCurrentAudio(uiFrame);
}

void VoxAnimator::ApplyAnimation(uint32_t uiFrame)
{
    const VoxModel* pModel = GetCurrentModel();
    if (!pModel)
        return;
    SetFrame(uiFrame);
    if (!m_pAudioSource)
    {
        // An existing component is looked for first, so one is added only when none is found.
        m_pAudioSource = m_pOwner->FindComponent<AudioSource>();
        if (!m_pAudioSource)
            m_pAudioSource = m_pOwner->AddComponent<AudioSource>();
    }
    if (!m_pPlaylist)
    {
        m_pPlaylist = m_pOwner->FindComponent<AudioPlaylist>();
        if (!m_pPlaylist)
            m_pPlaylist = m_pOwner->AddComponent<AudioPlaylist>();
        // The clips are loaded from the next call on, once the playlist has found its source.
        return;
    }
    // Clips of the previous animation go even when the new model has no sounds of its own, as long
    // as some slot brought a side file.
    if (m_bHasFrameSounds)
        m_pPlaylist->ClearClips();
    const std::vector<VoxModelFrame>& vFrames = pModel->GetFrames();
    if (!pModel->HasSideFile() || vFrames.empty())
        return;
    std::vector<FMODSoundReference*>& vClips = m_pPlaylist->GetClips();
    for (size_t frame = 0; frame < vFrames.size(); ++frame)
    {
        // Clip numbers equal frame numbers, which is what lets SetFrame select a sound by its
        // frame.
        if (vClips.size() < frame + 1)
            vClips.resize(frame + 1, nullptr);
        vClips[frame] = vFrames[frame].m_pFrameSound;
        m_pPlaylist->LoadClip(m_pPlaylist->GetCurrentAudio());
    }
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<VoxAnimator>("VoxAnimator")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("File", (&VoxAnimator::GetFile, &VoxAnimator::SetFile),
                     metadata("RttrAccessModifier", RAM_VISIBLE),
                     metadata(RPT_FILE_EXTENSION, std::string("anim.vox")))
        .KM_PROPERTY("Current Frame", (&VoxAnimator::GetCurrentFrame, &VoxAnimator::SetCurrentFrame),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Frames per Second", (&VoxAnimator::GetFramesPerSecond, &VoxAnimator::SetFramesPerSecond),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Current Animation Index", (&VoxAnimator::GetAnimationIndex, &VoxAnimator::SetAnimationIndex),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Test animations", (&VoxAnimator::GetAnimations, &VoxAnimator::SetAnimations),
                     metadata("RttrAccessModifier", RAM_VISIBLE),
                     metadata(RPT_FILE_EXTENSION, std::string("anim.vox")));
}
