#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "core/ecs/systems/physics/PhysicsTestSupport.h"
#include "core/ecs/systems/physics/VoxelKey.h"

namespace
{
using IntegrityFillTest = PhysicsTest;

// The clusters of solid cells above the ground that reach no cell at y = 1, each as sorted keys,
// in the order of their smallest key: found here cell by cell, the plain way.
std::vector<std::vector<uint64_t>> UnsupportedClusters(const std::vector<glm::ivec3>& vCells,
                                                      const std::function<bool(const glm::ivec3&)>& isSolid)
{
    std::vector<std::vector<uint64_t>> vClusters;
    std::set<uint64_t> done;
    for (const glm::ivec3& start : vCells)
    {
        if (done.count(MakeVoxelKey(start)) != 0)
            continue;
        std::set<uint64_t> cluster{MakeVoxelKey(start)};
        std::vector<glm::ivec3> vOpen{start};
        bool bSupported = false;
        while (!vOpen.empty())
        {
            const glm::ivec3 cell = vOpen.back();
            vOpen.pop_back();
            bSupported = bSupported || cell.y == 1;
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dz = -1; dz <= 1; ++dz)
                    {
                        const glm::ivec3 next = cell + glm::ivec3(dx, dy, dz);
                        if (next.y >= 1 && isSolid(next) && cluster.insert(MakeVoxelKey(next)).second)
                            vOpen.push_back(next);
                    }
        }
        done.insert(cluster.begin(), cluster.end());
        if (!bSupported)
            vClusters.emplace_back(cluster.begin(), cluster.end());
    }
    return vClusters;
}

// Scattered voxels at several densities, across chunk borders and up to the grid's faces: the fill
// reports exactly the clusters a plain search finds, once each, in key order.
TEST_F(IntegrityFillTest, ReportsExactlyTheUnsupportedClustersOfScatteredVoxels)
{
    std::mt19937 random(11);
    for (double density : {0.04, 0.1, 0.2})
    {
        std::bernoulli_distribution solid(density);
        for (int32_t z = 0; z < 32; ++z)
            for (int32_t y = 1; y < 16; ++y)
                for (int32_t x = 0; x < 32; ++x)
                    m_pPhysics->GetGrid().GetVoxel(glm::ivec3(x, y, z))->SetActive(solid(random));
        const std::vector<glm::ivec3> vCells = SolidCells();
        IntegrityKeyList request;
        for (const glm::ivec3& cell : vCells)
            request.m_vKeys.push_back(MakeVoxelKey(cell));
        std::sort(request.m_vKeys.begin(), request.m_vKeys.end());
        std::vector<glm::ivec3> vOrdered;
        for (uint64_t uiKey : request.m_vKeys)
            vOrdered.push_back(VoxelKeyToCell(uiKey));

        auto pChannel = std::make_shared<IntegrityChannel>();
        IntegrityJob job(&m_pPhysics->GetGrid(), pChannel);
        job.CheckRequest(request, 0);
        std::vector<std::vector<uint64_t>> vReported;
        IntegrityKeyList result;
        while (pChannel->m_Results.try_dequeue(result))
            vReported.push_back(result.m_vKeys);

        const auto vExpected = UnsupportedClusters(vOrdered, [this](const glm::ivec3& cell) { return IsSolid(cell); });
        EXPECT_FALSE(vExpected.empty()) << density;
        EXPECT_EQ(vReported, vExpected) << density;
    }
}
} // namespace
