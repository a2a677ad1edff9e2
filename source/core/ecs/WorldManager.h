#pragma once
// The application's stack of worlds. Every change is a request queued for the start of the next
// frame, so a world's own code may ask for its replacement or removal.
#include <deque>
#include <string>
#include <vector>

#include "core/Event.h"

class WorldServices;
class World;

class WorldManager
{
public:
    explicit WorldManager(WorldServices* pServices) : m_pServices(pServices) {}
    ~WorldManager();
    WorldManager(const WorldManager&) = delete;
    WorldManager& operator=(const WorldManager&) = delete;

    // The request takes ownership of the world. It replaces the world that is current at the call:
    // when a push queued before it has covered that world by the time it runs (the pause menu opened
    // in the frame a background open completed), it waits until that world is on top again.
    void ReplaceWorld(World* pWorld);
    void PushWorld(World* pWorld);
    // Queued only when the stack is not empty at the time of the call.
    void PopWorld();

    void SwapWorlds();
    void ClearWorlds();
    // Frees the worlds of the queued requests without running them.
    void DiscardRequests();

    bool HasQueuedRequests() const { return !m_Requests.empty(); }
    World* GetCurrentWorld() const { return m_vWorlds.empty() ? nullptr : m_vWorlds.back(); }
    World* GetPreviousWorld() const { return m_vWorlds.size() < 2 ? nullptr : m_vWorlds[m_vWorlds.size() - 2]; }
    const std::vector<World*>& GetWorlds() const { return m_vWorlds; }
    const std::string& GetLastPath() const { return m_sLastPath; }
    WorldServices* GetServices() const { return m_pServices; }

    Event<World*> OnWorldAdded;
    Event<World*> OnWorldRemoved;

private:
    // A request names the world it places, so that requests discarded unrun can free their world.
    struct WorldRequest
    {
        enum class Kind
        {
            Replace,
            Push,
            Pop,
        };
        Kind m_Kind;
        World* m_pWorld;
        // The current world when the request was made.
        World* m_pRequester = nullptr;
    };

    void RunRequest(const WorldRequest& request);
    bool IsCovered(const World* pWorld) const;
    // Replaces waiting for a covered world run first once that world is on top again; they go
    // unrun, their worlds freed, with the world they were for.
    void ReleaseHeldReplaces(const World* pUncovered);
    void DiscardHeldReplaces(const World* pRemoved);
    void RemoveTopWorld();
    void PlaceWorld(World* pWorld);

    WorldServices* m_pServices;
    std::vector<World*> m_vWorlds;
    std::deque<WorldRequest> m_Requests;
    std::vector<WorldRequest> m_vHeldReplaces;
    std::string m_sLastPath;
};
