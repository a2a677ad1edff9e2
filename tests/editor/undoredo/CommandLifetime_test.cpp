/*
 * Checks that editor commands still reach the right objects after those objects were destroyed and
 * made again. A parameterized test runs each command kind through the same steps: apply it,
 * destroy and restore the subject, then undo and redo it on the restored one. The subject is
 * looked up by its id after each step, since its address does not last. The smaller tests cover
 * refused adds, missing parents, removed components and objects that belong to no world.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "CommandTestWorld.h"
#include "core/ecs/Transform.h"
#include "editor/UserSettings.h"
#include "editor/undoredo/EditorComponentCommand.h"
#include "editor/undoredo/EditorEntityCommand.h"
#include "editor/undoredo/EditorFunctionCommand.h"
#include "editor/undoredo/EditorPropertyCommand.h"

namespace
{
// Each command kind is made for the entity "Subject" (child of "Holder", with a Marker), and its
// effect is read back as text from whatever entity now carries the subject's id. References point at
// the subject itself where they can, so that a kept address would be read after it was freed.
struct CommandKind
{
    std::string sName;
    // Returns a new command that the history takes over on Push.
    std::function<BaseCommand*(Entity* pSubject, Entity* pHolder)> make;
    std::function<std::string(Entity* pSubject)> state;
};

// Answers with a text of its own when the Marker is missing, which is the expected state after the
// remove command and keeps the reader from being called on null.
std::string MarkerState(Entity* pSubject, const std::function<std::string(Marker&)>& read)
{
    Marker* pMarker = pSubject->GetComponent<Marker>();
    return pMarker ? read(*pMarker) : "no marker";
}

rttr::property MarkerProperty(const char* szName) { return rttr::type::get<Marker>().get_property(szName); }

const std::vector<CommandKind>& Kinds()
{
    // The lambdas look up reflected properties only when a test runs them, not when the list is
    // built.
    static const std::vector<CommandKind> vKinds{
        {"add component", [](Entity* pSubject, Entity*) {
             return EditorComponentCommand::CreateAdd(pSubject, rttr::type::get<Badge>());
         },
         [](Entity* pSubject) { return std::string(pSubject->GetComponent<Badge>() ? "badge" : "none"); }},
        {"remove component",
         [](Entity* pSubject, Entity*) { return EditorComponentCommand::CreateRemove(pSubject->GetComponent<Marker>()); },
         [](Entity* pSubject) {
             // The level is set to 3 before the removal, so undoing has to bring back "3" and not
             // just any Marker.
             return MarkerState(pSubject, [](Marker& marker) { return std::to_string(marker.m_iLevel); });
         }},
        {"re-parent", [](Entity* pSubject, Entity*) { return EditorFunctionCommand::CreateReparent(pSubject, nullptr); },
         [](Entity* pSubject) { return pSubject->GetParent() ? pSubject->GetParent()->GetName() : "root"; }},
        {"set matrix",
         [](Entity* pSubject, Entity*) {
             // Takes the matrix to apply first and the current world matrix second, which is the
             // one undo goes back to.
             return EditorFunctionCommand::CreateSetMatrix(
                 pSubject, glm::translate(glm::mat4(1.0f), glm::vec3(4.0f, 5.0f, 6.0f)),
                 pSubject->GetTransform()->GetWorldMatrix());
         },
         [](Entity* pSubject) {
             // The matrices are brought up to date before the world position is read from them, so
             // that the text shows the position just set.
             pSubject->GetTransform()->UpdateMatrices();
             const glm::vec3 position = pSubject->GetTransform()->GetWorldPosition();
             return std::to_string(position.x) + "," + std::to_string(position.y) + "," + std::to_string(position.z);
         }},
        {"entity property",
         [](Entity* pSubject, Entity*) {
             return new EditorPropertyCommand(rttr::instance(pSubject), rttr::type::get<Entity>().get_property("Name"),
                                              std::string("Renamed"));
         },
         [](Entity* pSubject) { return pSubject->GetName(); }},
        {"component property",
         [](Entity* pSubject, Entity*) {
             return new EditorPropertyCommand(rttr::instance(pSubject->GetComponent<Marker>()), MarkerProperty("Level"),
                                              int32_t{9});
         },
         [](Entity* pSubject) {
             return MarkerState(pSubject, [](Marker& marker) { return std::to_string(marker.m_iLevel); });
         }},
        {"entity reference value",
         [](Entity* pSubject, Entity*) {
             // The subject refers to itself, so after it is made again the reference has to lead
             // to the new object, not to the address held when the command was created.
             return new EditorPropertyCommand(rttr::instance(pSubject->GetComponent<Marker>()), MarkerProperty("Target"),
                                              pSubject);
         },
         [](Entity* pSubject) {
             return MarkerState(pSubject, [](Marker& marker) {
                 // Reading the name follows the pointer, which is what exposes a reference that
                 // was not renewed.
                 return marker.m_pTarget ? marker.m_pTarget->GetName() : std::string("null");
             });
         }},
        {"component reference value",
         [](Entity* pSubject, Entity*) {
             // The same case for a component: the subject's own Transform is replaced along with
             // it.
             return new EditorPropertyCommand(rttr::instance(pSubject->GetComponent<Marker>()), MarkerProperty("Anchor"),
                                              pSubject->GetTransform());
         },
         [](Entity* pSubject) {
             return MarkerState(pSubject, [](Marker& marker) {
                 return marker.m_pAnchor ? marker.m_pAnchor->GetOwner()->GetName() : std::string("null");
             });
         }},
        {"entity reference list",
         [](Entity* pSubject, Entity* pHolder) {
             // The list mixes another entity, a null and the subject itself. The expected text is
             // "Holder;null;Subject;", so the null has to keep its place.
             return new EditorPropertyCommand(rttr::instance(pSubject->GetComponent<Marker>()),
                                              MarkerProperty("Followers"),
                                              std::vector<Entity*>{pHolder, nullptr, pSubject});
         },
         [](Entity* pSubject) {
             return MarkerState(pSubject, [](Marker& marker) {
                 std::string sNames;
                 for (const Entity* pFollower : marker.m_vFollowers)
                     sNames += (pFollower ? pFollower->GetName() : std::string("null")) + ";";
                 return sNames;
             });
         }},
        {"value object field",
         [](Entity* pSubject, Entity*) {
             // The edited field lies in a value object inside the Marker, so the command gets the
             // path from the component to that object as well as the field. The value goes from 1
             // to 42.
             return new EditorPropertyCommand(rttr::instance(pSubject->GetComponent<Marker>()),
                                              {MarkerProperty("Strength")},
                                              rttr::type::get<Strength>().get_property("Power"), int32_t{42});
         },
         [](Entity* pSubject) {
             return MarkerState(pSubject, [](Marker& marker) { return std::to_string(marker.m_Strength.m_iPower); });
         }},
    };
    return vKinds;
}

class CommandLifetimeTest : public CommandTest, public ::testing::WithParamInterface<CommandKind>
{
};

// The subject is destroyed and re-created by a later command, freeing every object the first command
// saw; the first command must then act on the re-created objects, and on nothing once they are gone.
TEST_P(CommandLifetimeTest, ActsOnTheRecreatedObjectsAndOnNothingOnceTheyAreGone)
{
    const CommandKind& kind = GetParam();
    Entity* pHolder = Add("Holder");
    Entity* pSubject = Add("Subject", pHolder);
    pSubject->AddComponent<Marker>()->m_iLevel = 3;
    pSubject->GetTransform()->SetPosition(glm::vec3(1.0f, 2.0f, 3.0f), false);
    // The id stays the same when the entity is made again, while the pointers become invalid. From
    // the destroy command on, the subject is reached only through Live.
    const uint64_t uiId = pSubject->GetId();
    Frame();

    const std::string sBefore = kind.state(pSubject);
    m_History.Push(kind.make(pSubject, pHolder));
    Frame();
    const std::string sAfter = kind.state(Live(uiId));
    // A command without a visible effect would make the comparisons below pass for nothing.
    EXPECT_NE(sAfter, sBefore);

    // The destroy command sits on top of the tested one, so undoing once restores the subject and
    // undoing twice also reverses the tested command.
    m_History.Push(EditorEntityCommand::CreateDestroy(Host(), Live(uiId)));
    Frame();
    // Each round makes the subject again and destroys it again, so the addresses are replaced more
    // than once. The loop ends with the subject destroyed and both commands in effect.
    for (int iRound = 0; iRound < 2; ++iRound)
    {
        m_History.Undo();
        Frame();
        m_History.Redo();
        Frame();
    }
    m_History.Undo();
    Frame();
    ASSERT_NE(Live(uiId), nullptr);
    // The restored subject must carry the tested command's effect before that command is touched
    // again.
    EXPECT_EQ(kind.state(Live(uiId)), sAfter);

    // This is the first call that makes the tested command act on an object it has not seen
    // before.
    m_History.Undo();
    Frame();
    EXPECT_EQ(kind.state(Live(uiId)), sBefore);
    m_History.Redo();
    Frame();
    EXPECT_EQ(kind.state(Live(uiId)), sAfter);

    // Destroys the subject outside the history, so no command can bring it back.
    Live(uiId)->Destroy();
    Frame();
    // One command is in effect here: the first Undo reverses it, the second finds nothing left,
    // and the Redo applies it again. All of this runs without a subject and must not create one.
    m_History.Undo();
    m_History.Undo();
    m_History.Redo();
    Frame();
    EXPECT_EQ(Live(uiId), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CommandLifetimeTest, ::testing::ValuesIn(Kinds()),
                         [](const ::testing::TestParamInfo<CommandKind>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "re-parent" becomes "re_parent" and "add component" becomes
                             // "add_component".
                             std::string sName = info.param.sName;
                             for (char& c : sName)
                                 c = c == ' ' || c == '-' ? '_' : c;
                             return sName;
                         });

using ComponentCommandTest = CommandTest;

TEST_F(ComponentCommandTest, ARefusedDuplicateAddKeepsNoComponentAndItsUndoRemovesNothing)
{
    Entity* pEntity = Add("Crate");
    pEntity->AddComponent<Marker>()->m_iLevel = 5;
    Frame();
    // The entity already has a Marker, so the add is refused; the command still enters the
    // history.
    m_History.Push(EditorComponentCommand::CreateAdd(pEntity, rttr::type::get<Marker>()));
    auto* pCommand = static_cast<EditorComponentCommand*>(m_History.At(0));
    // The command has to remember the refusal, or its undo would remove the Marker that was there
    // before.
    EXPECT_FALSE(pCommand->IsInEffect());
    Frame();
    m_History.Undo();
    Frame();
    ASSERT_NE(pEntity->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(pEntity->GetComponent<Marker>()->m_iLevel, 5);
    // Two components remain: the Marker and the one an entity has without it.
    EXPECT_EQ(pEntity->GetComponents().size(), 2u);
}

TEST_F(ComponentCommandTest, ReAddingRestoresTheValuesTheComponentHadWhenRemoved)
{
    Entity* pEntity = Add("Crate");
    pEntity->AddComponent<Marker>()->m_iLevel = 5;
    Frame();
    m_History.Push(EditorComponentCommand::CreateRemove(pEntity->GetComponent<Marker>()));
    Frame();
    EXPECT_EQ(pEntity->GetComponent<Marker>(), nullptr);
    // Undoing creates a new component, so the level of 5 can only come from what the command
    // stored on removal.
    m_History.Undo();
    Frame();
    ASSERT_NE(pEntity->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(pEntity->GetComponent<Marker>()->m_iLevel, 5);
}

using FunctionCommandTest = CommandTest;

TEST_F(FunctionCommandTest, DroppingAChildOnItsRootAndUndoingGivesItBackItsParent)
{
    Entity* pRoot = Add("Root");
    Entity* pChild = Add("Child", pRoot);
    Frame();
    m_History.Push(EditorFunctionCommand::CreateReparent(pChild, nullptr));
    // The change is visible at once, without a frame in between.
    EXPECT_EQ(pChild->GetParent(), nullptr);
    m_History.Undo();
    EXPECT_EQ(pChild->GetParent(), pRoot);
    // The parent's list is checked too, since both sides of the link have to be restored and the
    // child must be listed once.
    EXPECT_EQ(ChildNames(pRoot), (std::vector<std::string>{"Child"}));
}

TEST_F(FunctionCommandTest, AParentThatIsGoneLeavesTheChildWhereItIs)
{
    Entity* pOld = Add("Old");
    Entity* pNew = Add("New");
    Entity* pChild = Add("Child", pOld);
    Frame();
    m_History.Push(EditorFunctionCommand::CreateReparent(pChild, pNew));
    pOld->RemoveChild(pChild);
    pOld->Destroy();
    Frame();
    // Undoing would need the old parent, which is gone. The child then stays under the new one and
    // does not become a root.
    m_History.Undo();
    EXPECT_EQ(pChild->GetParent(), pNew);
}

using PropertyCommandTest = CommandTest;

TEST_F(PropertyCommandTest, AnObjectOutsideEveryWorldIsEditedInPlaceAndAValueObjectWithoutPathIsLeftAlone)
{
    UserSettings settings;
    settings.SetAutoSaveTime(5);
    // The settings are neither an entity nor a component, so there is no id to find them by and
    // the command works on this very object.
    m_History.Push(new EditorPropertyCommand(rttr::instance(settings),
                                             rttr::type::get<UserSettings>().get_property("Auto-Save Time(in seconds)"),
                                             uint32_t{30}));
    EXPECT_EQ(settings.GetAutoSaveTime(), 30u);
    m_History.Undo();
    EXPECT_EQ(settings.GetAutoSaveTime(), 5u);

    Strength value;
    Entity* pOwner = Add("Owner");
    value.SetOwner(pOwner);
    // The value object has an owner but the command gets no path to it, so the edit is dropped and
    // the power stays at 1.
    m_History.Push(
        new EditorPropertyCommand(rttr::instance(value), rttr::type::get<Strength>().get_property("Power"), int32_t{8}));
    EXPECT_EQ(value.m_iPower, 1);
}

TEST_F(PropertyCommandTest, AnEditedComponentThatIsGoneChangesNothing)
{
    Entity* pEntity = Add("Crate");
    pEntity->AddComponent<Marker>();
    Frame();
    m_History.Push(new EditorPropertyCommand(rttr::instance(pEntity->GetComponent<Marker>()), MarkerProperty("Level"),
                                             int32_t{6}));
    // Removes the component without a command, so the history still holds an edit for it.
    pEntity->RemoveComponent(pEntity->GetComponent<Marker>());
    Frame();
    m_History.Undo();
    m_History.Redo();
    // Only the component an entity has without the Marker is left: neither call brought the Marker
    // back.
    EXPECT_EQ(pEntity->GetComponents().size(), 1u);
}
} // namespace
