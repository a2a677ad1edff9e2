/*
 * Keeps position, rotation and scale in world and local form, together with the two matrices built
 * from them. Moving only marks the transform and its descendants dirty, and UpdateMatrices
 * composes the matrices later; scaling and setting a rotation rebuild at once. Changes are handed
 * down by setting each child's local value again, which works because the setters do not skip an
 * unchanged value while the parent is dirty. Each rebuild raises a changed flag stamped with the
 * world's pre-tick pass, and BeginFrame uses that stamp to decide whether the flag has been seen
 * for long enough.
 */
#include "core/ecs/Transform.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/World.h"
#include "core/serialization/TypedAccess.h"

namespace
{
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Read from right to left: scale, then rotate, then move. With scale 2, no rotation and position
// (5, 0, 0), the point (1, 0, 0) lands at (7, 0, 0).
glm::mat4 Compose(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale)
{
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

void Decompose(const glm::mat4& matrix, glm::vec3& position, glm::quat& rotation, glm::vec3& scale)
{
    // glm::decompose insists on outputs for skew and perspective; they are dropped, as a transform
    // stores neither.
    glm::vec3 skew;
    glm::vec4 perspective;
    glm::decompose(matrix, scale, rotation, position, skew, perspective);
}
} // namespace

Transform::Transform(Entity* pOwner) : Component(pOwner) {}

Transform* Transform::GetParentTransform() const
{
    if (!m_pOwner || !m_pOwner->GetParent())
        return nullptr;
    return m_pOwner->GetParent()->GetTransform();
}

// Tells the setters that a parent has moved under this transform, so an equal value still has to
// be worked through.
bool Transform::IsParentDirty() const
{
    const Transform* pParent = GetParentTransform();
    return pParent && pParent->m_bDirty;
}

template <typename Visit>
void Transform::ForEachChild(Visit&& visit) const
{
    if (!m_pOwner)
        return;
    // Index walk: a child's own setters never change this entity's children list.
    const std::vector<Entity*>& vChildren = m_pOwner->GetChildren();
    for (size_t index = 0; index < vChildren.size(); ++index)
        visit(*vChildren[index]->GetTransform());
}

// SetDirty calls this again on each child, so the mark reaches the whole subtree. This transform's
// own flag is left to the caller.
void Transform::MarkChildrenDirty()
{
    ForEachChild([](Transform& child) { child.SetDirty(true); });
}

// The axes follow the world rotation only, with +Z as forward. Call this after every change of
// m_qWorldRotation, or the cached directions go stale.
void Transform::UpdateAxes()
{
    m_vForward = m_qWorldRotation * glm::vec3(0.0f, 0.0f, 1.0f);
    m_vRight = m_qWorldRotation * glm::vec3(1.0f, 0.0f, 0.0f);
    m_vUp = m_qWorldRotation * glm::vec3(0.0f, 1.0f, 0.0f);
}

void Transform::UpdateEulerAngles()
{
    m_vWorldEulerAngles = glm::eulerAngles(m_qWorldRotation) * kRadiansToDegrees;
    m_vLocalEulerAngles = glm::eulerAngles(m_qLocalRotation) * kRadiansToDegrees;
}

// 0 stands for having no world, and BeginFrame treats it as no pass at all.
uint64_t Transform::GetCurrentPreTickPass() const
{
    if (!m_pOwner || !m_pOwner->GetWorld())
        return 0;
    return m_pOwner->GetWorld()->GetPreTickPass();
}

void Transform::MarkChanged()
{
    m_bChanged = true;
    m_uiChangedInPass = GetCurrentPreTickPass();
}

void Transform::BeginFrame()
{
    const uint64_t uiPass = GetCurrentPreTickPass();
    // A parent's pre-tick may already have rebuilt this transform in the running pass. If that was
    // pass 7, the flag survives this entity's own BeginFrame in pass 7 and is cleared in pass 8.
    if (uiPass == 0 || m_uiChangedInPass != uiPass)
        m_bChanged = false;
}

// Composes from the stored values without asking the parent, so world and local values must
// already agree. The walk goes on below a clean transform, since a child can be dirty on its own.
void Transform::UpdateMatrices()
{
    if (m_bDirty)
    {
        m_mWorldMatrix = Compose(m_vWorldPosition, m_qWorldRotation, m_vWorldScale);
        m_mLocalMatrix = Compose(m_vLocalPosition, m_qLocalRotation, m_vLocalScale);
        m_bDirty = false;
        MarkChanged();
    }
    ForEachChild([](Transform& child) { child.UpdateMatrices(); });
}

// Setting spreads to all descendants; clearing touches this transform alone.
void Transform::SetDirty(bool bDirty)
{
    m_bDirty = bDirty;
    if (bDirty)
        MarkChildrenDirty();
}

void Transform::SetMatrix(const glm::mat4& matrix, bool bLocal)
{
    if (!bLocal)
        m_mWorldMatrix = matrix;
    m_mLocalMatrix = matrix;
    if (const Transform* pParent = GetParentTransform())
    {
        // The matrix that was not given is derived through the parent. With an unrotated, unscaled
        // parent at (10, 0, 0), a world matrix at (12, 0, 0) gives a local one at (2, 0, 0).
        if (bLocal)
            m_mWorldMatrix = pParent->m_mWorldMatrix * m_mLocalMatrix;
        else
            m_mLocalMatrix = glm::inverse(pParent->m_mWorldMatrix) * m_mWorldMatrix;
    }
    // The separate values are read back from the matrices, so a later UpdateMatrices composes from
    // matching numbers.
    Decompose(m_mWorldMatrix, m_vWorldPosition, m_qWorldRotation, m_vWorldScale);
    Decompose(m_mLocalMatrix, m_vLocalPosition, m_qLocalRotation, m_vLocalScale);
    UpdateEulerAngles();
    UpdateAxes();
    m_bDirty = false;
    MarkChanged();
    // Children keep their local matrix and get a new world matrix from this one, which must be
    // final by now.
    ForEachChild([](Transform& child) { child.SetMatrix(child.m_mLocalMatrix, true); });
}

// The comparison is exact, without a tolerance. SetStoredValues asks the same question to foresee
// whether SetPosition will do anything.
bool Transform::KeepsPosition(const glm::vec3& position, bool bLocal) const
{
    return (bLocal ? m_vLocalPosition : m_vWorldPosition) == position && !IsParentDirty();
}

void Transform::SetPosition(const glm::vec3& position, bool bLocal)
{
    if (KeepsPosition(position, bLocal))
        return;
    m_vWorldPosition = position;
    m_vLocalPosition = position;
    if (const Transform* pParent = GetParentTransform())
    {
        // Uses the parent's position and rotation because its matrix is still the old one while a
        // move is being handed down.
        if (bLocal)
            m_vWorldPosition = pParent->m_vWorldPosition + pParent->m_qWorldRotation * m_vLocalPosition;
        else
            m_vLocalPosition = glm::vec3(glm::inverse(pParent->m_mWorldMatrix) * glm::vec4(m_vWorldPosition, 1.0f));
    }
    // Has to be set before the children are visited: each gets its unchanged local position, and
    // would return early if its parent were not dirty.
    m_bDirty = true;
    MarkChildrenDirty();
    ForEachChild([](Transform& child) { child.SetPosition(child.m_vLocalPosition, true); });
}

void Transform::Translate(const glm::vec3& delta)
{
    if (glm::length(delta) == 0.0f)
        return;
    m_vWorldPosition += delta;
    m_vLocalPosition += delta;
    m_bDirty = true;
    MarkChildrenDirty();
    ForEachChild([](Transform& child) { child.SetPosition(child.m_vLocalPosition, true); });
}

void Transform::SetScale(const glm::vec3& scale, bool bLocal)
{
    if (AssignScale(scale, bLocal))
        RebuildMatrices();
}

// Stores the values without rebuilding and returns whether anything changed, so that
// SetStoredValues can put off the rebuild.
bool Transform::AssignScale(const glm::vec3& scale, bool bLocal)
{
    if ((bLocal ? m_vLocalScale : m_vWorldScale) == scale && !IsParentDirty())
        return false;
    m_vWorldScale = scale;
    m_vLocalScale = scale;
    if (const Transform* pParent = GetParentTransform())
    {
        // Scales combine per axis: a parent scale of 2 and a local scale of 3 give 6, and a world
        // scale of 6 under that parent gives back 3.
        if (bLocal)
            m_vWorldScale = pParent->m_vWorldScale * m_vLocalScale;
        else
            m_vLocalScale = m_vWorldScale / pParent->m_vWorldScale;
    }
    m_bDirty = true;
    MarkChildrenDirty();
    return true;
}

void Transform::RebuildMatrices()
{
    // This matrix must be rebuilt first, since each child multiplies its local matrix by it.
    UpdateMatrices();
    ForEachChild([](Transform& child) { child.SetMatrix(child.m_mLocalMatrix, true); });
}

void Transform::SetRotation(const glm::quat& rotation, bool bLocal)
{
    if (m_qWorldRotation == rotation && !IsParentDirty())
        return;
    if (!bLocal)
        m_qWorldRotation = rotation;
    m_qLocalRotation = rotation;
    UpdateAxes();
    UpdateEulerAngles();
    m_bDirty = true;
    MarkChildrenDirty();
    RebuildMatrices();
}

// Keeps the angles as given instead of deriving them from the quaternion, where 370 degrees about
// X would come back as 10. Setting the same angles again is thus recognised and skipped.
void Transform::SetRotation(const glm::vec3& eulerDegrees, bool bLocal)
{
    if (!AssignRotation(eulerDegrees, bLocal))
        return;
    UpdateAxes();
    RebuildMatrices();
}

// The caller still owes UpdateAxes and a rebuild when this returns true; SetStoredValues does both
// once for several values.
bool Transform::AssignRotation(const glm::vec3& eulerDegrees, bool bLocal)
{
    if ((bLocal ? m_vLocalEulerAngles : m_vWorldEulerAngles) == eulerDegrees && !IsParentDirty())
        return false;
    if (bLocal)
    {
        m_vLocalEulerAngles = eulerDegrees;
        m_qLocalRotation = glm::quat(eulerDegrees * kDegreesToRadians);
    }
    else
    {
        m_vWorldEulerAngles = eulerDegrees;
        m_qWorldRotation = glm::quat(eulerDegrees * kDegreesToRadians);
    }
    m_bDirty = true;
    MarkChildrenDirty();
    return true;
}

void Transform::SetStoredValues(const StoredValues& values)
{
    if (m_pOwner && !m_pOwner->GetChildren().empty())
    {
        // Every rebuild moves the children again, so each value takes the full setter.
        for (size_t index = 0; index < values.size(); ++index)
        {
            if (values[index])
                ApplyStoredValue(static_cast<StoredValue>(index), *values[index]);
        }
        return;
    }
    // Without children a rebuild only fixes this transform's own matrices from its values, so the
    // rebuilds of consecutive rotations and scales collapse into the last one. A position set after
    // them is set over the rebuilt matrices, as the setters leave it.
    bool bRebuildDue = false;
    bool bRotated = false;
    for (size_t index = 0; index < values.size(); ++index)
    {
        if (!values[index])
            continue;
        const glm::vec3& value = *values[index];
        const auto which = static_cast<StoredValue>(index);
        // Relies on the enum listing the three world values before the three local ones.
        const bool bLocal = which >= StoredValue::LocalPosition;
        switch (which)
        {
        case StoredValue::WorldPosition:
        case StoredValue::LocalPosition:
            // For a rotation followed by a new position, the matrices are first rebuilt with the
            // old position, and SetPosition then marks them dirty again. A position that changes
            // nothing leaves the rebuild due.
            if (bRebuildDue && !KeepsPosition(value, bLocal))
            {
                UpdateMatrices();
                bRebuildDue = false;
            }
            SetPosition(value, bLocal);
            break;
        case StoredValue::WorldRotation:
        case StoredValue::LocalRotation:
        {
            // Called on its own line so that an earlier true flag cannot short-circuit the
            // assignment away.
            const bool bAssigned = AssignRotation(value, bLocal);
            bRotated = bRotated || bAssigned;
            bRebuildDue = bRebuildDue || bAssigned;
            break;
        }
        case StoredValue::WorldScale:
        case StoredValue::LocalScale:
            // The call stands on the left of the || for the same reason: it must run even when a
            // rebuild is already due.
            bRebuildDue = AssignScale(value, bLocal) || bRebuildDue;
            break;
        }
    }
    // Only the axes are missing here, as AssignRotation has stored the angles itself.
    if (bRotated)
        UpdateAxes();
    if (bRebuildDue)
        UpdateMatrices();
}

const char* Transform::NameOf(StoredValue which)
{
    // The order must match the enum, which indexes the table. Being constexpr, the table is ready
    // when the registration below asks for names during static initialization.
    static constexpr std::array<const char*, std::tuple_size_v<StoredValues>> kNames{
        "World Position", "World Rotation", "World Scale", "Local Position", "Local Rotation", "Local Scale"};
    return kNames[static_cast<size_t>(which)];
}

// Takes the full setters, which also move the children, unlike the Assign methods used for a
// childless transform.
void Transform::ApplyStoredValue(StoredValue which, const glm::vec3& value)
{
    const bool bLocal = which >= StoredValue::LocalPosition;
    switch (which)
    {
    case StoredValue::WorldPosition:
    case StoredValue::LocalPosition:
        SetPosition(value, bLocal);
        break;
    case StoredValue::WorldRotation:
    case StoredValue::LocalRotation:
        SetRotation(value, bLocal);
        break;
    case StoredValue::WorldScale:
    case StoredValue::LocalScale:
        SetScale(value, bLocal);
        break;
    }
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool bLocal)
{
    if (glm::length(eulerDegrees) == 0.0f)
        return;
    const glm::quat rotation(eulerDegrees * kDegreesToRadians);
    if (bLocal)
    {
        // Multiplying on the right turns about the transform's own axes.
        m_qWorldRotation = m_qWorldRotation * rotation;
        m_qLocalRotation = m_qLocalRotation * rotation;
    }
    else if (glm::dot(m_qWorldRotation, m_qWorldRotation) == 0.0f)
    {
        // The inverse of the all-zero rotation is undefined in every component: start from the
        // rotation itself.
        m_qWorldRotation = rotation;
        m_qLocalRotation = rotation;
    }
    else
    {
        const glm::quat world = m_qWorldRotation;
        const glm::quat local = m_qLocalRotation;
        const glm::quat inverseWorld = glm::inverse(world);
        // The first two factors cancel, leaving rotation * world, a turn about the world axes.
        m_qWorldRotation = world * inverseWorld * rotation * world;
        m_qLocalRotation = local * inverseWorld * rotation * local;
    }
    UpdateAxes();
    UpdateEulerAngles();
    // Marks the subtree before the children are visited, as the quaternion setter skips an
    // unchanged rotation unless the parent is dirty.
    SetDirty(true);
    ForEachChild([](Transform& child) { child.SetRotation(child.m_qLocalRotation, true); });
}

// Property names come from NameOf, so they cannot drift from the names used for stored values. The
// rotation properties exchange Euler angles in degrees, not quaternions, and the MTM key tells
// world from local properties.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<MetaData_Transform_Mode>("MetaData_Transform_Mode")(value("MTM_WORLD", MTM_WORLD),
                                                                                  value("MTM_LOCAL", MTM_LOCAL));
    registration::class_<Transform>("Transform")
        .constructor<Entity*>()(policy::ctor::as_raw_ptr)
        .constructor<Entity*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY(Transform::NameOf(Transform::StoredValue::WorldPosition),
                     (&Transform::GetWorldPosition, &Transform::SetWorldPosition),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(MTM_WORLD, true))
        .KM_PROPERTY(Transform::NameOf(Transform::StoredValue::WorldRotation),
                     (&Transform::GetWorldEulerAngles, &Transform::SetWorldRotation),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(MTM_WORLD, true))
        .KM_PROPERTY(Transform::NameOf(Transform::StoredValue::WorldScale),
                     (&Transform::GetWorldScale, &Transform::SetWorldScale),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(MTM_WORLD, true))
        .KM_PROPERTY(Transform::NameOf(Transform::StoredValue::LocalPosition),
                     (&Transform::GetLocalPosition, &Transform::SetLocalPosition),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(MTM_LOCAL, true))
        .KM_PROPERTY(Transform::NameOf(Transform::StoredValue::LocalRotation),
                     (&Transform::GetLocalEulerAngles, &Transform::SetLocalRotation),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(MTM_LOCAL, true))
        .KM_PROPERTY(Transform::NameOf(Transform::StoredValue::LocalScale),
                     (&Transform::GetLocalScale, &Transform::SetLocalScale),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata(MTM_LOCAL, true));
}
