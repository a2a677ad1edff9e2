/*
 * Keeps the projection, the view and their product, and packs them into the block for the
 * renderer. Awake or a resize event rebuilds the projection and raises m_bChanged; UpdateView then
 * renews the view and the combined matrix. WorldToScreen and ScreenToWorldDirection read the
 * stored matrices, so their answers are as fresh as the last UpdateView. The changed flag is
 * raised here but not lowered, so a caller must clear it only after FillCameraBlock has read it.
 */
#include "core/ecs/Camera.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/ext/matrix_transform.hpp>
#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/rendering/RenderRecords.h"
#include "core/serialization/TypedAccess.h"

namespace
{
// Values outside the 32-bit range give its minimum, as a float-to-integer conversion of the
// graphics platform does.
float RoundToPixel(float value)
{
    const float rounded = std::round(value);
    // The negated test also catches NaN, for which both comparisons are false; casting such a
    // value to int32_t would be undefined.
    if (!(rounded >= -2147483648.0f && rounded < 2147483648.0f))
        return static_cast<float>(std::numeric_limits<int32_t>::min());
    return static_cast<float>(static_cast<int32_t>(rounded));
}
} // namespace

Camera::Camera(World* pWorld) : Entity(pWorld)
{
    RenderContext* pContext = GetRenderContext();
    if (pContext && pContext->IsMainThread())
        SubscribeToResize();
}

Camera::~Camera()
{
    // The handler captures this, so it must be gone before the camera is. The context is held as a
    // raw pointer and must still exist here.
    if (m_pSubscribedContext)
        m_pSubscribedContext->OnResize.Unsubscribe(this);
}

RenderContext* Camera::GetRenderContext() const
{
    const WorldServices* pServices = m_pWorld ? m_pWorld->GetServices() : nullptr;
    return pServices ? pServices->GetRenderContext() : nullptr;
}

void Camera::SubscribeToResize()
{
    // Callers check for a context first; the pointer is used without a test.
    m_pSubscribedContext = GetRenderContext();
    m_pSubscribedContext->OnResize.Subscribe(Delegate<uint32_t, uint32_t, glm::ivec2>(
        [this](uint32_t uiWidth, uint32_t uiHeight, glm::ivec2 change) { UpdateProjection(uiWidth, uiHeight, change); },
        this));
}

glm::vec2 Camera::GetWindowSize() const
{
    if (const RenderContext* pContext = GetRenderContext())
        return glm::vec2(pContext->GetWindowSize());
    // One by one rather than zero, since ScreenToWorldDirection divides by the size.
    return {1.0f, 1.0f};
}

void Camera::Awake()
{
    RenderContext* pContext = GetRenderContext();
    if (pContext && !m_pSubscribedContext)
        SubscribeToResize();
    if (pContext)
    {
        // The projection comes before the view because it raises m_bChanged, which gets UpdateView
        // past its early return. A width of 1920 at scale 0.5 is passed as 960.
        const float scale = pContext->GetResolutionScale();
        UpdateProjection(static_cast<uint32_t>(static_cast<float>(pContext->GetWindowWidth()) * scale),
                         static_cast<uint32_t>(static_cast<float>(pContext->GetWindowHeight()) * scale), {});
    }
    UpdateView();
}

void Camera::UpdateProjection(uint32_t uiWidth, uint32_t uiHeight, glm::ivec2)
{
    const float aspect = static_cast<float>(uiWidth) / static_cast<float>(uiHeight);
    m_fAspectRatio = aspect;
    float fov = m_fFieldOfView * glm::pi<float>() / 180.0f;
    // A window taller than wide keeps the horizontal view wide enough to see the scene.
    if (aspect < 1.0f)
        fov *= 2.0f;
    const float t = std::tan(fov / 2.0f);
    m_fProjectionYScale = 1.0f / t;
    const float n = m_fNearPlane;
    const float f = m_fFarPlane;
    m_mProjection = glm::mat4(0.0f);
    m_mProjection[0][0] = 1.0f / (aspect * t);
    m_mProjection[1][1] = 1.0f / t;
    // Left-handed, with depth from -1 to 1: view z = n gives clip z = -n and w = n, so -1; view z
    // = f gives f / f = 1.
    m_mProjection[2][2] = (f + n) / (f - n);
    m_mProjection[2][3] = 1.0f;
    m_mProjection[3][2] = -2.0f * f * n / (f - n);
    m_bChanged = true;
}

void Camera::UpdateView()
{
    Transform* pTransform = GetTransform();
    // Must precede the test below, which reads the transform's changed flag.
    pTransform->UpdateMatrices();
    if (!m_bChanged && !pTransform->IsChanged())
        return;
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // Looking from the origin along +z with y up is the identity, so this equals the transform's
    // world matrix.
    m_mCameraWorld = glm::lookAtLH(glm::vec3(0.0f), glm::vec3(0.0f, 0.0f, 1.0f), up) * pTransform->GetWorldMatrix();
    const glm::vec3 eye = pTransform->GetWorldPosition();
    m_mView = glm::lookAtLH(eye, eye + pTransform->GetForward(), pTransform->GetUp());
    m_mViewProjection = m_mProjection * m_mView;
}

glm::vec2 Camera::WorldToScreen(const glm::vec3& worldPoint) const
{
    glm::vec4 clip = m_mViewProjection * glm::vec4(worldPoint, 1.0f);
    // Tested before the divide, which also keeps w above zero. With planes 0.1 and 10000, clip z
    // is about z - 0.2, so points nearer than about 0.2 are refused too.
    if (clip.z < 0.0f)
        return glm::vec2(std::numeric_limits<float>::min());
    clip /= clip.w;
    const glm::vec2 window = GetWindowSize();
    // In a 1920 by 1080 window, (0, 0) after the divide becomes pixel (960, 540) and (-1, 1)
    // becomes (0, 0).
    return {RoundToPixel((clip.x + 1.0f) * 0.5f * window.x), RoundToPixel((1.0f - clip.y) * 0.5f * window.y)};
}

glm::vec3 Camera::ScreenToWorldDirection(const glm::vec2& pixel) const
{
    const glm::vec2 window = GetWindowSize();
    const glm::vec4 ndc(pixel.x * 2.0f / window.x - 1.0f, 1.0f - pixel.y * 2.0f / window.y, -1.0f, 1.0f);
    const glm::vec4 eye = glm::inverse(m_mProjection) * ndc;
    // Before any divide by w, eye.x and eye.y are the ray's offsets at distance 1, hence z = 1.
    // The zero w drops the camera's translation; the centre pixel gives (0, 0, 1), the forward
    // direction.
    const glm::vec4 direction = glm::inverse(m_mView) * glm::vec4(eye.x, eye.y, 1.0f, 0.0f);
    return glm::normalize(glm::vec3(direction));
}

void Camera::FillCameraBlock(CameraBlock& block) const
{
    block.m_ViewProjection = m_mViewProjection;
    block.m_CameraWorld = m_mCameraWorld;
    block.m_View = m_mView;
    block.m_Projection = m_mProjection;
    block.m_fProjectionYScale = m_fProjectionYScale;
    block.m_fAspectRatio = m_fAspectRatio;
    block.m_bOrthographic = m_bOrthographic;
    block.m_bChanged = m_bChanged || GetTransform()->IsChanged();
    block.m_CameraPosition = glm::vec4(GetTransform()->GetWorldPosition(), 1.0f);
    block.m_VolumeOrigin = glm::vec4(m_vVolumeOrigin, 1.0f);
}

RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Camera>("Camera")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("AspectRatio", (&Camera::GetAspectRatio, &Camera::SetAspectRatio))
        .KM_PROPERTY("FarPlane", (&Camera::m_fFarPlane), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("NearPlane", (&Camera::m_fNearPlane), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("FieldOfView", (&Camera::m_fFieldOfView), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Orthographic", (&Camera::IsOrthographic, &Camera::SetOrthographic),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("IsMainCamera", (&Camera::IsMainCamera, &Camera::SetIsMainCamera));
}
