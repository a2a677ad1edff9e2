#pragma once
// One loaded level: its entities (active, pending and delete lists), its component systems, the
// RenderSystem, the main camera and a job group for its background work. Every tick runs over the
// active entities in list order, then the systems in list order, then the RenderSystem; entities
// enter and leave the lists only at the start of the pre-tick.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <rapidjson/fwd.h>
#include <rttr/type>

#include "core/Event.h"
#include "core/ecs/PendingReference.h"

class WorldServices;
class AudioSystem;
class Camera;
class ChunkSystem;
class Component;
class ComponentSystem;
class Entity;
class GameTimer;
class PhysicsSystem;
class RenderSystem;

class World
{
public:
    explicit World(WorldServices* pServices);
    // Frees what is left: a world that was placed on the stack has been unloaded first; one that never
    // was (a failed or discarded load) still owns what its reader created.
    virtual ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    virtual void Initialize();
    virtual void Unload();
    virtual void PreTick();
    virtual void Tick(float deltaSeconds);
    virtual void FixedTick(const GameTimer& timer);
    virtual void PostFixedTick(const GameTimer& timer);
    virtual void PostTick(float deltaSeconds);
    void Render(const GameTimer& timer);
    void OnDrawGizmos(float deltaSeconds);

    // Reads the world file into this world; false leaves the world as the reader left it.
    bool PreLoad(const std::string& sPath);
    // The same from a world document already read from the path.
    bool PreLoad(const std::string& sPath, const rapidjson::Value& document);
    // Lists the systems of a world read from a file: script, then the audio, physics and chunk systems
    // the reader created.
    void PreLoad();
    void Pause();
    void Resume();

    // Pending until the next pre-tick.
    void AddEntity(Entity* pEntity);
    // Tears the entity and its subtree down at once; they are freed at the next pre-tick.
    void RemoveEntity(Entity* pEntity);
    Entity* SpawnEntity(const rttr::type& type, const glm::vec3& position, const glm::quat& rotation,
                        const glm::vec3& scale);
    Entity* FindEntity(const std::string& sName) const;
    Entity* FindEntity(uint64_t uiId) const;
    std::vector<Entity*> FindEntities(const std::string& sName) const;
    std::vector<Entity*> FindEntitiesWithTag(const std::string& sTag) const;
    // Searches the active, then the pending, then the delete list.
    Entity* FindEntityAll(uint64_t uiId) const;
    void RegisterComponents(const std::vector<Component*>& vComponents);
    void DeleteEntityFromLists(Entity* pEntity);
    float GetDeltaTime() const;
    // Carves the terrain around the centre through the physics system.
    void Explode(const glm::vec3& centre, float fRadius, float fMinForce, float fMaxForce);

    // A push (replace false) of the world below the top returns to it instead of reading it again.
    void OpenWorld(const std::string& sPath, bool bReplace);
    // Reads the file on a worker; the completion always replaces the top world.
    void OpenWorldAsync(const std::string& sPath, bool bReplace);

    // Only an entity of exactly the type T, not of a subclass.
    template <typename T>
    std::vector<T*> FindEntitiesOfType() const
    {
        std::vector<T*> vFound;
        const rttr::type wanted = rttr::type::get<T>();
        for (Entity* pEntity : m_vEntities)
        {
            if (rttr::type::get(*pEntity) == wanted)
                vFound.push_back(static_cast<T*>(pEntity));
        }
        return vFound;
    }

    template <typename T>
    T* GetSystem() const
    {
        for (ComponentSystem* pSystem : m_vSystems)
        {
            if (T* pFound = dynamic_cast<T*>(pSystem))
                return pFound;
        }
        return nullptr;
    }

    // The previous main camera loses its flag.
    void SetMainCamera(Camera* pCamera);
    Camera* GetMainCamera() const { return m_pMainCamera; }

    // The world-file reader creates these systems into a world before World::PreLoad lists them.
    void SetPhysicsSystem(PhysicsSystem* pSystem) { m_pPhysicsSystem = pSystem; }
    void SetAudioSystem(AudioSystem* pSystem) { m_pAudioSystem = pSystem; }
    void SetChunkSystem(ChunkSystem* pSystem) { m_pChunkSystem = pSystem; }
    void SetGroundTexture(const std::string& sPath) { m_sGroundTexture = sPath; }

    WorldServices* GetServices() const { return m_pServices; }
    const std::vector<ComponentSystem*>& GetSystems() const { return m_vSystems; }
    RenderSystem* GetRenderSystem() const { return m_pRenderSystem; }
    PhysicsSystem* GetPhysicsSystem() const { return m_pPhysicsSystem; }
    AudioSystem* GetAudioSystem() const { return m_pAudioSystem; }
    ChunkSystem* GetChunkSystem() const { return m_pChunkSystem; }
    int32_t GetJobGroup() const { return m_iJobGroup; }
    const std::string& GetPath() const { return m_sPath; }
    const std::string& GetGroundTexture() const { return m_sGroundTexture; }
    bool IsLoadedFromFile() const { return m_bLoadedFromFile; }
    const std::vector<Entity*>& GetEntities() const { return m_vEntities; }
    const std::vector<Entity*>& GetPendingEntities() const { return m_vPendingEntities; }
    const std::vector<Entity*>& GetEntitiesToDelete() const { return m_vEntitiesToDelete; }
    std::vector<PendingReference>& GetPendingReferences() { return m_vPendingReferences; }
    // Counts the pre-ticks begun; a transform uses it to tell rebuilds of the current pre-tick apart.
    uint64_t GetPreTickPass() const { return m_uiPreTickPass; }

    Event<Entity*> OnEntityAdded;
    Event<Entity*> OnEntityRemoved;
    Event<World*> OnPause;
    Event<World*> OnResume;

protected:
    // Each listed system's, then the render system's initialise hook, then the ground texture; the main
    // camera is chosen before, since the chunk system streams around it.
    void InitializeSystems();

    std::vector<ComponentSystem*> m_vSystems;
    RenderSystem* m_pRenderSystem = nullptr;
    PhysicsSystem* m_pPhysicsSystem = nullptr;
    AudioSystem* m_pAudioSystem = nullptr;
    ChunkSystem* m_pChunkSystem = nullptr;
    int32_t m_iJobGroup = -1;
    WorldServices* m_pServices;
    std::vector<Entity*> m_vEntities;
    std::vector<Entity*> m_vPendingEntities;
    std::vector<Entity*> m_vEntitiesToDelete;
    Camera* m_pMainCamera = nullptr;
    std::string m_sPath;
    bool m_bLoadedFromFile = false;
    std::string m_sGroundTexture;
    std::vector<PendingReference> m_vPendingReferences;

private:
    void DeleteSystems();

    uint64_t m_uiPreTickPass = 0;
};
