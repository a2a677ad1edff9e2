#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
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

// Grids whose rows span several words: runs cross words, end on a row's last cell where the row
// fills its words exactly, and meet a slot whose chunk array is missing (its cells are not solid).
struct WideRowsCase
{
    const char* m_szName;
    glm::vec3 m_Size;
    // The slot unlinked before the fill, or -1 for none.
    int32_t m_iMissingSlot;
};

void PrintTo(const WideRowsCase& testCase, std::ostream* pStream)
{
    *pStream << testCase.m_szName;
}

class IntegrityFillOnWideRowsTest : public PhysicsTest, public ::testing::WithParamInterface<WideRowsCase>
{
protected:
    IntegrityFillOnWideRowsTest() : PhysicsTest(GetParam().m_Size) {}
};

TEST_P(IntegrityFillOnWideRowsTest, ReportsExactlyTheUnsupportedClustersOfLongRuns)
{
    VoxelGrid& grid = m_pPhysics->GetGrid();
    if (GetParam().m_iMissingSlot >= 0)
        grid.SetChunk(static_cast<uint32_t>(GetParam().m_iMissingSlot), nullptr, 0);
    // Runs of up to 91 cells along x in about a third of the rows, fewer on the first layer, so
    // that clusters with and without hold form.
    std::mt19937 random(5);
    const int32_t sizeX = static_cast<int32_t>(grid.GetSizeX());
    std::uniform_int_distribution<int32_t> length(1, 90);
    std::uniform_int_distribution<int32_t> start(-40, sizeX - 1);
    for (int32_t z = 0; z < static_cast<int32_t>(grid.GetSizeZ()); ++z)
        for (int32_t y = 1; y < static_cast<int32_t>(grid.GetSizeY()); ++y)
            if (std::bernoulli_distribution(y == 1 ? 0.05 : 0.3)(random))
            {
                const int32_t first = std::max(start(random), 0);
                const int32_t last = std::min(first + length(random), sizeX - 1);
                for (int32_t x = first; x <= last; ++x)
                    if (Voxel* pVoxel = grid.GetVoxel(glm::ivec3(x, y, z)))
                        pVoxel->SetActive(true);
            }
    const std::vector<glm::ivec3> vOrdered = InKeyOrder(SolidCells());
    const auto vReported = ReportedClusters(grid, vOrdered);
    const auto vExpected = UnsupportedClusters(vOrdered, [this](const glm::ivec3& cell) { return IsSolid(cell); });
    EXPECT_FALSE(vExpected.empty());
    EXPECT_EQ(vReported, vExpected);
}

INSTANTIATE_TEST_SUITE_P(Grids, IntegrityFillOnWideRowsTest,
                         ::testing::Values(WideRowsCase{"RowsOfTwoWholeWords", glm::vec3(128.0f, 16.0f, 32.0f), -1},
                                           WideRowsCase{"RowsEndingInsideAWordBesideAMissingArray",
                                                        glm::vec3(144.0f, 16.0f, 32.0f), 4}),
                         [](const ::testing::TestParamInfo<WideRowsCase>& info) { return std::string(info.param.m_szName); });
} // namespace
