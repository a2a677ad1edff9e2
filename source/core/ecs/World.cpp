/*
 * Runs the life of one level: builds its systems, moves entities between three lists, drives the
 * per-frame hooks and opens other levels. A new world gets its systems in Initialize; for one read
 * from a file, PreLoad must come first, since the flag it sets stops Initialize from building the
 * default set. PreTick moves entities from the pending to the active list, and a removed entity
 * waits on the delete list until PreTick or Unload frees it. The other tick loops leave the active
 * list alone, so entity code may add and remove entities while they run.
 */
#include "core/ecs/World.h"

#include <algorithm>
#include <memory>

#include "core/Logger.h"
#include "core/TypeTest.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Component.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/ecs/systems/ScriptSystem.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/GameTimer.h"
#include "core/serialization/JsonSerializer.h"
#include "core/threading/JobManager.h"
#include "standins/profiler/Profiler.h"

namespace
{

// Takes out one entry at most and keeps the order of the rest, which is the tick order. A missing
// entity is no error: callers try lists that may not hold it.
void EraseFirst(std::vector<Entity*>& vList, const Entity* pEntity)
{
    auto found = std::find(vList.begin(), vList.end(), pEntity);
    if (found != vList.end())
        vList.erase(found);
}

// Linear search; gives the first match in list order, or null when no entity has the id.
Entity* FindById(const std::vector<Entity*>& vList, uint64_t uiId)
{
    auto found = std::find_if(vList.begin(), vList.end(),
                              [uiId](const Entity* pEntity) { return pEntity->GetId() == uiId; });
    return found == vList.end() ? nullptr : *found;
}
} // namespace

World::World(WorldServices* pServices) : m_pServices(pServices) {}

World::~World()
{
    // An entity may be on the delete list and on the active or pending list at once.
    std::vector<Entity*> vOwned = m_vEntitiesToDelete;
    for (Entity* pEntity : m_vEntities)
        vOwned.push_back(pEntity);
    for (Entity* pEntity : m_vPendingEntities)
        vOwned.push_back(pEntity);
    // Sorting puts equal pointers side by side, which std::unique needs. An entity on both the
    // active and the delete list is gathered twice, as in {B, A, B}; this becomes {A, B, B}, then
    // {A, B}, so it is deleted once.
    std::sort(vOwned.begin(), vOwned.end());
    vOwned.erase(std::unique(vOwned.begin(), vOwned.end()), vOwned.end());
    for (Entity* pEntity : vOwned)
        delete pEntity;
    // Comes after the entities, because the handlers that RegisterComponents subscribes to their
    // components hold raw system pointers.
    DeleteSystems();
}

void World::DeleteSystems()
{
    // Systems a reader created are owned through their pointers until PreLoad lists them.
    for (ComponentSystem* pUnlisted : {static_cast<ComponentSystem*>(m_pPhysicsSystem),
                                       static_cast<ComponentSystem*>(m_pAudioSystem),
                                       static_cast<ComponentSystem*>(m_pChunkSystem)})
    {
        // A system that was never created is null here and not in the list, so it reaches delete,
        // which does nothing for null. A listed system is skipped and left to the loop below, so
        // that it is not deleted twice.
        if (std::find(m_vSystems.begin(), m_vSystems.end(), pUnlisted) == m_vSystems.end())
            delete pUnlisted;
    }
    for (ComponentSystem* pSystem : m_vSystems)
        delete pSystem;
    delete m_pRenderSystem;
    // Clearing the list and the pointers makes a second call harmless: the destructor runs this
    // again after Unload has done so.
    m_vSystems.clear();
    m_pRenderSystem = nullptr;
    m_pPhysicsSystem = nullptr;
    m_pAudioSystem = nullptr;
    m_pChunkSystem = nullptr;
}

void World::Initialize()
{
    KM_PROFILE_FUNCTION();
    m_iJobGroup = m_pServices->GetJobManager().CreateJobGroup();

    if (!m_bLoadedFromFile)
    {
        // The push order is the tick order: script, physics, audio, chunk. PreLoad lists audio
        // before physics, so the two kinds of world tick these systems in a different order. The
        // render system stays out of the list, and so GetSystem does not find it.
        m_vSystems.push_back(new ScriptSystem(this));
        m_pPhysicsSystem =
            new PhysicsSystem(this, glm::vec3(256.0f, 128.0f, 256.0f), 1, 150000, glm::uvec3(256, 128, 256));
        m_vSystems.push_back(m_pPhysicsSystem);
        m_pAudioSystem = new AudioSystem(this);
        m_vSystems.push_back(m_pAudioSystem);
        m_pChunkSystem = new ChunkSystem(this, {}, glm::uvec2(256, 256), glm::uvec2(256, 256));
        m_vSystems.push_back(m_pChunkSystem);
        m_pRenderSystem = new RenderSystem(this);
    }

    // A camera chosen earlier is kept. The default one is the main camera at once, but as an
    // entity it is still pending and is first ticked after the next PreTick activates it.
    if (!m_pMainCamera)
    {
        auto* pCamera = new Camera(this);
        pCamera->SetName("Main Camera");
        AddEntity(pCamera);
        SetMainCamera(pCamera);
    }

    InitializeSystems();
}

void World::InitializeSystems()
{
    for (ComponentSystem* pSystem : m_vSystems)
        pSystem->Initialize();
    if (m_pRenderSystem)
        m_pRenderSystem->Initialize();

    // Comes after the initialise hooks, so both systems are set up when they get the texture. An
    // empty path leaves them as their own initialisation made them.
    if (!m_sGroundTexture.empty())
    {
        if (m_pChunkSystem)
            m_pChunkSystem->SetGroundTexture(m_sGroundTexture);
        if (m_pRenderSystem)
            m_pRenderSystem->UpdateFloor(m_sGroundTexture);
    }
}

bool World::PreLoad(const std::string& sPath)
{
    KM_PROFILE_FUNCTION();
    rapidjson::Document document;
    return m_pServices && m_pServices->GetJsonSerializer().ReadWorldDocument(sPath, document) &&
           PreLoad(sPath, document);
}

// On failure neither the path nor the system list is set. Systems the reader had already created
// are then held only by their own pointers, and deleting the world frees them through
// DeleteSystems.
bool World::PreLoad(const std::string& sPath, const rapidjson::Value& document)
{
    KM_PROFILE_FUNCTION();
    if (!m_pServices || !m_pServices->GetJsonSerializer().ReadWorld(this, document))
        return false;
    PreLoad();
    // OpenWorld compares this path with the requested one to recognise a world already on the
    // stack.
    m_sPath = sPath;
    return true;
}

// Must run once per world: a second call would list the same systems again, and DeleteSystems
// would then delete them twice.
void World::PreLoad()
{
    KM_PROFILE_FUNCTION();
    m_bLoadedFromFile = true;
    m_vSystems.push_back(new ScriptSystem(this));
    for (ComponentSystem* pSystem : {static_cast<ComponentSystem*>(m_pAudioSystem),
                                     static_cast<ComponentSystem*>(m_pPhysicsSystem),
                                     static_cast<ComponentSystem*>(m_pChunkSystem)})
    {
        // The reader may have created only some of these; a null entry in the list would be
        // dereferenced by the tick loops.
        if (pSystem)
            m_vSystems.push_back(pSystem);
    }
    m_pRenderSystem = new RenderSystem(this);
}

void World::PreTick()
{
    KM_PROFILE_EVENT("Gameplay-Pretick");
    KM_PROFILE_FUNCTION();
    // Raised before any other work, so that everything in this pre-tick sees the same number. The
    // first pass is 1, which leaves 0 free to mean "no pass" in Transform.
    ++m_uiPreTickPass;

    // Index walk: a removal handler may destroy further entities, which are freed in the same pass.
    for (size_t index = 0; index < m_vEntitiesToDelete.size(); ++index)
    {
        Entity* pEntity = m_vEntitiesToDelete[index];
        // Runs before the delete, so the removed-handlers still get a live entity.
        DeleteEntityFromLists(pEntity);
        delete pEntity;
    }
    m_vEntitiesToDelete.clear();

    // Entities added by an added-handler wait for the next pre-tick instead of being dropped.
    std::vector<Entity*> vActivated;
    // The swap leaves the pending list empty, so an AddEntity call from a handler grows that list
    // and not the one being walked.
    vActivated.swap(m_vPendingEntities);
    for (Entity* pEntity : vActivated)
    {
        // A handler run for an earlier entity in this loop may have destroyed this one. It is then
        // never activated.
        if (pEntity->IsDestroyed())
            continue;
        m_vEntities.push_back(pEntity);
        OnEntityAdded.Invoke(pEntity);
    }

    const size_t uiCount = m_vEntities.size();
    for (size_t index = 0; index < uiCount; ++index)
        m_vEntities[index]->PreTick();

    // Comes last, so entities activated in this pass are already in the active list when
    // references are looked up.
    if (m_pServices)
        m_pServices->GetJsonSerializer().ResolveReferences(this);
}

void World::Tick(float deltaSeconds)
{
    // An entity added during the loop goes to the pending list and a removed one stays in the
    // active list, so the count holds and the indices stay valid.
    const size_t uiCount = m_vEntities.size();
    for (size_t index = 0; index < uiCount; ++index)
        m_vEntities[index]->Tick(deltaSeconds);
    for (ComponentSystem* pSystem : m_vSystems)
        pSystem->Tick(deltaSeconds);
    if (m_pRenderSystem)
        m_pRenderSystem->Tick(deltaSeconds);
}

void World::FixedTick(const GameTimer& timer)
{
    const size_t uiCount = m_vEntities.size();
    for (size_t index = 0; index < uiCount; ++index)
        m_vEntities[index]->FixedTick(timer);
    // Systems run after all active entities, so they see what the entities did in this same fixed
    // step.
    for (ComponentSystem* pSystem : m_vSystems)
        pSystem->FixedTick(timer);
    if (m_pRenderSystem)
        m_pRenderSystem->FixedTick(timer);
}

void World::PostFixedTick(const GameTimer& timer)
{
    const size_t uiCount = m_vEntities.size();
    for (size_t index = 0; index < uiCount; ++index)
        m_vEntities[index]->PostFixedTick(timer);
    for (ComponentSystem* pSystem : m_vSystems)
        pSystem->PostFixedTick(timer);
    if (m_pRenderSystem)
        m_pRenderSystem->PostFixedTick(timer);
}

void World::PostTick(float deltaSeconds)
{
    const size_t uiCount = m_vEntities.size();
    for (size_t index = 0; index < uiCount; ++index)
        m_vEntities[index]->PostTick(deltaSeconds);
    for (ComponentSystem* pSystem : m_vSystems)
        pSystem->PostTick(deltaSeconds);
    if (m_pRenderSystem)
        m_pRenderSystem->PostTick(deltaSeconds);
}

void World::Render(const GameTimer& timer)
{
    KM_PROFILE_EVENT("Rendering");
    KM_PROFILE_FUNCTION();
    // There is no render system before Initialize or PreLoad, nor after Unload; nothing is drawn
    // then.
    if (m_pRenderSystem)
        m_pRenderSystem->Render(timer);
}

void World::OnDrawGizmos(float deltaSeconds)
{
    KM_PROFILE_FUNCTION();
    const size_t uiCount = m_vEntities.size();
    for (size_t index = 0; index < uiCount; ++index)
        m_vEntities[index]->OnDrawGizmos(deltaSeconds);
    for (ComponentSystem* pSystem : m_vSystems)
        pSystem->OnDrawGizmos(deltaSeconds);
    if (m_pRenderSystem)
        m_pRenderSystem->OnDrawGizmos(deltaSeconds);
}

// The world owns the entity from here on and deletes it. Pass an entity only once: duplicates are
// not checked for, and EraseFirst would take just one of two entries out of a list.
void World::AddEntity(Entity* pEntity)
{
    KM_PROFILE_FUNCTION();
    m_vPendingEntities.push_back(pEntity);
}

void World::RemoveEntity(Entity* pEntity)
{
    KM_PROFILE_FUNCTION();
    // Keeps an entity from getting on the delete list twice, where it would be freed twice.
    if (pEntity->IsDestroyed())
        return;
    // The camera is freed at the next pre-tick: nothing may reach it as the main camera meanwhile.
    if (pEntity == m_pMainCamera)
    {
        m_pMainCamera->SetIsMainCamera(false);
        m_pMainCamera = nullptr;
    }
    pEntity->DeInitialize();
    m_vEntitiesToDelete.push_back(pEntity);
}

// Creates an entity from its reflected type and places it in world space. The result is null, with
// a log entry, when the type does not derive from Entity or cannot be built from a world pointer.
// A returned entity is still pending: FindEntity misses it until the next pre-tick, while
// FindEntityAll finds it by id.
Entity* World::SpawnEntity(const rttr::type& type, const glm::vec3& position, const glm::quat& rotation,
                           const glm::vec3& scale)
{
    KM_PROFILE_FUNCTION();
    if (!IsTypeDerived(type, rttr::type::get<Entity>()))
    {
        m_pServices->GetLogger().Log(kLogWarning, "World",
                                        "Failed to spawn entity because its not base of Entity, Type: " +
                                            std::string(type.get_name()));
        return nullptr;
    }
    rttr::variant instance = type.create({this});
    bool bConverted = false;
    // An invalid variant means that no matching constructor was found. The flag then stays false,
    // so this case and a failed conversion share the error path below.
    Entity* pEntity = instance.is_valid() ? instance.convert<Entity*>(&bConverted) : nullptr;
    if (!bConverted || !pEntity)
    {
        m_pServices->GetLogger().Log(kLogError, "World",
                                        "Failed to spawn entity because it has no constructor taking its world, "
                                        "Type: " + std::string(type.get_name()));
        return nullptr;
    }
    Transform* pTransform = pEntity->GetTransform();
    // False selects world space. The transform is set before the entity is queued, so
    // added-handlers already see it in place.
    pTransform->SetPosition(position, false);
    pTransform->SetRotation(rotation, false);
    pTransform->SetScale(scale, false);
    AddEntity(pEntity);
    return pEntity;
}

// Searches active entities only. Names need not be unique: the first match in list order wins, and
// FindEntities returns all of them.
Entity* World::FindEntity(const std::string& sName) const
{
    auto found = std::find_if(m_vEntities.begin(), m_vEntities.end(),
                              [&sName](const Entity* pEntity) { return pEntity->GetName() == sName; });
    return found == m_vEntities.end() ? nullptr : *found;
}

Entity* World::FindEntity(uint64_t uiId) const
{
    return FindById(m_vEntities, uiId);
}

std::vector<Entity*> World::FindEntities(const std::string& sName) const
{
    std::vector<Entity*> vFound;
    std::copy_if(m_vEntities.begin(), m_vEntities.end(), std::back_inserter(vFound),
                 [&sName](const Entity* pEntity) { return pEntity->GetName() == sName; });
    return vFound;
}

std::vector<Entity*> World::FindEntitiesWithTag(const std::string& sTag) const
{
    std::vector<Entity*> vFound;
    std::copy_if(m_vEntities.begin(), m_vEntities.end(), std::back_inserter(vFound),
                 [&sTag](const Entity* pEntity) { return pEntity->HasTag(sTag); });
    return vFound;
}

Entity* World::FindEntityAll(uint64_t uiId) const
{
    if (Entity* pFound = FindById(m_vEntities, uiId))
        return pFound;
    if (Entity* pFound = FindById(m_vPendingEntities, uiId))
        return pFound;
    // Reaches an entity that is on neither other list, such as one destroyed just before PreTick
    // would have activated it.
    return FindById(m_vEntitiesToDelete, uiId);
}

// Offers each component to the systems that exist now; a system listed later does not learn of it.
// Several systems may accept the same component, and each then gets its own removal callback.
// Registering a component twice would add it twice.
void World::RegisterComponents(const std::vector<Component*>& vComponents)
{
    KM_PROFILE_FUNCTION();
    const auto offer = [](ComponentSystem* pSystem, Component* pComponent) {
        if (!pSystem->CanProcess(pComponent))
            return;
        pSystem->OnComponentAdded(pComponent);
        pComponent->OnDestroy.Subscribe(Delegate<Component*>(
            [pSystem](Component* pDestroyed) { pSystem->OnComponentRemoved(pDestroyed); }, pSystem));
    };
    for (Component* pComponent : vComponents)
    {
        for (ComponentSystem* pSystem : m_vSystems)
            offer(pSystem, pComponent);
        if (m_pRenderSystem)
            offer(m_pRenderSystem, pComponent);
    }
}

// Neither frees the entity nor takes it off the delete list; PreTick and Unload do both around
// this call. Handlers run after the erasing, so they no longer meet the entity in the active or
// pending list.
void World::DeleteEntityFromLists(Entity* pEntity)
{
    EraseFirst(m_vEntities, pEntity);
    EraseFirst(m_vPendingEntities, pEntity);
    OnEntityRemoved.Invoke(pEntity);
}

float World::GetDeltaTime() const
{
    const GameTimer* pTimer = m_pServices->GetFrameTimer();
    // Without a frame timer the delta is 0, so time-scaled work stands still.
    return pTimer ? static_cast<float>(pTimer->GetElapsedSeconds()) : 0.0f;
}

void World::Explode(const glm::vec3& centre, float fRadius, float fMinForce, float fMaxForce)
{
    if (m_pPhysicsSystem)
        m_pPhysicsSystem->Explode(centre, fRadius, fMinForce, fMaxForce);
}

void World::SetMainCamera(Camera* pCamera)
{
    // Clearing the old flag first matters when the same camera is passed again: it ends up set.
    // Null is allowed and leaves the world without a main camera.
    if (m_pMainCamera)
        m_pMainCamera->SetIsMainCamera(false);
    m_pMainCamera = pCamera;
    if (m_pMainCamera)
        m_pMainCamera->SetIsMainCamera(true);
}

void World::Unload()
{
    KM_PROFILE_FUNCTION();
    m_pServices->GetJobManager().RemoveJobGroup(m_iJobGroup);

    // Index walks: destroy handlers may add entities, which are torn down with the rest.
    for (size_t index = 0; index < m_vEntities.size(); ++index)
        m_vEntities[index]->Destroy();
    for (size_t index = 0; index < m_vPendingEntities.size(); ++index)
        m_vPendingEntities[index]->Destroy();

    // Also frees entities that were already waiting here before the unload. Unlike the destructor,
    // this raises OnEntityRemoved for them, while the systems still exist.
    for (size_t index = 0; index < m_vEntitiesToDelete.size(); ++index)
    {
        Entity* pEntity = m_vEntitiesToDelete[index];
        DeleteEntityFromLists(pEntity);
        delete pEntity;
    }
    m_vEntitiesToDelete.clear();
    DeleteSystems();
}

void World::Pause()
{
    KM_PROFILE_FUNCTION();
    // Handlers run while the job group is still active; Resume mirrors this by waking the group
    // before its event.
    OnPause.Invoke(this);
    m_pServices->GetJobManager().PauseJobGroup(m_iJobGroup);
}

void World::Resume()
{
    KM_PROFILE_FUNCTION();
    JobManager& jobManager = m_pServices->GetJobManager();
    if (jobManager.IsJobGroupPaused(m_iJobGroup))
        jobManager.ResumeJobGroup(m_iJobGroup);
    OnResume.Invoke(this);
    if (m_pRenderSystem)
        m_pRenderSystem->m_bFadeOut = false;
    // Flags the camera as changed even if it did not move, so code that tests the flag does not
    // treat the view as unchanged after the pause.
    if (m_pMainCamera)
        m_pMainCamera->SetChanged(true);
}

void World::OpenWorld(const std::string& sPath, bool bReplace)
{
    KM_PROFILE_FUNCTION();
    WorldManager& worldManager = m_pServices->GetWorldManager();
    const World* pPrevious = worldManager.GetPreviousWorld();
    // With A below B on the stack, a push of A's path from B pops back to A instead of stacking A,
    // B, A. The paths must match exactly. A replace skips this and reads the file anew.
    if (!bReplace && pPrevious && pPrevious->GetPath() == sPath)
    {
        worldManager.PopWorld();
        return;
    }

    auto* pWorld = new World(m_pServices);
    if (!pWorld->PreLoad(sPath))
    {
        m_pServices->GetLogger().Log(kLogError, "World", "Couldn't open world with path: " + sPath);
        // Frees whatever the reader had built before it failed. After a successful load the world
        // manager takes the new world instead.
        delete pWorld;
        return;
    }
    if (bReplace)
        worldManager.ReplaceWorld(pWorld);
    else
        worldManager.PushWorld(pWorld);
}

void World::OpenWorldAsync(const std::string& sPath, bool)
{
    KM_PROFILE_FUNCTION();
    JobGroup* pGroup = m_pServices->GetJobManager().GetJobGroup(m_iJobGroup);
    // The group id is -1 until Initialize creates the group; without a group the request is
    // dropped.
    if (!pGroup)
        return;
    // The lambdas capture the services and the path by value rather than this world, so they do
    // not depend on it still existing when they run.
    WorldServices* pServices = m_pServices;
    // The worker only reads and parses the file. Entities and their components are built in the
    // completion, on the main thread, since their setters load sounds, models and textures through
    // caches that only the main thread touches.
    using SharedDocument = std::shared_ptr<rapidjson::Document>;
    // A rapidjson document cannot be copied, so a shared pointer carries it from the worker to the
    // completion. Null stands for a failed read.
    pGroup->AddJob<SharedDocument>(
        [pServices, sPath]() -> SharedDocument {
            auto pDocument = std::make_shared<rapidjson::Document>();
            if (pServices->GetJsonSerializer().ReadWorldDocument(sPath, *pDocument))
                return pDocument;
            return nullptr;
        },
        [pServices, sPath](SharedDocument pDocument) {
            auto* pWorld = pDocument ? new World(pServices) : nullptr;
            if (pWorld && pWorld->PreLoad(sPath, *pDocument))
            {
                pServices->GetWorldManager().ReplaceWorld(pWorld);
                return;
            }
            // Reached both when the file could not be read, where the pointer is null and delete
            // does nothing, and when building the world failed halfway.
            delete pWorld;
            pServices->GetLogger().Log(kLogError, "World", "Couldn't open world with path: " + sPath);
        });
}
