/*
 * Checks rules of the engine that game code leans on, each in a level run by GameHarness: when
 * lookups see an entity, when references from a world file are connected, and which world receives
 * input. The tests change the world, run a few frames so that the change takes effect, and then
 * look again. ReferenceProbe is registered with rttr so that it can be written to a world file and
 * created again from it; what it noted in Awake survives for the test to read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <rttr/registration>

#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldManager.h"
#include "core/platform/input/InputHandler.h"
#include "core/serialization/JsonSerializer.h"
#include "game/harness/GameHarness.h"

// Holds a reference to another entity and notes, when it wakes, whether the reference was connected.
class ReferenceProbe : public Entity
{
public:
    explicit ReferenceProbe(World* pWorld) : Entity(pWorld) {}
    void Awake() override { m_bTargetSetAtAwake = m_pTarget != nullptr; }

    Entity* m_pTarget = nullptr;
    // Starts as true, so a false read later proves that Awake ran and saw a null target.
    bool m_bTargetSetAtAwake = true;

    RTTR_ENABLE(Entity)
};

// The property makes the pointer part of what is serialized under the name "Target". The
// as_raw_ptr policy hands out a plain pointer, so whoever creates a probe through rttr has to take
// ownership of it.
RTTR_REGISTRATION
{
    rttr::registration::class_<ReferenceProbe>("ReferenceProbe")
        .constructor<World*>()(rttr::policy::ctor::as_raw_ptr)
        .property("Target", &ReferenceProbe::m_pTarget);
}

namespace
{
struct FindCase
{
    const char* m_szLabel;
    std::function<bool(const World&, const Entity&)> m_Finds;
};

TEST(EngineServicesTest, FindsSeeActiveEntitiesOnly)
{
    GameHarness harness;
    World* pLevel = harness.StartLevel({});
    auto* pProbe = harness.Add<ReferenceProbe>(*pLevel, "Probe");
    pProbe->AddTag("Player");
    // One table serves both passes below, so every kind of lookup is held to the same rule before
    // and after the entity becomes active.
    const std::vector<FindCase> cases = {
        {"by name", [](const World& world, const Entity&) { return world.FindEntity("Probe") != nullptr; }},
        {"by id", [](const World& world, const Entity& probe) { return world.FindEntity(probe.GetId()) != nullptr; }},
        {"all by name", [](const World& world, const Entity&) { return !world.FindEntities("Probe").empty(); }},
        {"by tag", [](const World& world, const Entity&) { return !world.FindEntitiesWithTag("Player").empty(); }},
        {"by type", [](const World& world, const Entity&) { return !world.FindEntitiesOfType<ReferenceProbe>().empty(); }},
    };
    // No frame has run since Add, so the probe is still waiting to join the world and each lookup
    // must miss it.
    for (const FindCase& testCase : cases)
        EXPECT_FALSE(testCase.m_Finds(*pLevel, *pProbe)) << testCase.m_szLabel << ": pending";
    harness.RunFrames(1);
    for (const FindCase& testCase : cases)
        EXPECT_TRUE(testCase.m_Finds(*pLevel, *pProbe)) << testCase.m_szLabel << ": active";
    pProbe->Destroy();
    harness.RunFrames(1);
    // The probe's address is only compared here, never followed, because the entity is gone after
    // the frame that handles Destroy.
    const std::vector<Entity*> vEntities = pLevel->GetEntities();
    EXPECT_EQ(std::find(vEntities.begin(), vEntities.end(), pProbe), vEntities.end()) << "freed";
    EXPECT_EQ(pLevel->FindEntity("Probe"), nullptr);
}

TEST(EngineServicesTest, AwakeRunsBeforeTheReferencesOfAWorldFileAreConnected)
{
    GameHarness harness;
    // The reference is set while the level is built, so it is already in place when the world is
    // saved.
    World* pLevel = harness.StartLevel([&harness](World& world) {
        Entity* pTarget = harness.Add<Entity>(world, "Target");
        harness.Add<ReferenceProbe>(world, "Probe")->m_pTarget = pTarget;
    });
    std::filesystem::create_directories(harness.GetFolder() / "Content/Worlds");
    bool bSaved = false;
    harness.GetApplication().GetJsonSerializer().SaveWorld("Content/Worlds/Probe.wld", pLevel,
                                                           [&bSaved](bool bResult) { bSaved = bResult; });
    // The result is read directly after the call, which relies on the callback having run before
    // SaveWorld returns.
    ASSERT_TRUE(bSaved) << ::testing::PrintToString(harness.GetLogMessages());

    pLevel->OpenWorld("Content/Worlds/Probe.wld", true);
    harness.RunFrames(2);
    World* pOpened = harness.GetTopWorld();
    // Guards the checks below: in the old level the target was set by hand, so looking there would
    // prove nothing.
    ASSERT_NE(pOpened, pLevel);
    auto* pProbe = dynamic_cast<ReferenceProbe*>(pOpened->FindEntity("Probe"));
    ASSERT_NE(pProbe, nullptr);
    EXPECT_FALSE(pProbe->m_bTargetSetAtAwake);
    EXPECT_EQ(pProbe->m_pTarget, pOpened->FindEntity("Target"));
}

TEST(EngineServicesTest, InputCallbacksFireForTheTopWorldOnly)
{
    GameHarness harness;
    int iFires = 0;
    InputHandler* pHandler = nullptr;
    World* pLevel = harness.StartLevel([&pHandler](World& world) {
        auto* pEntity = new Entity(&world);
        pHandler = pEntity->AddComponent<InputHandler>();
        world.AddEntity(pEntity);
    });
    pHandler->SetPlayerHandle(1);
    pHandler->BindAction("Fire", [&iFires]() { ++iFires; });

    // An empty world goes on top of the level. The assertion after the frame confirms the cover is
    // in place before the key is pressed.
    harness.GetApplication().GetWorldManager().PushWorld(new World(&harness.GetApplication()));
    harness.RunFrames(1);
    ASSERT_NE(harness.GetTopWorld(), pLevel);
    harness.Press(1, KC_P);
    harness.RunFrames(2);
    EXPECT_EQ(iFires, 0) << "covered by another world";

    harness.GetApplication().GetWorldManager().PopWorld();
    harness.RunFrames(1);
    ASSERT_EQ(harness.GetTopWorld(), pLevel);
    // Exactly one fire after this second press also shows that the press made under the cover was
    // dropped, not kept for later.
    harness.Press(1, KC_P);
    harness.RunFrames(2);
    EXPECT_EQ(iFires, 1);
}
} // namespace
