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
    child.GetTransform()->SetDirty(false);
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
    ExpectNear(child.GetTransform()->GetWorldScale(), glm::vec3(2.0f));
    child.GetTransform()->SetScale(glm::vec3(4.0f), false);
    ExpectNear(child.GetTransform()->GetLocalScale(), glm::vec3(2.0f));
}

TEST_F(TransformTest, RotateInWorldSpace)
{
    const glm::quat yaw90(glm::vec3(0.0f, 90.0f * 0.017453292f, 0.0f));
    Entity entity(&m_World);
    Transform& transform = *entity.GetTransform();
    transform.Rotate(glm::vec3(0.0f), false);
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
    EXPECT_EQ(transform.GetLocalEulerAngles(), glm::vec3(0.0f));
}

TEST_F(TransformTest, TheChangedFlagReadsTrueForTheFrameOfARebuild)
{
    RecordingEntity* pParent = AddNamed<RecordingEntity>("Parent");
    RecordingEntity* pChild = AddNamed<RecordingEntity>("Child");
    pChild->SetParent(pParent);
    m_World.PreTick();
    EXPECT_TRUE(pParent->GetTransform()->IsChanged());

    m_World.PreTick();
    EXPECT_FALSE(pParent->GetTransform()->IsChanged());
    EXPECT_FALSE(pChild->GetTransform()->IsChanged());

    // The parent's pre-tick rebuilds the child before the child's own pre-tick runs.
    pParent->GetTransform()->SetPosition(glm::vec3(1.0f, 0.0f, 0.0f), false);
    m_World.PreTick();
    EXPECT_TRUE(pParent->GetTransform()->IsChanged());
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
        EXPECT_TRUE(property.get_metadata(row.mode).is_valid());
    }

    Entity entity(&m_World);
    Transform* pTransform = entity.GetTransform();
    EXPECT_TRUE(type.get_property("World Position").set_value(pTransform, glm::vec3(3.0f, 0.0f, 0.0f)));
    EXPECT_EQ(pTransform->GetLocalPosition(), glm::vec3(3.0f, 0.0f, 0.0f));
}
} // namespace
