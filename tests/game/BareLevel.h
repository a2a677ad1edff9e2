#pragma once
// A level built in code on a bare application: no devices and no systems, frames run by hand. For
// tests of game objects' own rules; whole-game behaviour goes through the game harness.
#include <string>

#include "core/application/Application.h"
#include "core/ecs/World.h"

class BareLevel
{
public:
    template <typename T>
    T* Add(const std::string& sName)
    {
        auto* pEntity = new T(&m_World);
        pEntity->SetName(sName);
        m_World.AddEntity(pEntity);
        return pEntity;
    }

    void Frame(float deltaSeconds = 1.0f / 60.0f)
    {
        m_World.PreTick();
        m_World.Tick(deltaSeconds);
    }

    Application m_Application;
    World m_World{&m_Application};
};
