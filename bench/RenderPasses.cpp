#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/application/Application.h"
#include "core/platform/rendering/BrickOccupancy.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"

namespace
{
constexpr glm::uvec3 kVolume{256, 128, 256};
constexpr uint32_t kWidth = 1280;
constexpr uint32_t kHeight = 720;

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

enum class Boxes
{
    // One record per box and one for the floor.
    PerBox,
    // One record covering the whole volume: nothing for the box bounds to skip.
    WholeVolume,
};

VoxelModelRecord MakeRecord(const glm::vec3& lower, const glm::vec3& upper)
{
    VoxelModelRecord record;
    const glm::vec3 center = (lower + upper) * 0.5f;
    const glm::vec3 half = (upper - lower) * 0.5f;
    std::memcpy(record.m_Position, glm::value_ptr(center), sizeof(record.m_Position));
    std::memcpy(record.m_HalfExtents, glm::value_ptr(half), sizeof(record.m_HalfExtents));
    record.m_uiModelHandle = 0;
    return record;
}

struct ComparisonScene
{
    std::vector<VoxelModelRecord> m_vBoxes;
    VoxelModelRecord m_Floor;
};

// The comparison scene: a grey floor and 120 boxes of random size, place and colour drawn from
// the C library's generator seeded with 7. The numbers are drawn in the same order as the
// stand-alone ray march the figures are compared with, so that both draw the same cells.
ComparisonScene FillComparisonScene(uint32_t* pCells)
{
    auto cell = [pCells](uint32_t x, uint32_t y, uint32_t z) -> uint32_t& {
        return pCells[x + kVolume.x * (y + kVolume.y * static_cast<size_t>(z))];
    };
    for (uint32_t z = 0; z < kVolume.z; ++z)
        for (uint32_t x = 0; x < kVolume.x; ++x)
            cell(x, 0, z) = 0xff323232u;
    ComparisonScene scene;
    scene.m_Floor = MakeRecord(glm::vec3(0.0f), glm::vec3(kVolume.x, 1.0f, kVolume.z));
    std::srand(7);
    for (int box = 0; box < 120; ++box)
    {
        const auto sizeX = static_cast<uint32_t>(4 + std::rand() % 20);
        const auto sizeY = static_cast<uint32_t>(2 + std::rand() % 30);
        const auto sizeZ = static_cast<uint32_t>(4 + std::rand() % 20);
        const auto originX = static_cast<uint32_t>(std::rand() % static_cast<int>(kVolume.x - sizeX));
        const auto originZ = static_cast<uint32_t>(std::rand() % static_cast<int>(kVolume.z - sizeZ));
        const uint32_t color = 0xff000000u | (static_cast<uint32_t>(std::rand()) & 0xffffffu);
        for (uint32_t z = originZ; z < originZ + sizeZ; ++z)
            for (uint32_t y = 1; y < 1 + sizeY; ++y)
                for (uint32_t x = originX; x < originX + sizeX; ++x)
                    cell(x, y, z) = color;
        scene.m_vBoxes.push_back(MakeRecord(glm::vec3(originX, 1.0f, originZ),
                                            glm::vec3(originX + sizeX, 1.0f + sizeY, originZ + sizeZ)));
    }
    return scene;
}

std::unique_ptr<DX12RenderContext> CreateWorld(Application& application, float fResolutionScale, bool bShadows,
                                               Boxes boxes)
{
    // The render context compiles the shaders from the working directory.
    std::filesystem::current_path(KM_SOURCE_DIR);
    Settings& settings = application.GetSettings();
    settings.m_InitialWindowSize = {kWidth, kHeight};
    settings.SetVSyncEnabled(false);
    settings.SetResolutionScale(fResolutionScale);
    settings.SetShadowsEnabled(bShadows);
    auto pContext = std::make_unique<DX12RenderContext>(&application);
    pContext->Initialize();
    pContext->ResizeWorldVolume(kVolume);

    // Seen from above the middle of one side.
    const glm::vec3 eye(128.0f, 110.0f, -40.0f);
    CameraBlock& camera = pContext->GetCameraBlock();
    const float fov = glm::radians(60.0f);
    const float aspect = static_cast<float>(kWidth) / static_cast<float>(kHeight);
    camera.m_View = glm::lookAtLH(eye, glm::vec3(128.0f, 0.0f, 120.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.m_Projection = glm::perspectiveLH_NO(fov, aspect, 0.1f, 1000.0f);
    camera.m_ViewProjection = camera.m_Projection * camera.m_View;
    camera.m_CameraWorld = glm::inverse(camera.m_View);
    camera.m_fProjectionYScale = 1.0f / std::tan(fov * 0.5f);
    camera.m_fAspectRatio = aspect;
    camera.m_CameraPosition = glm::vec4(eye, 1.0f);

    ComparisonScene scene = FillComparisonScene(pContext->GetColorCells());
    if (boxes == Boxes::WholeVolume)
    {
        VoxelModelRecord whole = MakeRecord(glm::vec3(0.0f), glm::vec3(kVolume));
        pContext->SubmitVoxelModel(whole);
    }
    else
    {
        // In the render system's order: the boxes nearest first, then the floor.
        for (VoxelModelRecord& record : scene.m_vBoxes)
            pContext->SubmitVoxelModel(record);
        pContext->SortVoxelModelsNearestFirst();
        pContext->SubmitVoxelModel(scene.m_Floor);
    }
    pContext->SetColorVolumeChanged(true);

    pContext->SetFade(1.0f);
    // The first frames upload the records and bring the first voxel image to the screen.
    for (int frame = 0; frame < 3; ++frame)
    {
        pContext->Present();
        pContext->WaitForGPU();
    }
    return pContext;
}

// One frame with a new voxel image, waited for: the screen's composition on "Direct", then the
// particle and voxel passes on "VDirect". Only the whole frame compares with the reference.
void BM_VoxelImage(benchmark::State& state)
{
    Application application;
    const auto boxes = static_cast<Boxes>(state.range(2));
    auto pContext =
        CreateWorld(application, static_cast<float>(state.range(0)) / 100.0f, state.range(1) != 0, boxes);
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state)
    {
        pContext->Present();
        pContext->WaitForGPU();
    }
    // The software device's threads together: steadier than the wall time on a busy machine.
    state.counters["cpu ms"] = benchmark::Counter((ProcessCpuSeconds() - cpuBefore) * 1000.0 /
                                                  static_cast<double>(state.iterations()));
    state.SetLabel(std::string(state.range(1) ? "shadows" : "no shadows") + ", scale " +
                   std::to_string(state.range(0) / 100.0) + (boxes == Boxes::WholeVolume ? ", whole-volume box" : ""));
}
BENCHMARK(BM_VoxelImage)
    ->ArgsProduct({{100, 50}, {1, 0}, {static_cast<int64_t>(Boxes::PerBox), static_cast<int64_t>(Boxes::WholeVolume)}})
    ->ArgNames({"scale%", "shadows", "whole"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(50);

// The brick occupancy rebuilt from the comparison scene's volume, as after a step that rewrites the
// whole volume (a window move, a resize, a world resumed), beside one plain read of the same cells
// (counting the solid ones).
void BM_BrickOccupancyRebuild(benchmark::State& state)
{
    std::vector<uint32_t> cells(static_cast<size_t>(kVolume.x) * kVolume.y * kVolume.z, 0u);
    FillComparisonScene(cells.data());
    BrickOccupancy occupancy;
    for (auto _ : state)
    {
        occupancy.Rebuild(cells.data(), kVolume);
        benchmark::DoNotOptimize(occupancy.GetWords().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cells.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_BrickOccupancyRebuild)->Unit(benchmark::kMillisecond);

void BM_VolumeReadReference(benchmark::State& state)
{
    std::vector<uint32_t> cells(static_cast<size_t>(kVolume.x) * kVolume.y * kVolume.z, 0u);
    FillComparisonScene(cells.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count_if(cells.begin(), cells.end(), [](uint32_t cell) { return cell != 0u; }));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cells.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_VolumeReadReference)->Unit(benchmark::kMillisecond);

// The frame's fixed cost: compose and present at 1280 x 720 with nothing to draw, waited for. With
// a steady fade the sky each buffer holds is presented again; a fade that moves every frame (as on a
// loading screen) composes the sky every frame.
void BM_EmptyFrame(benchmark::State& state)
{
    const bool bFading = state.range(0) != 0;
    Application application;
    Settings& settings = application.GetSettings();
    settings.m_InitialWindowSize = {kWidth, kHeight};
    settings.SetVSyncEnabled(false);
    std::filesystem::current_path(KM_SOURCE_DIR);
    DX12RenderContext context(&application);
    context.Initialize();
    context.SetFade(1.0f);
    for (int frame = 0; frame < 3; ++frame)
    {
        context.Present();
        context.WaitForGPU();
    }
    uint32_t frame = 0;
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state)
    {
        if (bFading)
            context.SetFade(1.0f - static_cast<float>(++frame % 256) / 256.0f);
        context.Clear();
        context.Present();
        context.WaitForGPU();
    }
    state.counters["cpu ms"] = benchmark::Counter((ProcessCpuSeconds() - cpuBefore) * 1000.0 /
                                                  static_cast<double>(state.iterations()));
    state.SetLabel(bFading ? "fading" : "steady");
}
BENCHMARK(BM_EmptyFrame)->ArgName("fading")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The whole frame sequence as the main loop runs it, without waiting: frames presented per second.
void BM_FramesPresented(benchmark::State& state)
{
    Application application;
    auto pContext = CreateWorld(application, 1.0f, true, Boxes::PerBox);
    int64_t presented = 0;
    for (auto _ : state)
        if (pContext->Present())
            ++presented;
    pContext->WaitForGPU();
    state.counters["presented/s"] = benchmark::Counter(static_cast<double>(presented), benchmark::Counter::kIsRate);
    state.counters["voxel images"] = static_cast<double>(pContext->GetVoxelImageCounter());
}
BENCHMARK(BM_FramesPresented)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
} // namespace
