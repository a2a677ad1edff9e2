/*
 * Provides the fixture and the recording doubles for entities, components, systems and scripts.
 * All of them write through Record into the single list behind Calls, which the fixture empties
 * before each test. A test adds named entities to the fixture's world, runs PreTick or a whole
 * Frame, and compares the list with the expected order. Labels come from entity names, so a test
 * that compares calls should set the name first.
 */
#pragma once
// Small recording classes for the entity-component tests: every hook appends "<who>.<hook>" to one
// call list, so that a test can compare the order of calls within a frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/application/Application.h"
#include "core/ecs/BehaviorScript.h"
#include "core/ecs/Component.h"
#include "core/ecs/ComponentSystem.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/platform/GameTimer.h"

// The static sits inside an inline function, so all test files of one program share the same list.
// Tests clear it midway to drop what their preparation recorded.
inline std::vector<std::string>& Calls()
{
    static std::vector<std::string> vCalls;
    return vCalls;
}

inline void Record(const std::string& sWho, const char* szHook)
{
    Calls().push_back(sWho + "." + szHook);
}

// Has no clock: Tick runs the callback at once, every time. It mainly serves as the argument the
// fixed-step hooks ask for.
class TestTimer final : public GameTimer
{
public:
    const TimeOfDay& GetLocalTime() override { return m_TimeOfDay; }
    void Tick(const std::function<void()>& callback) override { callback(); }
};

class RecordingEntity : public Entity
{
public:
    explicit RecordingEntity(World* pWorld) : Entity(pWorld) {}
    void Awake() override { Record(GetName(), "Awake"); }
    void Start() override
    {
        // The base call comes first here and in PreTick and Tick, so anything it records stands
        // before this entity's own entry.
        Entity::Start();
        Record(GetName(), "Start");
    }
    void PreTick() override
    {
        Entity::PreTick();
        Record(GetName(), "PreTick");
    }
    void Tick(float deltaSeconds) override
    {
        Entity::Tick(deltaSeconds);
        Record(GetName(), "Tick");
    }
    void FixedTick(const GameTimer&) override { Record(GetName(), "FixedTick"); }
    void PostFixedTick(const GameTimer&) override { Record(GetName(), "PostFixedTick"); }
    void PostTick(float) override { Record(GetName(), "PostTick"); }
    void OnDrawGizmos(float) override { Record(GetName(), "OnDrawGizmos"); }
    void OnEnabled() override { Record(GetName(), "OnEnabled"); }
    void OnDisabled() override { Record(GetName(), "OnDisabled"); }

    RTTR_ENABLE(Entity)
};

class RecordingComponent : public Component
{
public:
    explicit RecordingComponent(Entity* pOwner) : Component(pOwner) {}
    void Awake() override { Record(Who(), "Awake"); }
    void Start() override { Record(Who(), "Start"); }
    void OnEnabled() override { Record(Who(), "OnEnabled"); }
    void OnDisabled() override { Record(Who(), "OnDisabled"); }
    // Read at the time of the call, so a renamed entity changes later labels. Derived classes
    // share the label too: a NeedsBoxCollider on entity E also records as E.Component.
    std::string Who() const { return m_pOwner->GetName() + ".Component"; }

    // Makes RTTR report objects by their own class, with Component as the base. A derived class
    // that leaves the macro out is reported as the nearest base that has it.
    RTTR_ENABLE(Component)
};

// Needs a BoxCollider of exactly that class on its entity.
class NeedsBoxCollider : public RecordingComponent
{
public:
    explicit NeedsBoxCollider(Entity* pOwner) : RecordingComponent(pOwner)
    {
        // Filled in the constructor, so the requirement is known before the component is first
        // activated.
        m_vRequiredTypes.push_back(rttr::type::get<BoxCollider>());
    }

    RTTR_ENABLE(RecordingComponent)
};

// A collider shape that is not a BoxCollider.
class OtherCollider : public Collider
{
public:
    explicit OtherCollider(Entity* pOwner) : Collider(pOwner) {}

    RTTR_ENABLE(Collider)
};

// Takes every RecordingComponent.
class RecordingSystem : public ComponentSystem
{
public:
    RecordingSystem(World* pWorld, std::string sName) : ComponentSystem(pWorld), m_sName(std::move(sName)) {}
    // The cast accepts derived classes as well, such as NeedsBoxCollider, but not RecordingScript,
    // which has a different base.
    bool CanProcess(Component* pComponent) override { return dynamic_cast<RecordingComponent*>(pComponent) != nullptr; }
    void Initialize() override { Record(m_sName, "Initialize"); }
    void Tick(float) override { Record(m_sName, "Tick"); }
    void PostTick(float) override { Record(m_sName, "PostTick"); }
    void FixedTick(const GameTimer&) override { Record(m_sName, "FixedTick"); }
    void PostFixedTick(const GameTimer&) override { Record(m_sName, "PostFixedTick"); }
    void OnDrawGizmos(float) override { Record(m_sName, "OnDrawGizmos"); }
    void OnComponentAdded(Component*) override { Record(m_sName, "OnComponentAdded"); }
    void OnComponentRemoved(Component*) override { Record(m_sName, "OnComponentRemoved"); }

private:
    std::string m_sName;
};

// A world whose system list a test can extend.
class TestWorld : public World
{
public:
    using World::World;
    // Only appends to the list: Initialize is not called here, so a test that needs it must call
    // it.
    void AddSystem(ComponentSystem* pSystem) { m_vSystems.push_back(pSystem); }
};

// Labels end in .Script, which keeps these calls apart from those of a RecordingComponent on the
// same entity.
class RecordingScript : public BehaviorScript
{
public:
    explicit RecordingScript(Entity* pOwner) : BehaviorScript(pOwner) {}
    void Tick(float) override { Record(Who(), "Tick"); }
    void PostTick(float) override { Record(Who(), "PostTick"); }
    void FixedTick(const GameTimer&) override { Record(Who(), "FixedTick"); }
    void PostFixedTick(const GameTimer&) override { Record(Who(), "PostFixedTick"); }
    void OnCollisionEnter(Collider*, const Manifold&) override { Record(Who(), "OnCollisionEnter"); }
    void OnCollisionStay(Collider*, const Manifold&) override { Record(Who(), "OnCollisionStay"); }
    void OnCollisionExit(Collider*, const Manifold&) override { Record(Who(), "OnCollisionExit"); }
    std::string Who() const { return m_pOwner->GetName() + ".Script"; }

    RTTR_ENABLE(BehaviorScript)
};

// A bare application (no threads, no window) with one world of it.
class EcsTest : public ::testing::Test
{
protected:
    // Runs after the members are constructed, so calls recorded while they were built are dropped
    // as well.
    void SetUp() override { Calls().clear(); }

    // T needs a constructor that takes a World pointer. The name is set before the entity is
    // added, so hooks run from then on record under it.
    template <typename T = Entity>
    T* AddNamed(const std::string& sName)
    {
        auto* pEntity = new T(&m_World);
        pEntity->SetName(sName);
        m_World.AddEntity(pEntity);
        return pEntity;
    }

    // A frame without the fixed step.
    void Frame(float deltaSeconds = 0.016f)
    {
        // PreTick has to come first, because it brings pending components into use and carries out
        // queued removals.
        m_World.PreTick();
        m_World.Tick(deltaSeconds);
        m_World.PostTick(deltaSeconds);
    }

    // Declared before the world that points to it, so the world is destroyed first.
    Application m_Application;
    TestWorld m_World{&m_Application};
    TestTimer m_Timer;
};
