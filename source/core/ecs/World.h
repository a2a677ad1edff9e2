#pragma once
// One loaded level. (Entities, systems and the job group arrive with the entity-component model.)
#include <string>

class Application;
class GameTimer;

class World
{
public:
    explicit World(Application* pApplication) : m_pApplication(pApplication) {}
    virtual ~World() = default;

    virtual void Initialize() {}
    virtual void Unload() {}
    virtual void PreTick() {}
    virtual void Tick(float) {}
    virtual void FixedTick(const GameTimer&) {}
    virtual void PostFixedTick(const GameTimer&) {}
    virtual void PostTick(float) {}
    void Render(const GameTimer&) {}
    void OnDrawGizmos(float) {}
    void Pause() {}
    void Resume() {}

    Application* GetApplication() const { return m_pApplication; }
    const std::string& GetPath() const { return m_sPath; }

protected:
    Application* m_pApplication;
    std::string m_sPath;
};
