/*
 * Covers the colliders and bodies as components, apart from the motion they take part in. The
 * reflection tests check property order and construction by type name, the value test checks how
 * setters treat signs, null and useless masses, and the fixture tests check refused sizes and the
 * link from a body to its collider. Tests without a world use an entity with a null world; those
 * that need the logger or activation use the physics fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <rttr/type>

#include "PhysicsTestSupport.h"

namespace
{
using PhysicsComponentTest = PhysicsTest;

// Applies no filter, so inherited properties are included and, as the expected lists show, come
// before the type's own.
std::vector<std::string> PropertyNames(const char* szType)
{
    std::vector<std::string> vNames;
    for (const rttr::property& property : rttr::type::get_by_name(szType).get_properties())
        vNames.emplace_back(property.get_name());
    return vNames;
}

TEST(PhysicsReflectionTest, PropertiesAreRegisteredInOrderAfterTheirBases)
{
    EXPECT_EQ(PropertyNames("Collider"),
              (std::vector<std::string>{"Enabled", "Component Tags", "Ignore Voxels", "Trigger",
                                        "Continuous Voxel Collision", "Continuous Collision", "Voxel Precise Collision"}));
    const std::vector<std::string> vBox = PropertyNames("BoxCollider");
    // Only the last two names are compared, as the ones before them come from the bases checked
    // above.
    EXPECT_EQ(std::vector<std::string>(vBox.end() - 2, vBox.end()), (std::vector<std::string>{"Size", "Auto Fit"}));
    EXPECT_EQ(PropertyNames("PhysicsBody"), (std::vector<std::string>{"Enabled", "Component Tags", "Gravity Enabled",
                                                                      "Mass", "Velocity", "Step Height"}));
}

TEST(PhysicsReflectionTest, TheOwnerTakingConstructorBuildsRawComponents)
{
    Entity owner(nullptr);
    for (const char* szType : {"BoxCollider", "PhysicsBody"})
    {
        // The braces pass one argument, the owner, which selects the constructor taking an entity.
        rttr::variant instance = rttr::type::get_by_name(szType).create({&owner});
        ASSERT_TRUE(instance.is_valid()) << szType;
        bool bConverted = false;
        Component* pComponent = instance.convert<Component*>(&bConverted);
        ASSERT_TRUE(bConverted) << szType;
        EXPECT_EQ(pComponent->GetOwner(), &owner);
        // The component was built with an owner but never added to it, so the test has to delete
        // it.
        delete pComponent;
    }
}

TEST(PhysicsComponentValueTest, SizesMassAndVoxelPrecision)
{
    Entity owner(nullptr);
    BoxCollider box(&owner);
    // The property drops signs: (-2, 4, -6) is stored as (2, 4, 6), with half sizes (1, 2, 3).
    rttr::type::get(box).get_property("Size").set_value(box, glm::vec3(-2.0f, 4.0f, -6.0f));
    EXPECT_EQ(box.GetBoxSize(), glm::vec3(2.0f, 4.0f, 6.0f));
    EXPECT_EQ(box.GetHalfSize(), glm::vec3(1.0f, 2.0f, 3.0f));
    const glm::vec3 frame(-2.0f, 4.0f, -6.0f);
    // SetSize takes a pointer and keeps the signs as given, unlike the property; a null pointer
    // leaves the size as it was.
    box.SetSize(&frame);
    EXPECT_EQ(box.GetBoxSize(), frame);
    box.SetSize(nullptr);
    EXPECT_EQ(box.GetBoxSize(), frame);
    EXPECT_FALSE(rttr::type::get(box).get_property("Auto Fit").get_value(box).to_bool());

    PhysicsBody body(&owner);
    // Zero and negative masses are ignored and the initial mass of 1 stays, so the inverse mass
    // remains finite.
    for (float fIgnored : {0.0f, -3.0f})
    {
        body.SetMass(fIgnored);
        EXPECT_EQ(body.GetMass(), 1.0f);
        EXPECT_EQ(body.GetInverseMass(), 1.0f);
    }
    body.SetMass(4.0f);
    EXPECT_EQ(body.GetInverseMass(), 0.25f);
    // An impulse is scaled by the inverse mass: 4 x 0.25 adds 1 to the velocity.
    body.AddImpulse(glm::vec3(4.0f, 0.0f, 0.0f));
    EXPECT_EQ(body.GetVelocity(), glm::vec3(1.0f, 0.0f, 0.0f));

    owner.SetDestructible(true);
    box.SetVoxelPreciseCollision(true);
    EXPECT_TRUE(owner.IsDestructible());
    // Switching voxel precision off clears the owner's destructible flag, even though the flag was
    // set directly beforehand.
    box.SetVoxelPreciseCollision(false);
    EXPECT_FALSE(owner.IsDestructible());
}

// Sizes that no world can hold (a damaged or hostile file) are refused with a logged error.
TEST_F(PhysicsComponentTest, NonFiniteAndAbsurdBoxSizesAreRefused)
{
    Entity* pEntity = AddBox(glm::vec3(8.0f), glm::vec3(2.0f), false);
    BoxCollider* pBox = BoxOf(pEntity);
    const float fInfinity = std::numeric_limits<float>::infinity();
    // The cases cover NaN, both infinities and finite values that are too large; -1025 shows that
    // the magnitude is checked and not the signed value.
    const glm::vec3 refused[] = {{std::nanf(""), 1.0f, 1.0f}, {1.0f, fInfinity, 1.0f}, {1.0f, 1.0f, -fInfinity},
                                 {1.0e30f, 1.0f, 1.0f}, {1.0f, -1025.0f, 1.0f}};
    for (const glm::vec3& size : refused)
    {
        const size_t uiEntries = m_Application.GetLogger().GetEntries().size();
        rttr::type::get(*pBox).get_property("Size").set_value(*pBox, size);
        pBox->SetSize(&size);
        EXPECT_EQ(pBox->GetBoxSize(), glm::vec3(2.0f));
        EXPECT_EQ(pBox->GetHalfSize(), glm::vec3(1.0f));
        const auto& vEntries = m_Application.GetLogger().GetEntries();
        // Both routes, the property and SetSize, must log their own refusal, hence two new entries
        // per size.
        ASSERT_EQ(vEntries.size(), uiEntries + 2);
        EXPECT_EQ(vEntries.back()->m_Level, 2);
        EXPECT_EQ(vEntries.back()->m_sCategory, "Physics");
    }
    // The limit itself is still accepted, and a negative size is judged by its magnitude and
    // stored positive.
    pBox->SetBoxSize(glm::vec3(-BoxCollider::kMaxSize, 1.0f, BoxCollider::kMaxSize));
    EXPECT_EQ(pBox->GetBoxSize(), glm::vec3(BoxCollider::kMaxSize, 1.0f, BoxCollider::kMaxSize));
}

TEST_F(PhysicsComponentTest, ABodyCachesItsColliderOnlyWhenItsEntityHasOne)
{
    Entity* pWithBox = AddBox(glm::vec3(8.0f), glm::vec3(2.0f), true);
    auto* pBare = new Entity(&m_World);
    PhysicsBody* pLonely = pBare->AddComponent<PhysicsBody>();
    m_World.AddEntity(pBare);
    Steps();
    EXPECT_EQ(BodyOf(pWithBox)->GetCollider(), BoxOf(pWithBox));
    // A body without a collider is switched off once the world has activated it.
    EXPECT_FALSE(pLonely->GetEnabled());
    EXPECT_EQ(pLonely->GetCollider(), nullptr);
    // Gravity has moved the box down by 294.3 / 3600, about 0.08, in this step, yet its cell still
    // reads 8.
    EXPECT_EQ(BoxOf(pWithBox)->GetGridCell(), glm::vec3(8.0f));
}
} // namespace
