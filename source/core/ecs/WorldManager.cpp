#include "core/ecs/WorldManager.h"

#include "core/ecs/World.h"
#include "profiler/Profiler.h"

WorldManager::~WorldManager()
{
    ClearWorlds();
    DiscardRequests();
}

void WorldManager::DiscardRequests()
{
    for (const WorldRequest& request : m_Requests)
        delete request.m_pWorld;
    m_Requests.clear();
}

void WorldManager::ReplaceWorld(World* pWorld) { m_Requests.push_back({WorldRequest::Kind::Replace, pWorld}); }

void WorldManager::PushWorld(World* pWorld) { m_Requests.push_back({WorldRequest::Kind::Push, pWorld}); }

void WorldManager::PopWorld()
{
    if (!m_vWorlds.empty())
        m_Requests.push_back({WorldRequest::Kind::Pop, nullptr});
}

void WorldManager::SwapWorlds()
{
    KM_PROFILE_FUNCTION();
    // A request may queue further requests (a world that opens another at its initialisation): they
    // run in the same call.
    while (!m_Requests.empty())
    {
        const WorldRequest request = m_Requests.front();
        m_Requests.pop_front();
        RunRequest(request);
    }
}

void WorldManager::RunRequest(const WorldRequest& request)
{
    switch (request.m_Kind)
    {
    case WorldRequest::Kind::Replace:
        if (!m_vWorlds.empty())
        {
            m_sLastPath = m_vWorlds.back()->GetPath();
            RemoveTopWorld();
        }
        PlaceWorld(request.m_pWorld);
        break;
    case WorldRequest::Kind::Push:
        if (!m_vWorlds.empty())
        {
            m_sLastPath = m_vWorlds.back()->GetPath();
            m_vWorlds.back()->Pause();
        }
        PlaceWorld(request.m_pWorld);
        break;
    case WorldRequest::Kind::Pop:
        if (m_vWorlds.empty())
            return;
        m_sLastPath = m_vWorlds.back()->GetPath();
        RemoveTopWorld();
        if (!m_vWorlds.empty())
            m_vWorlds.back()->Resume();
        break;
    }
}

void WorldManager::ClearWorlds()
{
    while (!m_vWorlds.empty())
        RemoveTopWorld();
}

void WorldManager::RemoveTopWorld()
{
    World* pWorld = m_vWorlds.back();
    OnWorldRemoved.Invoke(pWorld);
    pWorld->Unload();
    delete pWorld;
    m_vWorlds.pop_back();
}

void WorldManager::PlaceWorld(World* pWorld)
{
    m_vWorlds.push_back(pWorld);
    pWorld->Initialize();
    OnWorldAdded.Invoke(pWorld);
}
