#pragma once
// The component every entity creates first: position, rotation and scale in world space and relative
// to the parent entity, the matrices built from them and the entity's axes. Setters name the space of
// the value they are given (false world, true local) and derive the other space through the parent.
#include <array>
#include <cstdint>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "core/ecs/Component.h"

// Metadata key only: the inspector shows the world or the local group of properties by it.
enum MetaData_Transform_Mode : int32_t
{
    MTM_WORLD = 0,
    MTM_LOCAL = 1,
};

class Transform : public Component
{
public:
    explicit Transform(Entity* pOwner);

    // Rebuilds the matrices when dirty, then recurses into the children whether or not this one was.
    void UpdateMatrices();
    void SetDirty(bool bDirty);
    void SetMatrix(const glm::mat4& matrix, bool bLocal);
    void SetPosition(const glm::vec3& position, bool bLocal);
    void Translate(const glm::vec3& delta);
    void SetScale(const glm::vec3& scale, bool bLocal);
    void SetRotation(const glm::quat& rotation, bool bLocal);
    void SetRotation(const glm::vec3& eulerDegrees, bool bLocal);
    void Rotate(const glm::vec3& eulerDegrees, bool bLocal);

    // The values a stored transform holds, each when present, applied in this order.
    enum class StoredValue : uint8_t
    {
        WorldPosition,
        WorldRotation,
        WorldScale,
        LocalPosition,
        LocalRotation,
        LocalScale,
    };
    using StoredValues = std::array<std::optional<glm::vec3>, 6>;
    // The name of the property that stores the value.
    static const char* NameOf(StoredValue which);
    // Leaves the transform as the setters called in that order would (rotations in Euler degrees),
    // building the matrices once where the setters would build them after every rotation and scale.
    void SetStoredValues(const StoredValues& values);

    // Start of the entity's pre-tick. The changed flag is kept when an ancestor's rebuild earlier in
    // the same world pre-tick already rebuilt this transform, so that it reads true for the frame.
    void BeginFrame();

    void SetWorldPosition(const glm::vec3& position) { SetPosition(position, false); }
    void SetWorldRotation(const glm::vec3& eulerDegrees) { SetRotation(eulerDegrees, false); }
    void SetWorldScale(const glm::vec3& scale) { SetScale(scale, false); }
    void SetLocalPosition(const glm::vec3& position) { SetPosition(position, true); }
    void SetLocalRotation(const glm::vec3& eulerDegrees) { SetRotation(eulerDegrees, true); }
    void SetLocalScale(const glm::vec3& scale) { SetScale(scale, true); }

    const glm::quat& GetWorldRotation() const { return m_qWorldRotation; }
    const glm::vec3& GetWorldEulerAngles() const { return m_vWorldEulerAngles; }
    const glm::vec3& GetWorldPosition() const { return m_vWorldPosition; }
    const glm::vec3& GetWorldScale() const { return m_vWorldScale; }
    const glm::quat& GetLocalRotation() const { return m_qLocalRotation; }
    const glm::vec3& GetLocalEulerAngles() const { return m_vLocalEulerAngles; }
    const glm::vec3& GetLocalPosition() const { return m_vLocalPosition; }
    const glm::vec3& GetLocalScale() const { return m_vLocalScale; }
    const glm::vec3& GetForward() const { return m_vForward; }
    const glm::vec3& GetRight() const { return m_vRight; }
    const glm::vec3& GetUp() const { return m_vUp; }
    const glm::mat4& GetWorldMatrix() const { return m_mWorldMatrix; }
    const glm::mat4& GetLocalMatrix() const { return m_mLocalMatrix; }
    bool IsDirty() const { return m_bDirty; }
    bool IsChanged() const { return m_bChanged; }

    RTTR_ENABLE(Component)
    RTTR_REGISTRATION_FRIEND

private:
    Transform* GetParentTransform() const;
    bool IsParentDirty() const;
    template <typename Visit>
    void ForEachChild(Visit&& visit) const;
    void MarkChildrenDirty();
    // True when setting the position would change nothing.
    bool KeepsPosition(const glm::vec3& position, bool bLocal) const;
    // The setters' parts that store a value and mark the matrices stale; false when the value is kept.
    bool AssignScale(const glm::vec3& scale, bool bLocal);
    bool AssignRotation(const glm::vec3& eulerDegrees, bool bLocal);
    // Rebuilds the matrices and carries the new world matrix to the children.
    void RebuildMatrices();
    void ApplyStoredValue(StoredValue which, const glm::vec3& value);
    void UpdateAxes();
    void UpdateEulerAngles();
    void MarkChanged();
    uint64_t GetCurrentPreTickPass() const;

    // The all-zero quaternion acts as no rotation in every operation below.
    glm::quat m_qWorldRotation{0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_vWorldEulerAngles{0.0f};
    glm::vec3 m_vWorldPosition{0.0f};
    glm::vec3 m_vWorldScale{1.0f};
    glm::quat m_qLocalRotation{0.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_vLocalEulerAngles{0.0f};
    glm::vec3 m_vLocalPosition{0.0f};
    glm::vec3 m_vLocalScale{1.0f};
    glm::vec3 m_vForward{0.0f, 0.0f, 1.0f};
    glm::vec3 m_vRight{1.0f, 0.0f, 0.0f};
    glm::vec3 m_vUp{0.0f, 1.0f, 0.0f};
    glm::mat4 m_mWorldMatrix{1.0f};
    glm::mat4 m_mLocalMatrix{1.0f};
    bool m_bDirty = true;
    bool m_bChanged = true;
    // The world pre-tick pass in which the changed flag was last raised; 0 is no pass.
    uint64_t m_uiChangedInPass = 0;
};
