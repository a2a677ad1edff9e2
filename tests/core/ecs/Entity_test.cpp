/*
 * Covers identity, tags, enabling, parenting, destruction, components and reflection of entities.
 * Tests on plain state use entities on the stack, while those that need the world's processing use
 * AddNamed. Component additions and removals are only queued, and World::PreTick carries them out,
 * so a test calls it between a change and the check on its outcome. Hook order is read from the
 * shared call list, which tests clear once their preparation is done.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <rttr/type>

#include "EcsTestSupport.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/components/VoxRenderer.h"

namespace
{
using EntityTest = EcsTest;

TEST_F(EntityTest, NameIsEntityFollowedByTheIdAndIdsAreConsecutive)
{
    Entity first(&m_World);
    Entity second(&m_World);
    EXPECT_EQ(first.GetName(), "Entity" + std::to_string(first.GetId()));
    EXPECT_EQ(second.GetId(), first.GetId() + 1);
    // A new entity already owns its Transform, without waiting for a frame. Asked for the
    // Transform beside it, that Transform returns null rather than itself.
    EXPECT_EQ(first.GetComponents().size(), 1u);
    EXPECT_EQ(first.GetComponents().front(), first.GetTransform());
    EXPECT_EQ(first.GetTransform()->GetTransform(), nullptr);
}

TEST_F(EntityTest, RaisingTheIdCounterSkipsReadIdsAndNeverLowersIt)
{
    // Peeking uses up no id. If the next id is 10, the counter is raised past 51, the next entity
    // gets 52, and the call with 5 changes nothing, so 53 follows. Ids continue from test to test,
    // so the checks are relative.
    const uint64_t uiNext = Entity::PeekNextId();
    Entity::RaiseIdCounterPast(uiNext + 41);
    EXPECT_EQ(Entity(&m_World).GetId(), uiNext + 42);
    Entity::RaiseIdCounterPast(5);
    EXPECT_EQ(Entity(&m_World).GetId(), uiNext + 43);
}

TEST_F(EntityTest, TagsAreExactAndNotDuplicated)
{
    Entity entity(&m_World);
    entity.AddTag("Enemy");
    entity.AddTag("Enemy");
    EXPECT_EQ(entity.GetTags().size(), 1u);
    EXPECT_TRUE(entity.HasTag("Enemy"));
    EXPECT_FALSE(entity.HasTag("enemy"));
}

TEST_F(EntityTest, EnabledInHierarchyNeedsEveryAncestorAndHooksSeeTheOldValue)
{
    RecordingEntity grandparent(&m_World), parent(&m_World), child(&m_World);
    child.SetName("Child");
    parent.SetParent(&grandparent);
    child.SetParent(&parent);
    grandparent.SetEnabled(false);
    // Drops what disabling the grandparent recorded.
    Calls().clear();
    // Without an argument only the entity's own flag counts; with true, one disabled ancestor is
    // enough for a negative answer.
    EXPECT_TRUE(child.IsEnabled());
    EXPECT_FALSE(child.IsEnabled(true));

    // The child's own flag is already set, so this is no change and calls no hook, even though the
    // grandparent keeps it disabled in the hierarchy.
    child.SetEnabled(true);
    EXPECT_TRUE(Calls().empty());
    child.SetEnabled(false);
    // Repeats the stored value, so OnDisabled appears only once in the list.
    child.SetEnabled(false);
    child.SetEnabled(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Child.OnDisabled", "Child.OnEnabled"}));
}

TEST_F(EntityTest, StaticChangeFiresOnlyOnAChange)
{
    Entity entity(&m_World);
    std::vector<bool> vFired;
    entity.OnStaticChanged.Subscribe(Delegate<Entity*, bool>([&](Entity*, bool bStatic) { vFired.push_back(bStatic); }, this));
    entity.SetStatic(true);
    entity.SetStatic(true);
    entity.SetStatic(false);
    EXPECT_EQ(vFired, (std::vector<bool>{true, false}));
}

TEST_F(EntityTest, DestructibleAndVoxelPreciseCollisionAreTied)
{
    Entity* pEntity = AddNamed("Crate");
    BoxCollider* pCollider = pEntity->AddComponent<BoxCollider>();
    m_World.PreTick();

    // The rule is that a destructible entity has a voxel-precise collider. Switching destructible
    // on therefore switches precision on, and switching precision off ends destructibility. The
    // two opposite changes leave the other flag as it is.
    pEntity->SetDestructible(true);
    EXPECT_TRUE(pCollider->IsVoxelPreciseCollision());
    pEntity->SetDestructible(false);
    EXPECT_TRUE(pCollider->IsVoxelPreciseCollision());

    pEntity->SetDestructible(true);
    pCollider->SetVoxelPreciseCollision(false);
    EXPECT_FALSE(pEntity->IsDestructible());
    pCollider->SetVoxelPreciseCollision(true);
    EXPECT_FALSE(pEntity->IsDestructible());
}

// --- Parents and children -------------------------------------------------------------------------

struct Family
{
    // Builds the chain grandparent, entity, child, grandchild, each the parent of the next.
    explicit Family(World* pWorld) : grandparent(pWorld), entity(pWorld), child(pWorld), grandchild(pWorld)
    {
        entity.SetParent(&grandparent);
        child.SetParent(&entity);
        grandchild.SetParent(&child);
    }
    // Members are destroyed in reverse order, so in the chain as built each entity goes before its
    // parent.
    Entity grandparent, entity, child, grandchild;
};

TEST_F(EntityTest, SetParentToItselfIsRefused)
{
    Family family(&m_World);
    family.entity.SetParent(&family.entity);
    // Both directions of the link are checked, since a refused call must change neither the parent
    // pointer nor a child list.
    EXPECT_EQ(family.entity.GetParent(), &family.grandparent);
    EXPECT_EQ(family.grandparent.GetChildren(), std::vector<Entity*>{&family.entity});
    EXPECT_EQ(family.entity.GetChildren(), std::vector<Entity*>{&family.child});
}

TEST_F(EntityTest, SetParentToADescendantLiftsTheChildOnTheWayToTheOldPlace)
{
    struct Case
    {
        const char* szName;
        bool bWithGrandparent;
        bool bToGrandchild;
    };
    // Simply attaching the entity below its own descendant would close a loop. Instead its direct
    // child on that path takes over its old place. With the grandchild as target, grandparent >
    // entity > child > grandchild becomes grandparent > child > grandchild > entity. With the
    // child as target, the entity ends up beside the grandchild. Without a grandparent the child
    // becomes a root.
    for (const Case& test : {Case{"child, under a parent", true, false}, Case{"child, as a root", false, false},
                             Case{"grandchild, under a parent", true, true}})
    {
        SCOPED_TRACE(test.szName);
        Family family(&m_World);
        if (!test.bWithGrandparent)
            family.entity.SetParent(nullptr);
        Entity* pNewParent = test.bToGrandchild ? &family.grandchild : &family.child;
        Entity* pExpectedFormerParent = test.bWithGrandparent ? &family.grandparent : nullptr;

        family.entity.SetParent(pNewParent);

        EXPECT_EQ(family.entity.GetParent(), pNewParent);
        // The entity is appended as the last child, and exactly once.
        EXPECT_EQ(pNewParent->GetChildren().back(), &family.entity);
        EXPECT_EQ(std::count(pNewParent->GetChildren().begin(), pNewParent->GetChildren().end(), &family.entity), 1);
        EXPECT_EQ(family.child.GetParent(), pExpectedFormerParent);
        EXPECT_TRUE(family.entity.GetChildren().empty());
        if (test.bWithGrandparent)
        {
            EXPECT_EQ(family.grandparent.GetChildren(), std::vector<Entity*>{&family.child});
        }
        if (test.bToGrandchild)
        {
            // Only the link between entity and child is cut; the rest of the path stays joined.
            EXPECT_EQ(family.grandchild.GetParent(), &family.child);
        }
    }
}

TEST_F(EntityTest, SetParentKeepsTheWorldPlaceAndRederivesTheLocalValues)
{
    Entity parent(&m_World), entity(&m_World);
    parent.GetTransform()->SetPosition(glm::vec3(10.0f, 0.0f, 0.0f), false);
    parent.GetTransform()->SetRotation(glm::vec3(0.0f, 90.0f, 0.0f), false);
    // No frame runs in this test, so the matrices are brought up to date by hand before the parent
    // changes.
    parent.GetTransform()->UpdateMatrices();
    entity.GetTransform()->SetPosition(glm::vec3(10.0f, 0.0f, -1.0f), false);
    entity.GetTransform()->SetRotation(glm::vec3(0.0f, 90.0f, 0.0f), false);
    entity.GetTransform()->UpdateMatrices();

    // The entity lies (0, 0, -1) from the parent. A turn of 90 degrees about y takes the local x
    // axis to world -z, so the local position is (1, 0, 0). Both have the same rotation, which
    // leaves local angles of zero, while the world forward stays on +x.
    entity.SetParent(&parent);
    const Transform& transform = *entity.GetTransform();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(transform.GetWorldPosition()[axis], (glm::vec3(10.0f, 0.0f, -1.0f))[axis], 1e-4f);
        EXPECT_NEAR(transform.GetLocalPosition()[axis], (glm::vec3(1.0f, 0.0f, 0.0f))[axis], 1e-4f);
        EXPECT_NEAR(transform.GetLocalEulerAngles()[axis], 0.0f, 1e-2f);
        EXPECT_NEAR(transform.GetForward()[axis], (glm::vec3(1.0f, 0.0f, 0.0f))[axis], 1e-4f);
    }

    // Without a parent, local and world values are the same again, so local x goes from 1 back to
    // 10.
    entity.SetParent(nullptr);
    EXPECT_TRUE(parent.GetChildren().empty());
    EXPECT_NEAR(entity.GetTransform()->GetWorldPosition().z, -1.0f, 1e-4f);
    EXPECT_NEAR(entity.GetTransform()->GetLocalPosition().x, 10.0f, 1e-4f);
}

TEST_F(EntityTest, DestroyingAParentTearsDownTheWholeSubtreeOnce)
{
    Entity* pRoot = AddNamed("Root");
    Entity* pChild = AddNamed("Child");
    Entity* pGrandchild = AddNamed("Grandchild");
    Entity* pSibling = AddNamed("Sibling");
    pChild->SetParent(pRoot);
    pGrandchild->SetParent(pChild);
    pSibling->SetParent(pRoot);
    m_World.PreTick();

    std::vector<std::string> vDestroyed;
    for (Entity* pEntity : {pRoot, pChild, pGrandchild, pSibling})
        pEntity->OnDestroy.Subscribe(Delegate<Entity*>([&](Entity* p) { vDestroyed.push_back(p->GetName()); }, this));

    // The repeated Destroy and the removal of a child that is already going must add no event and
    // no second entry in the delete list.
    pRoot->Destroy();
    pRoot->Destroy();
    m_World.RemoveEntity(pChild);
    // The events run the other way round from the delete list: a parent announces itself before
    // its children, and Grandchild comes before Sibling because Child's subtree is finished first.
    EXPECT_EQ(vDestroyed, (std::vector<std::string>{"Root", "Child", "Grandchild", "Sibling"}));
    // Each entity joins the delete list after its own subtree.
    EXPECT_EQ(m_World.GetEntitiesToDelete(), (std::vector<Entity*>{pGrandchild, pChild, pSibling, pRoot}));
    // The links are cut at once, although the entities themselves stay until the next PreTick.
    EXPECT_TRUE(pRoot->GetChildren().empty());
    EXPECT_EQ(pChild->GetParent(), nullptr);

    std::vector<Entity*> vRemoved;
    m_World.OnEntityRemoved.Subscribe(Delegate<Entity*>([&](Entity* p) { vRemoved.push_back(p); }, this));
    // The queued entities leave the world here, each with one OnEntityRemoved.
    m_World.PreTick();
    EXPECT_EQ(vRemoved.size(), 4u);
    EXPECT_TRUE(m_World.GetEntities().empty());
}

// --- Components -----------------------------------------------------------------------------------

TEST_F(EntityTest, OneComponentOfEachExactType)
{
    Entity* pEntity = AddNamed("E");
    // The entity has had a Transform since its construction, so a second one is refused with null.
    EXPECT_EQ(pEntity->AddComponent<Transform>(), nullptr);
    // This request has no effect: the last check of the test finds the Transform still in first
    // place after a PreTick.
    pEntity->RemoveComponent(pEntity->GetTransform());
    BoxCollider* pBox = pEntity->AddComponent<BoxCollider>();
    ASSERT_NE(pBox, nullptr);
    // The first box is still pending here, so the duplicate check has to look at pending
    // components too. The same call after PreTick tests it against active ones.
    EXPECT_EQ(pEntity->AddComponent<BoxCollider>(), nullptr);
    // Sharing the base class Collider does not make this a duplicate, because only the exact class
    // counts.
    EXPECT_NE(pEntity->AddComponent<OtherCollider>(), nullptr);
    m_World.PreTick();
    EXPECT_EQ(pEntity->AddComponent<BoxCollider>(), nullptr);
    // A query by base class takes derived components, and the box was added before the other
    // collider, so it is found first.
    EXPECT_EQ(pEntity->GetComponent<Collider>(), pBox);
    EXPECT_EQ(pEntity->GetComponentByType(rttr::type::get<Collider>()), pBox);
    // A pointer type is treated like the class it points to.
    EXPECT_EQ(pEntity->GetComponentByType(rttr::type::get<Collider*>()), pBox);
    EXPECT_EQ(pEntity->GetComponentByType(rttr::type::get<RecordingComponent>()), nullptr);
    EXPECT_EQ(pEntity->GetComponents().front(), pEntity->GetTransform());
}

TEST_F(EntityTest, FindComponentAlsoSearchesTheRemovalQueueAndThePendingList)
{
    Entity* pEntity = AddNamed("E");
    BoxCollider* pBox = pEntity->AddComponent<BoxCollider>();
    // GetComponent does not see a pending component; FindComponent does.
    EXPECT_EQ(pEntity->GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(pEntity->FindComponent<BoxCollider>(), pBox);
    m_World.PreTick();
    pEntity->RemoveComponent(pBox);
    // Removal is carried out by the next PreTick, so until then both lookups still return the box.
    EXPECT_EQ(pEntity->GetComponent<BoxCollider>(), pBox);
    EXPECT_EQ(pEntity->FindComponent<BoxCollider>(), pBox);
    m_World.PreTick();
    EXPECT_EQ(pEntity->FindComponent<BoxCollider>(), nullptr);
}

TEST_F(EntityTest, ARendererIsFoundByItsExactClassAmongOtherComponents)
{
    Entity* pEntity = AddNamed("E");
    pEntity->AddComponent<BoxCollider>();
    // The collider is already pending at this point and must not be taken for a renderer.
    EXPECT_EQ(pEntity->FindComponent<VoxRenderer>(), nullptr);
    auto* pRenderer = pEntity->AddComponent<VoxRenderer>();
    EXPECT_EQ(pEntity->FindComponent<VoxRenderer>(), pRenderer) << "pending";
    m_World.PreTick();
    EXPECT_EQ(pEntity->GetComponent<VoxRenderer>(), pRenderer) << "active, after the Transform and the collider";
}

TEST_F(EntityTest, RemovingAPendingComponentIsIgnored)
{
    Entity* pEntity = AddNamed("E");
    auto* pComponent = pEntity->AddComponent<RecordingComponent>();
    int iDestroyed = 0;
    pComponent->OnDestroy.Subscribe(Delegate<Component*>([&](Component*) { ++iDestroyed; }, this));
    // The component is not active yet, so the request is dropped rather than kept: PreTick then
    // activates the component as usual, and OnDestroy never fires.
    pEntity->RemoveComponent(pComponent);
    m_World.PreTick();
    EXPECT_EQ(iDestroyed, 0);
    EXPECT_EQ(pEntity->GetComponent<RecordingComponent>(), pComponent);
}

TEST_F(EntityTest, RemovingARequiredComponentDisablesItsDependantsOnceAtTheNextUpdate)
{
    Entity* pEntity = AddNamed("E");
    BoxCollider* pBox = pEntity->AddComponent<BoxCollider>();
    auto* pDependant = pEntity->AddComponent<NeedsBoxCollider>();
    m_World.PreTick();
    ASSERT_TRUE(pDependant->GetEnabled());
    Calls().clear();

    pEntity->RemoveComponent(pBox);
    // A second request for the same box must not disable the dependant twice, which the single
    // OnDisabled below confirms.
    pEntity->RemoveComponent(pBox);
    EXPECT_TRUE(pDependant->GetEnabled());
    m_World.PreTick();
    EXPECT_FALSE(pDependant->GetEnabled());
    EXPECT_EQ(Calls(), std::vector<std::string>{"E.Component.OnDisabled"});

    // The box is gone, so enabling is refused and the flag stays false.
    pDependant->SetEnabled(true);
    EXPECT_FALSE(pDependant->GetEnabled());
}

TEST_F(EntityTest, RequirementRulesAtActivation)
{
    struct Case
    {
        const char* szName;
        bool bAddBox;
        bool bAddOtherCollider;
        bool bBoxAFrameLater;
        bool bExpectEnabled;
    };
    // In the first row the box is added after its dependant and still counts, so the order of
    // additions within a frame does not matter. OtherCollider shows that a requirement asks for
    // the exact class, not a common base.
    for (const Case& test : {Case{"added together with the box", true, false, false, true},
                             Case{"another collider class", false, true, false, false},
                             Case{"nothing", false, false, false, false},
                             Case{"box only pending when enabled", false, false, true, false}})
    {
        SCOPED_TRACE(test.szName);
        // All rows name their entity E, so entries of an earlier row would look like this one's.
        Calls().clear();
        Entity* pEntity = AddNamed("E");
        if (test.bAddOtherCollider)
            pEntity->AddComponent<OtherCollider>();
        auto* pDependant = pEntity->AddComponent<NeedsBoxCollider>();
        if (test.bAddBox)
            pEntity->AddComponent<BoxCollider>();
        m_World.PreTick();
        EXPECT_EQ(pDependant->GetEnabled(), test.bExpectEnabled);
        if (!test.bExpectEnabled)
        {
            // The requirement is checked before Awake, and a component disabled by it is still
            // awakened.
            EXPECT_EQ(Calls(), (std::vector<std::string>{"E.Component.OnDisabled", "E.Component.Awake"}));
        }
        if (test.bBoxAFrameLater)
        {
            pEntity->AddComponent<BoxCollider>();
            pDependant->SetEnabled(true);
            // A box that is only pending does not meet the requirement. After the PreTick below it
            // is active, and the same call succeeds.
            EXPECT_FALSE(pDependant->GetEnabled());
            m_World.PreTick();
            pDependant->SetEnabled(true);
            EXPECT_TRUE(pDependant->GetEnabled());
        }
        // Removes this row's entity before the next row adds its own.
        pEntity->Destroy();
        m_World.PreTick();
    }
}

TEST_F(EntityTest, AComponentRequiringItsOwnClassIsNeverSatisfiedByItself)
{
    struct NeedsItsOwnClass : RecordingComponent
    {
        explicit NeedsItsOwnClass(Entity* pOwner) : RecordingComponent(pOwner)
        {
            // An entity refuses a second component of the same exact class, and a component does
            // not count for itself, so this requirement can never be met and the component stays
            // disabled.
            m_vRequiredTypes.push_back(rttr::type::get<NeedsItsOwnClass>());
        }
        RTTR_ENABLE(RecordingComponent)
    };
    Entity* pEntity = AddNamed("E");
    auto* pComponent = pEntity->AddComponent<NeedsItsOwnClass>();
    m_World.PreTick();
    EXPECT_FALSE(pComponent->HasRequiredComponent(rttr::type::get<NeedsItsOwnClass>()));
    EXPECT_FALSE(pComponent->GetEnabled());
}

TEST_F(EntityTest, ComponentSetEnabledStoresBeforeTheHookAndCallsItOnChangesOnly)
{
    Entity* pEntity = AddNamed("E");
    auto* pComponent = pEntity->AddComponent<RecordingComponent>();
    m_World.PreTick();
    // Activation records an Awake, which is dropped here to leave only the effects of SetEnabled.
    Calls().clear();
    pComponent->SetEnabled(false);
    pComponent->SetEnabled(false);
    pComponent->SetEnabled(true);
    pComponent->SetEnabled(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"E.Component.OnDisabled", "E.Component.OnEnabled"}));
}

TEST_F(EntityTest, ReflectionRegistersTheSevenPropertiesWithTheirAccess)
{
    const rttr::type type = rttr::type::get<Entity>();
    EXPECT_EQ(type.get_name(), "Entity");
    std::vector<std::string> vLabels;
    for (const rttr::property& property : type.get_properties())
        vLabels.push_back(std::string(property.get_name()));
    // The list is compared in registration order, so moving a property fails the test as much as
    // renaming one.
    EXPECT_EQ(vLabels, (std::vector<std::string>{"ID", "Name", "Enabled", "Static", "Destructible", "Tags", "Persistent"}));
    EXPECT_EQ(type.get_property("ID").get_metadata("RttrAccessModifier").get_value<RttrAccessModifier>(), RAM_HIDDEN);
    EXPECT_EQ(type.get_property("Name").get_metadata("RttrAccessModifier").get_value<RttrAccessModifier>(), RAM_VISIBLE);

    // The fixture's world is a TestWorld; the cast gives the argument the type World*, which the
    // registered constructor takes.
    rttr::variant created = type.create({static_cast<World*>(&m_World)});
    ASSERT_TRUE(created.is_type<Entity*>());
    Entity* pEntity = created.get_value<Entity*>();
    // Reflection writes through the pointer held in the variant, and set_value returns true only
    // if the value was accepted.
    EXPECT_TRUE(type.get_property("Name").set_value(pEntity, std::string("Crate")));
    EXPECT_EQ(pEntity->GetName(), "Crate");
    EXPECT_TRUE(type.get_property("Enabled").set_value(pEntity, false));
    EXPECT_FALSE(pEntity->IsEnabled());
    // The entity was created as a raw pointer and never added to the world, so the test has to
    // delete it.
    delete pEntity;
}
} // namespace
