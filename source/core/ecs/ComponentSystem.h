#pragma once
// A per-world system: takes the component kinds it processes when their entity activates them and
// gets the world's frame calls after the entities.
class World;
class Component;
class GameTimer;

class ComponentSystem
{
public:
    explicit ComponentSystem(World* pWorld) : m_pWorld(pWorld) {}
    virtual ~ComponentSystem() = default;
    ComponentSystem(const ComponentSystem&) = delete;
    ComponentSystem& operator=(const ComponentSystem&) = delete;

    // Called once by the world after all its systems exist.
    virtual void Initialize() {}
    virtual bool CanProcess(Component* pComponent) = 0;
    virtual void Tick(float) {}
    virtual void PostTick(float) {}
    virtual void FixedTick(const GameTimer&) {}
    virtual void PostFixedTick(const GameTimer&) {}
    virtual void OnDrawGizmos(float) {}
    virtual void OnComponentAdded(Component* pComponent) = 0;
    virtual void OnComponentRemoved(Component* pComponent) = 0;

    World* GetWorld() const { return m_pWorld; }

protected:
    World* m_pWorld;
};
