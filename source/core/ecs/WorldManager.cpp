/*
 * Keeps a stack of worlds in which only the last one is current, and changes it through a queue.
 * Requests wait in m_Requests until SwapWorlds takes them one by one and hands them to RunRequest,
 * which alters the stack through RemoveTopWorld and PlaceWorld. A replace whose requesting world
 * is covered moves to m_vHeldReplaces and returns to the queue when a pop uncovers that world.
 * Until it is placed, a world belongs to its request; after that, to the stack.
 */
#include "core/ecs/WorldManager.h"

#include <algorithm>

#include "core/ecs/World.h"
#include "standins/profiler/Profiler.h"

WorldManager::~WorldManager()
{
    // Unloading runs the worlds' own code, which may queue more requests, so the queue is emptied
    // second.
    ClearWorlds();
    DiscardRequests();
}

void WorldManager::DiscardRequests()
{
    // A pop carries a null world, which delete ignores.
    for (const WorldRequest& request : m_Requests)
        delete request.m_pWorld;
    m_Requests.clear();
    for (const WorldRequest& request : m_vHeldReplaces)
        delete request.m_pWorld;
    m_vHeldReplaces.clear();
}

void WorldManager::ReplaceWorld(World* pWorld)
{
    m_Requests.push_back({WorldRequest::Kind::Replace, pWorld, GetCurrentWorld()});
}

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
        // Copied, because pop_front destroys the queued element and running it may add to the
        // queue.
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
        // A requester that has left the stack is not covered: of two replaces queued under world
        // A, the first swaps A for B and the second swaps B for C.
        if (IsCovered(request.m_pRequester))
        {
            m_vHeldReplaces.push_back(request);
            return;
        }
        if (!m_vWorlds.empty())
        {
            // Read before the removal deletes the world.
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
        // Two pops queued over a single world both pass the test in PopWorld; the second ends
        // here.
        if (m_vWorlds.empty())
            return;
        m_sLastPath = m_vWorlds.back()->GetPath();
        RemoveTopWorld();
        if (!m_vWorlds.empty())
        {
            m_vWorlds.back()->Resume();
            // This only requeues; the loop in SwapWorlds runs the released replaces in the same
            // call.
            ReleaseHeldReplaces(m_vWorlds.back());
        }
        break;
    }
}

bool WorldManager::IsCovered(const World* pWorld) const
{
    return pWorld && pWorld != GetCurrentWorld() &&
           std::find(m_vWorlds.begin(), m_vWorlds.end(), pWorld) != m_vWorlds.end();
}

void WorldManager::ReleaseHeldReplaces(const World* pUncovered)
{
    // Walking backwards while pushing to the front keeps the order: held R1, R2 end up as R1, R2
    // ahead of the rest of the queue.
    for (auto held = m_vHeldReplaces.rbegin(); held != m_vHeldReplaces.rend(); ++held)
        if (held->m_pRequester == pUncovered)
            m_Requests.push_front(*held);
    // The queue owns these worlds again, so they are dropped here without a delete.
    std::erase_if(m_vHeldReplaces, [pUncovered](const WorldRequest& held) { return held.m_pRequester == pUncovered; });
}

void WorldManager::DiscardHeldReplaces(const World* pRemoved)
{
    std::erase_if(m_vHeldReplaces, [pRemoved](const WorldRequest& held) {
        if (held.m_pRequester != pRemoved)
            return false;
        delete held.m_pWorld;
        return true;
    });
}

void WorldManager::ClearWorlds()
{
    while (!m_vWorlds.empty())
        RemoveTopWorld();
}

void WorldManager::RemoveTopWorld()
{
    World* pWorld = m_vWorlds.back();
    DiscardHeldReplaces(pWorld);
    // Listeners get the world while it is still loaded and on the stack.
    OnWorldRemoved.Invoke(pWorld);
    pWorld->Unload();
    delete pWorld;
    m_vWorlds.pop_back();
}

void WorldManager::PlaceWorld(World* pWorld)
{
    // On the stack before Initialize, so that a replace requested during initialisation records
    // this world as its requester.
    m_vWorlds.push_back(pWorld);
    pWorld->Initialize();
    OnWorldAdded.Invoke(pWorld);
}
