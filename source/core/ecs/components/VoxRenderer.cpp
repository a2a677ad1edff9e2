/*
 * Tracks which voxel frame an entity shows and keeps the reference to that frame's model balanced.
 * Files, models and animator frames all end in SetModelFrame, which swaps the references, updates
 * the file name and tells the listeners. SetFile fetches a model and passes its reference to
 * SetModel, which shows the first frame or gives the reference back. The world bounds are computed
 * on each call from the frame size and the transform.
 */
#include "core/ecs/components/VoxRenderer.h"

#include <limits>

#include <rttr/registration>

#include "core/Logger.h"
#include "core/ecs/ComponentActivity.h"
#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/RttrPropertyType.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/components/VoxAnimator.h"
#include "core/serialization/TypedAccess.h"
#include "resources/ResourceManager.h"
#include "resources/VoxModel.h"

namespace
{
WorldServices* ServicesOf(const Entity* pEntity)
{
    World* pWorld = pEntity ? pEntity->GetWorld() : nullptr;
    return pWorld ? pWorld->GetServices() : nullptr;
}
} // namespace

VoxRenderer::VoxRenderer(Entity* pOwner) : Component(pOwner) {}

VoxRenderer::~VoxRenderer()
{
    // Clearing the frame gives the model's reference back, and it also invokes OnModelChanged if a
    // frame was shown.
    SetModelFrame(nullptr, true);
}

void VoxRenderer::SetModelFrame(const VoxModelFrame* pFrame, bool bAddReference)
{
    if (pFrame == m_pModelFrame)
        return;
    m_bFrameChanged = true;
    VoxModel* pNewModel = pFrame ? pFrame->m_pOwner : nullptr;
    VoxModel* pOldModel = m_pModelFrame ? m_pModelFrame->m_pOwner : nullptr;
    // The renderer holds one reference per model, not per frame, so stepping between frames of the
    // same model leaves the count alone.
    if (pNewModel != pOldModel || !pFrame || !m_pModelFrame)
    {
        if (bAddReference && pNewModel)
            pNewModel->AddReference();
        if (pOldModel)
            pOldModel->Release();
    }
    m_pModelFrame = pFrame;
    m_sFile = pNewModel ? pNewModel->GetPath() : std::string();
    // Invoked last, so listeners already see the new frame and file name.
    OnModelChanged.Invoke(this);
}

void VoxRenderer::SetModel(VoxModel* pModel)
{
    const VoxAnimator* pAnimator = m_pOwner->GetComponent<VoxAnimator>();
    if (pAnimator && IsComponentActive(pAnimator))
    {
        if (WorldServices* pServices = ServicesOf(m_pOwner))
            pServices->GetLogger().Log(kLogWarning, "VoxRenderer",
                                          "Model not set because the entity has an animator component");
        if (pModel)
            pModel->Release();
        return;
    }
    // Must be read before SetModelFrame, which replaces the shown frame.
    const bool bAlreadyShown = pModel && m_pModelFrame && m_pModelFrame->m_pOwner == pModel;
    const bool bHasFrames = pModel && !pModel->GetFrames().empty();
    SetModelFrame(bHasFrames ? &pModel->GetFrames().front() : nullptr, false);
    // SetModelFrame takes nothing over for a model already shown: with one reference held and one
    // brought by the caller, this release leaves one.
    if (pModel && (bAlreadyShown || !bHasFrames))
        pModel->Release();
}

void VoxRenderer::SetFile(const std::string& sPath)
{
    if (sPath == m_sFile)
        return;
    SetModelFrame(nullptr, true);
    // Stored after the clearing, because SetModelFrame overwrites the file name. If no frame gets
    // shown, the name stays as given.
    m_sFile = sPath;
    WorldServices* pServices = ServicesOf(m_pOwner);
    if (!sPath.empty() && pServices)
        SetModel(pServices->GetResourceManager().GetVoxModel(sPath));
}

std::pair<glm::vec3, glm::vec3> VoxRenderer::GetWorldBounds() const
{
    if (!m_pModelFrame)
        return {glm::vec3(0.0f), glm::vec3(0.0f)};
    // The frame is centred on the entity's origin, so it reaches half its size to either side.
    const glm::vec3 half = m_pModelFrame->m_vSize * 0.5f;
    const glm::mat4& world = m_pTransform->GetWorldMatrix();
    // Starting from inverted extremes lets the first corner replace both. The upper one needs
    // lowest(), since min() is the smallest positive float.
    glm::vec3 lower(std::numeric_limits<float>::max());
    glm::vec3 upper(std::numeric_limits<float>::lowest());
    for (int corner = 0; corner < 8; ++corner)
    {
        // Each bit of the corner number picks the sign of one axis: with half (1, 2, 3), corner 5
        // (binary 101) is (1, -2, 3).
        const glm::vec3 local((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                              (corner & 4) ? half.z : -half.z);
        const glm::vec3 point(world * glm::vec4(local, 1.0f));
        lower = glm::min(lower, point);
        upper = glm::max(upper, point);
    }
    return {lower, upper};
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<VoxRenderer>("VoxRenderer")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("File", (&VoxRenderer::GetFile, &VoxRenderer::SetFile),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(RPT_FILE_EXTENSION, std::string("vox")))
        .KM_PROPERTY("Round on Axis", (&VoxRenderer::GetRoundOnAxis, &VoxRenderer::SetRoundOnAxis),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Limit Rotation Angle", (&VoxRenderer::GetLimitRotationAngle, &VoxRenderer::SetLimitRotationAngle),
                     metadata("RttrAccessModifier", RAM_VISIBLE));
}
