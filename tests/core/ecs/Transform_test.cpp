/*
 * Checks how a transform keeps its world and local values, its matrices and its dirty and changed
 * flags in step, alone and under a parent. Tests change entities through the setters and read the
 * results back, running UpdateMatrices or the world's pre-tick where a clean state is needed.
 * Results that go through rotation or matrix maths are mostly compared with a tolerance. The last
 * test compares the bulk SetStoredValues with the six separate setters byte by byte.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "EcsTestSupport.h"
#include "core/ecs/Transform.h"

namespace
{
using TransformTest = EcsTest;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(actual[axis], expected[axis], tolerance) << "axis " << axis;
}

TEST_F(TransformTest, ANewTransformIsIdentityWithUnitAxesAndNoRotation)
{
    Entity entity(&m_World);
    const Transform& transform = *entity.GetTransform();
    EXPECT_EQ(transform.GetWorldMatrix(), glm::mat4(1.0f));
    EXPECT_EQ(transform.GetLocalMatrix(), glm::mat4(1.0f));
    EXPECT_EQ(transform.GetForward(), glm::vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(transform.GetRight(), glm::vec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(transform.GetUp(), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(transform.GetWorldEulerAngles(), glm::vec3(0.0f));
    EXPECT_TRUE(transform.IsDirty());
    EXPECT_TRUE(transform.IsChanged());

    entity.GetTransform()->UpdateMatrices();
    EXPECT_EQ(transform.GetWorldMatrix(), glm::mat4(1.0f));
}

TEST_F(TransformTest, SetPositionOnARootSetsBothSpacesAndAnUnchangedValueIsANoOp)
{
    Entity entity(&m_World);
    Transform& transform = *entity.GetTransform();
    // The last argument picks the space: false sets the world value, true the local one. With no
    // parent both are the same, so the local position follows.
    transform.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f), false);
    EXPECT_EQ(transform.GetLocalPosition(), glm::vec3(1.0f, 2.0f, 3.0f));
    transform.UpdateMatrices();
    transform.SetPosition(glm::vec3(1.0f, 2.0f, 3.0f), false);
    EXPECT_FALSE(transform.IsDirty());
}

TEST_F(TransformTest, AnUnchangedValueStillRunsUnderADirtyParent)
{
    Entity parent(&m_World), child(&m_World);
    child.SetParent(&parent);
    parent.GetTransform()->UpdateMatrices();
    ASSERT_FALSE(child.GetTransform()->IsDirty());
    parent.GetTransform()->SetDirty(true);
    // Cleared after the parent was marked, so that a dirty child at the end comes from the setter
    // and not from the parent passing its flag down.
    child.GetTransform()->SetDirty(false);
    // Zero is already the local position, which on a clean root would be skipped as unchanged; the
    // dirty parent makes the setter run.
    child.GetTransform()->SetPosition(glm::vec3(0.0f), true);
    EXPECT_TRUE(child.GetTransform()->IsDirty());
}

TEST_F(TransformTest, LocalPositionUnderARotatedParent)
{
    Entity parent(&m_World), child(&m_World);
    parent.GetTransform()->SetPosition(glm::vec3(10.0f, 0.0f, 0.0f), false);
    parent.GetTransform()->SetRotation(glm::vec3(0.0f, 90.0f, 0.0f), false);
    child.SetParent(&parent);
    child.GetTransform()->SetPosition(glm::vec3(1.0f, 0.0f, 0.0f), true);
    // The parent's 90 degree yaw turns +X into -Z, so the offset (1, 0, 0) becomes (0, 0, -1)
    // before the parent's (10, 0, 0) is added.
    ExpectNear(child.GetTransform()->GetWorldPosition(), glm::vec3(10.0f, 0.0f, -1.0f));

    parent.GetTransform()->SetPosition(glm::vec3(20.0f, 0.0f, 0.0f), false);
    ExpectNear(child.GetTransform()->GetWorldPosition(), glm::vec3(20.0f, 0.0f, -1.0f));
}

TEST_F(TransformTest, ScaleUnderAScaledParent)
{
    Entity parent(&m_World), child(&m_World);
    parent.GetTransform()->SetScale(glm::vec3(2.0f), false);
    child.SetParent(&parent);
    child.GetTransform()->SetScale(glm::vec3(1.0f), true);
    // Going from local to world multiplies by the parent's scale, 1 x 2 = 2; the world scale of 4
    // set next is divided by it, 4 / 2 = 2.
    ExpectNear(child.GetTransform()->GetWorldScale(), glm::vec3(2.0f));
    child.GetTransform()->SetScale(glm::vec3(4.0f), false);
    ExpectNear(child.GetTransform()->GetLocalScale(), glm::vec3(2.0f));
}

TEST_F(TransformTest, RotateInWorldSpace)
{
    // Converts degrees to radians. The rotations are compared exactly below, so a differently
    // rounded factor could fail in the last bit.
    const glm::quat yaw90(glm::vec3(0.0f, 90.0f * 0.017453292f, 0.0f));
    Entity entity(&m_World);
    Transform& transform = *entity.GetTransform();
    transform.Rotate(glm::vec3(0.0f), false);
    // The arguments are w, x, y, z: after a zero rotation the stored quaternion is four zeros, not
    // the identity with w = 1. The first real rotation must then store yaw90 itself, since a
    // product with those zeros would stay zero.
    EXPECT_EQ(transform.GetWorldRotation(), glm::quat(0.0f, 0.0f, 0.0f, 0.0f));

    transform.Rotate(glm::vec3(0.0f, 90.0f, 0.0f), false);
    EXPECT_EQ(transform.GetWorldRotation(), yaw90);
    EXPECT_EQ(transform.GetLocalRotation(), yaw90);
    ExpectNear(transform.GetForward(), glm::vec3(1.0f, 0.0f, 0.0f));

    // Equal local and world rotations both become R x W.
    transform.Rotate(glm::vec3(0.0f, 90.0f, 0.0f), false);
    ExpectNear(transform.GetForward(), glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(transform.GetWorldRotation(), transform.GetLocalRotation());
}

TEST_F(TransformTest, SetMatrixInLocalModeOnARootChangesOnlyTheLocalValues)
{
    Entity entity(&m_World);
    Transform& transform = *entity.GetTransform();
    transform.UpdateMatrices();
    transform.SetMatrix(glm::translate(glm::mat4(1.0f), glm::vec3(5.0f, 6.0f, 7.0f)), true);
    ExpectNear(transform.GetLocalPosition(), glm::vec3(5.0f, 6.0f, 7.0f));
    // The world position keeps its old value here, whereas SetPosition on a root changes both
    // spaces.
    ExpectNear(transform.GetWorldPosition(), glm::vec3(0.0f));
}

TEST_F(TransformTest, SetMatrixKeepsRotationsTheWayRound)
{
    Entity entity(&m_World);
    Transform& transform = *entity.GetTransform();
    transform.SetRotation(glm::vec3(30.0f, 60.0f, 10.0f), false);
    const glm::vec3 forward = transform.GetForward();
    transform.SetMatrix(transform.GetWorldMatrix(), false);
    ExpectNear(transform.GetForward(), forward);
    ExpectNear(transform.GetWorldEulerAngles(), glm::vec3(30.0f, 60.0f, 10.0f), 1e-2f);
}

TEST_F(TransformTest, EulerRotationInWorldModeLeavesTheLocalAnglesAlone)
{
    Entity entity(&m_World);
    Transform& transform = *entity.GetTransform();
    transform.SetRotation(glm::vec3(0.0f, 45.0f, 0.0f), false);
    EXPECT_EQ(transform.GetWorldEulerAngles(), glm::vec3(0.0f, 45.0f, 0.0f));
    // Even on a root, where the two spaces coincide, the local angles are not brought along.
    EXPECT_EQ(transform.GetLocalEulerAngles(), glm::vec3(0.0f));
}

TEST_F(TransformTest, TheChangedFlagReadsTrueForTheFrameOfARebuild)
{
    RecordingEntity* pParent = AddNamed<RecordingEntity>("Parent");
    RecordingEntity* pChild = AddNamed<RecordingEntity>("Child");
    pChild->SetParent(pParent);
    m_World.PreTick();
    // New transforms are dirty, so the first pre-tick rebuilds them; the second finds nothing to
    // rebuild and the flag drops.
    EXPECT_TRUE(pParent->GetTransform()->IsChanged());

    m_World.PreTick();
    EXPECT_FALSE(pParent->GetTransform()->IsChanged());
    EXPECT_FALSE(pChild->GetTransform()->IsChanged());

    // The parent's pre-tick rebuilds the child before the child's own pre-tick runs.
    pParent->GetTransform()->SetPosition(glm::vec3(1.0f, 0.0f, 0.0f), false);
    m_World.PreTick();
    EXPECT_TRUE(pParent->GetTransform()->IsChanged());
    // The child is already clean when its own pre-tick runs, and that pre-tick must not clear the
    // flag within the same frame.
    EXPECT_TRUE(pChild->GetTransform()->IsChanged());

    m_World.PreTick();
    EXPECT_FALSE(pChild->GetTransform()->IsChanged());
}

TEST_F(TransformTest, ReflectedPropertiesCarryTheirSpaceAsMetadata)
{
    const rttr::type type = rttr::type::get<Transform>();
    struct Row
    {
        const char* szLabel;
        MetaData_Transform_Mode mode;
    };
    for (const Row& row : {Row{"World Position", MTM_WORLD}, Row{"World Rotation", MTM_WORLD}, Row{"World Scale", MTM_WORLD},
                           Row{"Local Position", MTM_LOCAL}, Row{"Local Rotation", MTM_LOCAL}, Row{"Local Scale", MTM_LOCAL}})
    {
        SCOPED_TRACE(row.szLabel);
        const rttr::property property = type.get_property(row.szLabel);
        ASSERT_TRUE(property.is_valid());
        // The mode itself is the metadata key, so what counts is that an entry exists, not its
        // value.
        EXPECT_TRUE(property.get_metadata(row.mode).is_valid());
    }

    Entity entity(&m_World);
    Transform* pTransform = entity.GetTransform();
    EXPECT_TRUE(type.get_property("World Position").set_value(pTransform, glm::vec3(3.0f, 0.0f, 0.0f)));
    EXPECT_EQ(pTransform->GetLocalPosition(), glm::vec3(3.0f, 0.0f, 0.0f));
}
// Everything a transform shows, compared bit for bit.
std::vector<unsigned char> StateBytes(const Transform& transform)
{
    std::vector<unsigned char> vBytes;
    // Copies the raw bytes of each value, so 0.0 and -0.0 count as different although == calls
    // them equal. A type with padding would not suit this, because its padding bytes may differ
    // between equal values.
    const auto append = [&vBytes](const auto& value) {
        const auto* pBytes = reinterpret_cast<const unsigned char*>(&value);
        vBytes.insert(vBytes.end(), pBytes, pBytes + sizeof(value));
    };
    append(transform.GetWorldPosition());
    append(transform.GetWorldRotation());
    append(transform.GetWorldEulerAngles());
    append(transform.GetWorldScale());
    append(transform.GetLocalPosition());
    append(transform.GetLocalRotation());
    append(transform.GetLocalEulerAngles());
    append(transform.GetLocalScale());
    append(transform.GetForward());
    append(transform.GetRight());
    append(transform.GetUp());
    append(transform.GetWorldMatrix());
    append(transform.GetLocalMatrix());
    append(transform.IsDirty());
    append(transform.IsChanged());
    return vBytes;
}

TEST_F(TransformTest, StoredValuesLeaveTheStateTheSettersInTheirOrderLeave)
{
    using Stored = Transform::StoredValues;
    const glm::vec3 position(3.0f, -2.0f, 7.5f);
    const glm::vec3 rotation(10.0f, 35.0f, -20.0f);
    const glm::vec3 scale(1.5f, 2.0f, 0.5f);
    // World and local values contradict each other, so the result depends on which is applied
    // last. The order is world position, rotation and scale, then the same three in local space,
    // and it must match the StoredValue indices used below.
    const Stored all{position, rotation, scale, glm::vec3(1.0f, 2.0f, 3.0f), glm::vec3(0.0f, 90.0f, 0.0f),
                     glm::vec3(2.0f)};
    // Zero rotation and unit scale equal what a new transform starts with, the case in which a
    // setter may skip its work.
    const Stored defaults{position, glm::vec3(0.0f), glm::vec3(1.0f), position, glm::vec3(0.0f), glm::vec3(1.0f)};
    // A position last, after the rotations and scales were rebuilt, leaves the matrices stale.
    const Stored positionLast{std::nullopt, rotation, scale, glm::vec3(4.0f, 0.0f, 1.0f), std::nullopt, std::nullopt};
    const Stored scaleOnly{std::nullopt, std::nullopt, scale, std::nullopt, std::nullopt, glm::vec3(3.0f)};
    enum class Parent
    {
        None,
        Clean,
        Dirty
    };
    struct Row
    {
        const char* szLabel;
        Stored values;
        Parent parent;
        bool bWithChild;
    };
    const Row rows[] = {
        {"root, every value", all, Parent::None, false},
        {"root, rotation and scale at rest", defaults, Parent::None, false},
        {"root, a position after the rebuilds", positionLast, Parent::None, false},
        {"root, scales only", scaleOnly, Parent::None, false},
        {"under a clean parent", all, Parent::Clean, false},
        {"under a clean parent, values at rest", defaults, Parent::Clean, false},
        {"under a dirty parent", all, Parent::Dirty, false},
        {"under a dirty parent, a position last", positionLast, Parent::Dirty, false},
        {"with a child", all, Parent::Dirty, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.szLabel);
        // Owns the entities of both trees, parents ahead of their children. They are popped from
        // the back by hand at the end, since the order in which a vector's destructor destroys its
        // elements is not specified.
        std::vector<std::unique_ptr<Entity>> vEntities;
        const auto build = [&]() -> Transform& {
            Entity* pParent = nullptr;
            if (row.parent != Parent::None)
            {
                pParent = vEntities.emplace_back(std::make_unique<Entity>(&m_World)).get();
                pParent->GetTransform()->SetPosition(glm::vec3(5.0f, 1.0f, -3.0f), false);
                pParent->GetTransform()->SetRotation(glm::vec3(0.0f, 30.0f, 15.0f), false);
                pParent->GetTransform()->SetScale(glm::vec3(2.0f, 1.0f, 4.0f), false);
                // A position set after the rotation and scale leaves the parent dirty again; in
                // the clean case the scale comes last and rebuilds it.
                if (row.parent == Parent::Dirty)
                    pParent->GetTransform()->SetPosition(glm::vec3(6.0f, 1.0f, -3.0f), false);
            }
            Entity* pEntity = vEntities.emplace_back(std::make_unique<Entity>(&m_World)).get();
            if (pParent)
                pEntity->SetParent(pParent);
            if (row.bWithChild)
                vEntities.emplace_back(std::make_unique<Entity>(&m_World))->SetParent(pEntity);
            return *pEntity->GetTransform();
        };

        Transform& bySetters = build();
        const auto apply = [&](Transform::StoredValue which, auto setter) {
            if (const auto& value = row.values[static_cast<size_t>(which)])
                (bySetters.*setter)(*value);
        };
        // World values go first and local values after them, with position, rotation and scale in
        // that order in each group. Another order could leave a different state, since later
        // setters overwrite what earlier ones derived.
        apply(Transform::StoredValue::WorldPosition, &Transform::SetWorldPosition);
        apply(Transform::StoredValue::WorldRotation, &Transform::SetWorldRotation);
        apply(Transform::StoredValue::WorldScale, &Transform::SetWorldScale);
        apply(Transform::StoredValue::LocalPosition, &Transform::SetLocalPosition);
        apply(Transform::StoredValue::LocalRotation, &Transform::SetLocalRotation);
        apply(Transform::StoredValue::LocalScale, &Transform::SetLocalScale);

        Transform& byStoredValues = build();
        byStoredValues.SetStoredValues(row.values);
        EXPECT_EQ(StateBytes(byStoredValues), StateBytes(bySetters));
        if (row.bWithChild)
        {
            // The children get no values of their own, so this compares what reached them from
            // their parent.
            const Entity& settersChild = *bySetters.GetOwner()->GetChildren().front();
            const Entity& storedChild = *byStoredValues.GetOwner()->GetChildren().front();
            EXPECT_EQ(StateBytes(*storedChild.GetTransform()), StateBytes(*settersChild.GetTransform()));
        }
        // Children go before their parents.
        while (!vEntities.empty())
            vEntities.pop_back();
    }
}
} // namespace
