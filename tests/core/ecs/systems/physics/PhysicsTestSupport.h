/*
 * Tests derive from the fixture or alias it, so each one gets a fresh application, world and
 * physics system. Additions wait for the world's pre-tick before physics sees them: a test adds
 * boxes, then either calls Steps, which pairs a pre-tick with every fixed step, or calls PreTick
 * once and drives the system itself. Terrain is written and read straight through the physics
 * grid.
 */
#pragma once
// A world with one small physics system (a 2 x 2 window of 16-cell chunks, ground filled) and helpers
// to place boxes, bodies and terrain and to run fixed steps.
#include <vector>

#include <gtest/gtest.h>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "support/PhysicsWorld.h"
#include "support/GridChunks.h"

constexpr float kStep = 1.0f / 60.0f;

class PhysicsTest : public ::testing::Test
{
protected:
    // The defaults let a plain TEST_F build the fixture, while a derived fixture can ask for
    // another grid or particle count.
    explicit PhysicsTest(const glm::vec3& gridSize = glm::vec3(32.0f, 16.0f, 32.0f), uint32_t uiParticles = 4096)
        : m_GridSize(gridSize), m_uiParticles(uiParticles)
    {
    }

    void SetUp() override
    {
        // The system comes first because InstallGridChunks needs its grid. Chunks are 16 wide and
        // as tall as the world, so 32 / 16 gives two along x and two along z.
        m_pPhysics = m_World.Install(
            new PhysicsSystem(&m_World, m_GridSize, 1, m_uiParticles, glm::uvec3(16, static_cast<uint32_t>(m_GridSize.y), 16)));
        InstallGridChunks(m_World, m_pPhysics->GetGrid());
    }

    // Size is the full extent, not the half size. Components go on before AddEntity, so the entity
    // enters the world complete; a test that needs its body or box registered must run a pre-tick
    // first.
    Entity* AddBox(const glm::vec3& position, const glm::vec3& size, bool bBody)
    {
        auto* pEntity = new Entity(&m_World);
        pEntity->GetTransform()->SetPosition(position, false);
        pEntity->AddComponent<BoxCollider>()->SetBoxSize(size);
        if (bBody)
            pEntity->AddComponent<PhysicsBody>();
        m_World.AddEntity(pEntity);
        return pEntity;
    }

    // Callers use the results of these lookups without a test, so ask only for components the
    // entity was given.
    static PhysicsBody* BodyOf(const Entity* pEntity) { return pEntity->FindComponent<PhysicsBody>(); }
    static BoxCollider* BoxOf(const Entity* pEntity) { return pEntity->FindComponent<BoxCollider>(); }
    static glm::vec3 PositionOf(const Entity* pEntity) { return pEntity->GetTransform()->GetWorldPosition(); }

    // Activates what was added and runs n fixed steps, each after the world's pre-tick.
    void Steps(int count = 1)
    {
        // A count of 0 runs neither a pre-tick nor a step.
        for (int index = 0; index < count; ++index)
        {
            m_World.PreTick();
            m_pPhysics->Step(kStep);
        }
    }

    // Both corners are included, and cells for which the grid returns no voxel are skipped.
    void Fill(const glm::ivec3& low, const glm::ivec3& high, uint32_t uiColor = 0xFF00FF00u)
    {
        for (int32_t z = low.z; z <= high.z; ++z)
            for (int32_t y = low.y; y <= high.y; ++y)
                for (int32_t x = low.x; x <= high.x; ++x)
                    if (Voxel* pVoxel = m_pPhysics->GetGrid().GetVoxel(glm::ivec3(x, y, z)))
                    {
                        pVoxel->SetActive(true);
                        pVoxel->SetColor(uiColor);
                    }
    }

    bool IsSolid(const glm::ivec3& cell) const
    {
        const Voxel* pVoxel = m_pPhysics->GetGrid().GetVoxel(cell);
        // A cell without a voxel counts as empty, so callers may ask about cells the grid does not
        // hold.
        return pVoxel && pVoxel->IsActive();
    }

    // Solid cells above the ground layer.
    std::vector<glm::ivec3> SolidCells() const
    {
        // The scan starts at y = 1 to leave the ground out. Cells come in z, then y, then x order,
        // so an expected list must use the same order.
        std::vector<glm::ivec3> vCells;
        const VoxelGrid& grid = m_pPhysics->GetGrid();
        for (int32_t z = 0; z < static_cast<int32_t>(grid.GetSizeZ()); ++z)
            for (int32_t y = 1; y < static_cast<int32_t>(grid.GetSizeY()); ++y)
                for (int32_t x = 0; x < static_cast<int32_t>(grid.GetSizeX()); ++x)
                    if (IsSolid(glm::ivec3(x, y, z)))
                        vCells.emplace_back(x, y, z);
        return vCells;
    }

    glm::vec3 m_GridSize;
    uint32_t m_uiParticles;
    // Must stay ahead of the world, which is built on its address and has to be destroyed before
    // it.
    Application m_Application;
    PhysicsWorld m_World{&m_Application};
    PhysicsSystem* m_pPhysics = nullptr;
};
