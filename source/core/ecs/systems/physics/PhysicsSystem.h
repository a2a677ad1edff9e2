#pragma once
// The world's physics. Owns the voxel grid (a window onto the loaded chunks), the falling-voxel pool
// and the integrity job, and once per fixed step runs the whole simulation in this order: integrity
// results, particle systems, falling voxels, continuous sweeps, body integration, the overlap search,
// its resolution, the collision callbacks, the colliders' grid cells.
//
// Components leave the step's lists only between steps: a hook that destroys a collider or body
// (a bullet that destroys itself on impact) marks it removed, and from then on no loop or hook of
// the step touches it. Contacts with a removed collider end without an exit callback.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "core/ecs/ComponentSystem.h"
#include "core/ecs/systems/physics/IntegrityChannel.h"
#include "core/ecs/systems/physics/IntegrityJob.h"
#include "core/ecs/systems/physics/Manifold.h"
#include "core/ecs/systems/physics/PhysicsRenderLink.h"
#include "core/ecs/systems/physics/RaycastHit.h"
#include "core/ecs/systems/physics/VoxelGrid.h"
#include "core/ecs/systems/physics/VoxelParticlePool.h"

class BoxCollider;
class Collider;
class Entity;
class ParticleRecordSink;
class ParticleSystem;
class PhysicsBody;
class RenderSystem;

class PhysicsSystem : public ComponentSystem
{
public:
    static constexpr float kGravity = -294.3f;
    static constexpr float kHorizontalDamping = 0.5f;
    static constexpr double kResolutionThreshold = -0.000797;
    static constexpr float kParticleGravity = -39.81f;
    // Sum of the absolute components of one step's motion from which a collider is swept.
    static constexpr float kSweepThreshold = 5.0f;
    // How far before a swept hit the collider stops.
    static constexpr float kSweepStandOff = 0.1f;

    PhysicsSystem(World* pWorld, const glm::vec3& gridSize, uint32_t uiVoxelSize, uint32_t uiMaxParticles,
                  const glm::uvec3& chunkSize);
    ~PhysicsSystem() override;

    // Starts the integrity job.
    void Initialize() override;
    bool CanProcess(Component* pComponent) override;
    // Debug boxes of the colliders.
    void PostTick(float deltaSeconds) override;
    void FixedTick(const GameTimer& timer) override;
    void OnComponentAdded(Component* pComponent) override;
    void OnComponentRemoved(Component* pComponent) override;

    // One fixed step of dt seconds.
    void Step(float dt);

    // Keeps the collider's box out of the outermost layer of cells: moves p, zeroes the body's
    // velocity on the clamped axes and grounds it on the floor. True when p changed.
    bool ClampToWorldBounds(glm::vec3& position, BoxCollider* pCollider);
    // The nearest box of the candidates the ray enters within the distance (for a ray starting inside
    // a box, where it leaves it). Colliders with layer mask 0 and the ignored one are not hit.
    bool Raycast(const Collider* pIgnore, const std::vector<BoxCollider*>& vCandidates, const glm::vec3& origin,
                 const glm::vec3& direction, RaycastHit& hit, float fMaxDistance);
    // Removes the solid voxels within the radius of the centre's cell (not the ground layer, not
    // voxels of indestructible entities); every fourth becomes a flying particle. The layer above
    // the hole goes to the integrity job.
    void Explode(const glm::vec3& centre, float fRadius, float fMinForce, float fMaxForce);
    // Sweeps the collider along its body's motion of this step; true with the first collider in the
    // way and the distance it may still travel.
    bool SweepCollider(BoxCollider* pCollider, Manifold& manifold, float dt);

    VoxelGrid& GetGrid() { return m_Grid; }
    const VoxelGrid& GetGrid() const { return m_Grid; }
    glm::vec3 GetGridSize() const { return glm::vec3(m_Grid.GetSize()); }
    uint32_t GetVoxelSize() const { return m_Grid.GetVoxelSize(); }
    glm::uvec3 GetChunkSize() const { return m_Grid.GetChunkSize(); }
    uint32_t GetMaxParticles() const { return m_uiMaxParticles; }
    uint32_t GetParticleRenderCount() const { return m_uiParticleRenderCount; }
    const std::vector<ParticleSystem*>& GetParticleSystems() const { return m_vParticleSystems; }
    const std::vector<PhysicsBody*>& GetBodies() const { return m_vBodies; }
    const std::vector<BoxCollider*>& GetColliders() const { return m_vColliders; }
    const std::vector<Manifold>& GetManifolds() const { return m_vManifolds; }
    PhysicsBody* GetStaticBody() const { return m_pStaticBody; }
    VoxelParticlePool& GetParticlePool() { return m_ParticlePool; }
    PhysicsRenderLink& GetRenderLink() { return m_RenderLink; }
    IntegrityChannel& GetIntegrityChannel() { return *m_pIntegrityChannel; }
    // Identity of the running integrity job; never dereferenced here once it was handed over.
    const IntegrityJob* GetIntegrityJob() const { return m_pIntegrityJob; }
    void SetRandomSeed(uint32_t uiSeed) { m_Random.seed(uiSeed); }

    // Set by the render system when it is created.
    RenderSystem* m_pRenderSystem = nullptr;

private:
    bool IsActive(const Component* pComponent) const;
    bool IsRemoved(const Component* pComponent) const;
    void ApplyRemoval(Component* pComponent);
    PhysicsBody* FindBody(const Entity* pEntity) const;

    void SyncIntegrityJob();
    void TickParticleSystems(float dt, ParticleRecordSink& records);
    void SimulateParticles(float dt, ParticleRecordSink& records);
    // One falling voxel's flight through one step, into free cells, off solid ones or to rest.
    void AdvanceParticle(VoxelParticle* pParticle, float dt);
    void MoveParticleToCell(VoxelParticle* pParticle, const glm::vec3& next);
    // Places the particle's voxel on or beside the solid cell it hit and releases the particle.
    void LandParticle(VoxelParticle* pParticle, Voxel* pOld, const glm::ivec3& hitCell);
    void SolveContinuousCollisions(float dt);
    void TickBodies(float dt);
    void AccumulateManifolds();
    void ResolveManifolds();
    void HandleCallbacks();
    void SolveVoxelPreciseCollision(BoxCollider* pA, BoxCollider* pB);
    void SolveBodyVoxelCollision(PhysicsBody* pBody);
    // Applies the impulse that stops the approach along the normal; false when there is none.
    bool ApplyImpulse(PhysicsBody* pBodyA, PhysicsBody* pBodyB, const glm::vec3& normal, bool bSweep);

    // Voxel changes with their colour mirror.
    void RemoveVoxel(Voxel& voxel, const glm::ivec3& cell);
    void PlaceVoxel(Voxel& voxel, const glm::ivec3& cell, uint32_t uiColor);
    uint32_t ReadColor(const Voxel& voxel, const glm::ivec3& cell) const;
    void ReleaseParticle(VoxelParticle* pParticle, Voxel* pCellVoxel);
    VoxelParticle* SpawnParticle(Voxel& voxel, const glm::ivec3& cell, uint32_t uiColor, const glm::vec3& velocity);

    void StartIntegrityJob();
    void StopIntegrityJob();
    void OnWorldPaused(World* pWorld);
    void OnWorldResumed(World* pWorld);
    void OnIntegrityJobFinished(Job* pJob);

    uint32_t m_uiParticleRenderCount = 0;
    VoxelGrid m_Grid;
    IntegrityJob* m_pIntegrityJob = nullptr;
    std::shared_ptr<IntegrityJob::Control> m_pIntegrityControl;
    // Jobs told to stop that may not have left their loop yet.
    std::vector<std::shared_ptr<IntegrityJob::Control>> m_vRetiredControls;
    std::shared_ptr<IntegrityChannel> m_pIntegrityChannel;
    // A job's finish may reach us after we are gone (a world deleted without unloading): the flag
    // the listener checks lives as long as the listener.
    std::shared_ptr<bool> m_pAlive;
    bool m_bPaused = false;
    Entity* m_pInternalEntity = nullptr;
    PhysicsBody* m_pStaticBody = nullptr;
    uint32_t m_uiMaxParticles;
    PhysicsRenderLink m_RenderLink;
    VoxelParticlePool m_ParticlePool;
    std::vector<ParticleSystem*> m_vParticleSystems;
    std::vector<PhysicsBody*> m_vBodies;
    std::vector<BoxCollider*> m_vColliders;
    std::vector<Manifold> m_vManifolds;
    // Removals seen during a step, applied when it ends.
    std::vector<Component*> m_vRemoved;
    bool m_bInStep = false;
    std::mt19937 m_Random{0x5eed};
};
