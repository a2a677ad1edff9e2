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

std::vector<glm::ivec3> InKeyOrder(const std::vector<glm::ivec3>& vCells)
{
    std::vector<uint64_t> vKeys;
    for (const glm::ivec3& cell : vCells)
        vKeys.push_back(MakeVoxelKey(cell));
    std::sort(vKeys.begin(), vKeys.end());
    std::vector<glm::ivec3> vOrdered;
    for (uint64_t uiKey : vKeys)
        vOrdered.push_back(VoxelKeyToCell(uiKey));
    return vOrdered;
}

// The clusters the job reports, in the order it reports them, for one request of the cells.
std::vector<std::vector<uint64_t>> ReportedClusters(const VoxelGrid& grid, const std::vector<glm::ivec3>& vCells)
{
    IntegrityKeyList request;
    for (const glm::ivec3& cell : vCells)
        request.m_vKeys.push_back(MakeVoxelKey(cell));
    auto pChannel = std::make_shared<IntegrityChannel>();
    IntegrityJob job(&grid, pChannel);
    job.CheckRequest(request, 0);
    std::vector<std::vector<uint64_t>> vReported;
    IntegrityKeyList result;
    while (pChannel->m_Results.try_dequeue(result))
        vReported.push_back(result.m_vKeys);
    return vReported;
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
        const std::vector<glm::ivec3> vOrdered = InKeyOrder(SolidCells());
        const auto vReported = ReportedClusters(m_pPhysics->GetGrid(), vOrdered);
        const auto vExpected = UnsupportedClusters(vOrdered, [this](const glm::ivec3& cell) { return IsSolid(cell); });
        EXPECT_FALSE(vExpected.empty()) << density;
        EXPECT_EQ(vReported, vExpected) << density;
    }
}
} // namespace
