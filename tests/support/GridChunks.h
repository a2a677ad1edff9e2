#pragma once
// Chunks for a physics grid that a test or benchmark built itself: one per slot of the grid, its
// ground filled and linked into the grid, owned by a chunk system that the world keeps (not among its
// listed systems), as the chunks of a world file are. Every slot is filled, so grids wider than a
// streaming window work too. Included before the .vox file builder, whose function Chunk hides the
// class in later declarations.
#include <unordered_map>
#include <utility>

#include "core/ecs/Chunk.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/VoxelGrid.h"

inline ChunkSystem* InstallGridChunks(World& world, VoxelGrid& grid)
{
    const glm::uvec3 chunkSize = grid.GetChunkSize();
    const glm::uvec2 along(grid.GetChunksAlongX(), grid.GetChunksAlongZ());
    std::unordered_map<int, Chunk*> mChunks = ChunkSystem::CreateChunks(&world, along, chunkSize);
    for (auto& [iKey, pChunk] : mChunks)
    {
        pChunk->DecodeForLoad();
        pChunk->SetLoaded(true);
        pChunk->m_bNeverAllocated = false;
        pChunk->m_bInWindow = true;
        pChunk->m_vSlot = pChunk->GetCoordinates();
        grid.SetChunk(static_cast<uint32_t>(iKey), pChunk->GetVoxels().data(), pChunk->GetVoxels().size());
    }
    auto* pSystem = new ChunkSystem(&world, std::move(mChunks), glm::uvec2(chunkSize.x, chunkSize.z),
                                    along * glm::uvec2(chunkSize.x, chunkSize.z));
    // Installed again (a test that starts over), the new chunks replace the old ones in every slot.
    delete world.GetChunkSystem();
    world.SetChunkSystem(pSystem);
    return pSystem;
}
