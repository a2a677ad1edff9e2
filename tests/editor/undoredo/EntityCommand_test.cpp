/*
 * Drives entity commands through a CommandHistory against a bare world and checks what undo and
 * redo leave behind. Pushing a command carries it out at once; Frame then lets created and
 * destroyed entities settle, so an assertion placed before Frame looks at pending work. Entities
 * that go and come back are looked up again by id, because an old pointer says nothing about the
 * restored entity. RecordingHost supplies the clipboard and logs the selections, and the last test
 * checks MakeUniqueName without a world.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandTestWorld.h"
#include "core/serialization/JsonSerializer.h"
#include "editor/undoredo/EditorEntityCommand.h"

namespace
{
using EntityCommandTest = CommandTest;

TEST_F(EntityCommandTest, CreateUndoRedoKeepsTheIdAndNameAndSelectsAgain)
{
    m_History.Push(EditorEntityCommand::CreateOfType(Host(), rttr::type::get<Entity>(), m_pWorld));
    // The history holds plain commands, so the cast relies on entry 0 being the one just pushed.
    auto* pCommand = static_cast<EditorEntityCommand*>(m_History.At(0));
    const uint64_t uiId = pCommand->GetEntityId();
    Entity* pCreated = Live(uiId);
    ASSERT_NE(pCreated, nullptr);
    // Copied by value, since the undo below destroys the entity that owns the name.
    const std::string sName = pCreated->GetName();
    EXPECT_EQ(sName, "Entity" + std::to_string(uiId));
    Frame();

    m_History.Undo();
    Frame();
    EXPECT_EQ(Live(uiId), nullptr);
    m_History.Redo();
    Frame();
    Entity* pBack = Live(uiId);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetName(), sName);
    // One selection comes from the creation and one from the redo; the undo adds none, not even
    // the 0 that the host records for a null entity.
    EXPECT_EQ(m_Host.m_vSelected, (std::vector<uint64_t>{uiId, uiId}));
    EXPECT_TRUE(pBack->IsStarted());
}

// Badge is a component, so the command has no entity to make. It still enters the history, and
// stepping back and forth over it must neither create nor select anything.
TEST_F(EntityCommandTest, CreatingAClassThatIsNoEntityMakesNothing)
{
    m_History.Push(EditorEntityCommand::CreateOfType(Host(), rttr::type::get<Badge>(), m_pWorld));
    m_History.Undo();
    m_History.Redo();
    Frame();
    EXPECT_TRUE(m_pWorld->GetEntities().empty());
    EXPECT_TRUE(m_Host.m_vSelected.empty());
}

// The tree is Root with Branch and Sibling, Branch with LeafA and LeafB, and LeafA with Twig, so
// restoring Branch has to rebuild two levels below it.
TEST_F(EntityCommandTest, ADestroyedTreeComesBackWithItsIdsLastAmongItsParentsChildren)
{
    Entity* pRoot = Add("Root");
    Entity* pBranch = Add("Branch", pRoot);
    Add("Sibling", pRoot);
    Entity* pLeafA = Add("LeafA", pBranch);
    Entity* pLeafB = Add("LeafB", pBranch);
    Entity* pTwig = Add("Twig", pLeafA);
    // Taken before the destroy, after which the pointers to these four entities can no longer be
    // used.
    const std::vector<uint64_t> vIds{pBranch->GetId(), pLeafA->GetId(), pLeafB->GetId(), pTwig->GetId()};
    Frame();

    m_History.Push(EditorEntityCommand::CreateDestroy(Host(), pBranch));
    Frame();
    for (uint64_t uiId : vIds)
        EXPECT_EQ(Live(uiId), nullptr);
    EXPECT_EQ(ChildNames(pRoot), (std::vector<std::string>{"Sibling"}));

    m_History.Undo();
    Frame();
    // Branch was the first child and returns behind Sibling: undo appends to the parent's list and
    // does not restore the old position. Inside the tree the order is kept.
    EXPECT_EQ(ChildNames(pRoot), (std::vector<std::string>{"Sibling", "Branch"}));
    Entity* pBack = Live(vIds[0]);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->GetParent(), pRoot);
    EXPECT_EQ(ChildNames(pBack), (std::vector<std::string>{"LeafA", "LeafB"}));
    EXPECT_EQ(pBack->GetChildren()[0]->GetId(), vIds[1]);
    EXPECT_EQ(pBack->GetChildren()[1]->GetId(), vIds[2]);
    EXPECT_EQ(ChildNames(pBack->GetChildren()[0]), (std::vector<std::string>{"Twig"}));
    for (uint64_t uiId : vIds)
    {
        ASSERT_NE(m_pWorld->FindEntity(uiId), nullptr) << uiId;
        EXPECT_TRUE(m_pWorld->FindEntity(uiId)->IsStarted()) << uiId;
    }
    // Only the top of the restored tree is selected, and the destroy itself records no selection.
    EXPECT_EQ(m_Host.m_vSelected, (std::vector<uint64_t>{vIds[0]}));
}

// No Frame runs between the steps, so the second destroy has to find an entity that undo has only
// queued. The final count of one shows that the repeated restores leave no duplicate.
TEST_F(EntityCommandTest, UndoAndRedoInTheSameFrameFindThePendingEntity)
{
    Entity* pEntity = Add("Crate");
    pEntity->AddComponent<Badge>();
    const uint64_t uiId = pEntity->GetId();
    m_History.Push(EditorEntityCommand::CreateDestroy(Host(), pEntity));
    m_History.Undo();
    m_History.Redo();
    m_History.Undo();
    Frame();
    Entity* pBack = Live(uiId);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(m_pWorld->GetEntities().size(), 1u);
    EXPECT_NE(pBack->GetComponent<Badge>(), nullptr);
}

TEST_F(EntityCommandTest, PasteBesideEnemy3GivesEnemy4AndRedoRestoresTheSameCopy)
{
    Entity* pGroup = Add("Enemies");
    Entity* pEnemy = Add("Enemy_3", pGroup);
    pEnemy->AddComponent<Marker>()->m_iLevel = 7;
    Frame();
    // The clipboard holds a serialized copy of the enemy, and m_bCopied makes the host hand it out
    // instead of null.
    m_Application.GetJsonSerializer().WriteEntity(pEnemy, m_Host.m_Clipboard, m_Host.m_Clipboard.GetAllocator());
    m_Host.m_bCopied = true;

    // The enemy serves as the place to paste: the copy becomes its sibling under the same parent,
    // with an id of its own and the next free-standing number in its name.
    m_History.Push(EditorEntityCommand::CreatePaste(Host(), pEnemy));
    const uint64_t uiCopyId = static_cast<EditorEntityCommand*>(m_History.At(0))->GetEntityId();
    EXPECT_NE(uiCopyId, pEnemy->GetId());
    Frame();
    Entity* pCopy = Live(uiCopyId);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetName(), "Enemy_4");
    EXPECT_EQ(pCopy->GetParent(), pGroup);
    EXPECT_EQ(ChildNames(pGroup), (std::vector<std::string>{"Enemy_3", "Enemy_4"}));

    // Redo must bring back the first copy under the same id, with its name and level 7, and not
    // paste a second one as Enemy_5.
    m_History.Undo();
    Frame();
    m_History.Redo();
    Frame();
    pCopy = Live(uiCopyId);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(pCopy->GetName(), "Enemy_4");
    ASSERT_NE(pCopy->GetComponent<Marker>(), nullptr);
    EXPECT_EQ(pCopy->GetComponent<Marker>()->m_iLevel, 7);
}

TEST_F(EntityCommandTest, UndoWhileAnotherWorldIsOnTopSelectsNothing)
{
    Entity* pEntity = Add("Crate");
    Frame();
    m_History.Push(EditorEntityCommand::CreateDestroy(Host(), pEntity));
    // Puts another world on top, while the command still belongs to m_pWorld.
    m_Application.GetWorldManager().PushWorld(new BareWorld(&m_Application));
    m_Application.GetWorldManager().SwapWorlds();
    m_History.Undo();
    EXPECT_TRUE(m_Host.m_vSelected.empty());
    // The crate is restored into its own world all the same; it is counted among the pending
    // entities because no Frame has run.
    EXPECT_EQ(m_pWorld->GetPendingEntities().size(), 1u);
}

TEST_F(EntityCommandTest, ADestroyWhoseEntityIsGoneDoesNothingAndAGoneParentGivesARoot)
{
    Entity* pParent = Add("Parent");
    Entity* pChild = Add("Child", pParent);
    Frame();
    m_History.Push(EditorEntityCommand::CreateDestroy(Host(), pChild));
    m_History.Undo();
    Frame();
    // Takes the restored child down with it, so the history now refers to two entities that are
    // gone.
    pParent->Destroy();
    Frame();
    EXPECT_TRUE(m_pWorld->GetEntities().empty());
    // Redo finds no child to destroy and passes over it. The undo after it still restores the
    // child, as a root because its parent's id finds nothing.
    m_History.Redo();
    m_History.Undo();
    Frame();
    ASSERT_EQ(m_pWorld->GetEntities().size(), 1u);
    EXPECT_EQ(m_pWorld->GetEntities().front()->GetName(), "Child");
    EXPECT_EQ(m_pWorld->GetEntities().front()->GetParent(), nullptr);
}

TEST(MakeUniqueName, NamesTheNextOfANumberedSeries)
{
    struct Row
    {
        std::string sBefore;
        std::string sAfter;
    };
    // Far beyond the 64-bit range, so this row gets a suffix like the largest number does.
    // Box_0009 shows that leading zeros are not kept.
    const std::string sHugeNumber(200000, '7');
    const std::vector<Row> vRows{
        {"Entity", "Entity1"},
        {"Entity1", "Entity2"},
        {"Box_9", "Box_10"},
        {"Tree0", "Tree1"},
        {"A", "A_1"},
        {"X5", "X5_1"},
        {"", "_1"},
        {"Enemy_3", "Enemy_4"},
        {"Box_0009", "Box_10"},
        // Only digits: the scan stops at the first character.
        {"123", "123_1"},
        {"0", "0_1"},
        {"7", "7_1"},
        // The largest number has no successor; a long run of digits costs linear time.
        {"Unit_9223372036854775807", "Unit_9223372036854775807_1"},
        {"Unit_9223372036854775806", "Unit_9223372036854775807"},
        {"N_" + sHugeNumber, "N_" + sHugeNumber + "_1"},
    };
    // The row's label is cut to 24 characters because the last name is over 200000 long.
    for (const Row& row : vRows)
        EXPECT_EQ(EditorEntityCommand::MakeUniqueName(row.sBefore), row.sAfter) << row.sBefore.substr(0, 24);
}
} // namespace
