// Chunk streaming: run-length encoding and decoding of a default chunk (ground only) and of a noisy
// one, beside a memcpy of the same voxel array; the longest main-thread frame of a window move on a
// 5 x 5 world of default chunks, beside the 5 ms frame period; and the peak resident memory of its
// loaded 3 x 3 window with the colour volume's two copies (resident after the window loaded, and the
// process's peak, which includes the moves).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/application/Application.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Chunk.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/threading/JobManager.h"
#include "support/FixedStepTimer.h"
#include "support/StreamingWorld.h"

namespace
{
constexpr double kFramePeriodMs = 5.0;

size_t ArrayBytes(const Chunk& chunk)
{
    return chunk.GetCellCount() * sizeof(Voxel);
}

// A default chunk with its ground; noisy adds solid voxels of random colours to a third of the cells
// above it, so that runs are short.
Chunk::VoxelArray MakeVoxels(bool bNoisy)
{
    Chunk chunk(nullptr, glm::ivec2(0));
    chunk.AllocateVoxels();
    chunk.FillGround();
    Chunk::VoxelArray vVoxels = chunk.GetVoxels();
    if (bNoisy)
    {
        std::mt19937 random(11);
        std::uniform_int_distribution<uint32_t> color(0, 7);
        std::bernoulli_distribution solid(1.0 / 3.0);
        const size_t uiLayer = static_cast<size_t>(Chunk::kDefaultSizeX) * Chunk::kDefaultSizeY;
        for (size_t index = 0; index < vVoxels.size(); ++index)
            if (index % uiLayer >= Chunk::kDefaultSizeX && solid(random))
                vVoxels[index] = Voxel(0, true, 0xFF000000u | color(random));
    }
    return vVoxels;
}

void BM_Encode(benchmark::State& state)
{
    const Chunk::VoxelArray vSource = MakeVoxels(state.range(0) != 0);
    Chunk chunk(nullptr, glm::ivec2(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        chunk.GetVoxels() = vSource;
        state.ResumeTiming();
        chunk.Encode();
        benchmark::DoNotOptimize(chunk.GetEncodedBytes().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ArrayBytes(chunk)));
    state.counters["encoded_bytes"] = static_cast<double>(chunk.GetEncodedBytes().size());
}
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->ArgName("noisy")->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state)
{
    Chunk chunk(nullptr, glm::ivec2(0));
    chunk.GetVoxels() = MakeVoxels(state.range(0) != 0);
    chunk.Encode();
    const std::vector<uint8_t> vEncoded = chunk.GetEncodedBytes();
    for (auto _ : state)
    {
        state.PauseTiming();
        chunk.GetEncodedBytes() = vEncoded;
        state.ResumeTiming();
        chunk.Decode();
        benchmark::DoNotOptimize(chunk.GetVoxels().data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * ArrayBytes(chunk)));
}
BENCHMARK(BM_Decode)->Arg(0)->Arg(1)->ArgName("noisy")->Unit(benchmark::kMillisecond);

// The reference: copying the same voxel array.
void BM_MemcpyVoxelArray(benchmark::State& state)
{
    const Chunk::VoxelArray vSource = MakeVoxels(false);
    std::vector<Voxel> vTarget(vSource.size());
    const size_t uiBytes = vSource.size() * sizeof(Voxel);
    for (auto _ : state)
    {
        std::memcpy(static_cast<void*>(vTarget.data()), vSource.data(), uiBytes);
        benchmark::DoNotOptimize(vTarget.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * uiBytes));
}
BENCHMARK(BM_MemcpyVoxelArray)->Unit(benchmark::kMillisecond);

// A "Vm..." line of the process status (VmRSS resident now, VmHWM the peak), in megabytes.
double StatusMegabytes(const std::string& sKey)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(sKey, 0) == 0)
            return std::stod(line.substr(sKey.size())) / 1024.0;
    return 0.0;
}

glm::vec3 CentreOfChunk(int x, int z)
{
    return {(static_cast<float>(x) + 0.5f) * Chunk::kDefaultSizeX, 2.0f, (static_cast<float>(z) + 0.5f) * Chunk::kDefaultSizeZ};
}

// One iteration moves the window one chunk along x and waits for the move to end, timing every
// main-thread frame (the chunk system's fixed step and the jobs' completions) on the way.
void BM_WindowMove(benchmark::State& state)
{
    DeviceFreeApplication<> application;
    application.GetJobManager().Start();
    StreamingWorld world(&application);
    world.Build(glm::uvec2(5), glm::uvec3(Chunk::kDefaultSizeX, Chunk::kDefaultSizeY, Chunk::kDefaultSizeZ),
                CentreOfChunk(2, 2));
    const double dWindowMegabytes = StatusMegabytes("VmRSS:");
    ChunkSystem& chunks = *world.GetChunkSystem();
    FixedStepTimer timer;
    double dLongestMs = 0.0;
    int64_t iFrames = 0;
    bool bForward = true;
    for (auto _ : state)
    {
        world.GetMainCamera()->GetTransform()->SetPosition(CentreOfChunk(bForward ? 3 : 2, 2), false);
        bForward = !bForward;
        do
        {
            const auto start = std::chrono::steady_clock::now();
            world.PreTick();
            chunks.FixedTick(timer);
            application.GetJobManager().ProcessFinishedJobs();
            const std::chrono::duration<double, std::milli> frame = std::chrono::steady_clock::now() - start;
            dLongestMs = std::max(dLongestMs, frame.count());
            ++iFrames;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        } while (!chunks.GetUpdateGroups().empty() ||
                 std::any_of(chunks.GetChunks().begin(), chunks.GetChunks().end(),
                             [](const auto& entry) { return entry.second->IsBusy(); }));
    }
    state.counters["longest_frame_ms"] = dLongestMs;
    state.counters["frame_period_ms"] = kFramePeriodMs;
    state.counters["longest_frame_per_period"] = dLongestMs / kFramePeriodMs;
    state.counters["frames_per_move"] = static_cast<double>(iFrames) / static_cast<double>(state.iterations());
    state.counters["window_resident_MB"] = dWindowMegabytes;
    state.counters["peak_resident_MB"] = StatusMegabytes("VmHWM:");
    application.GetJobManager().RemoveJobGroup(world.GetJobGroup());
}
BENCHMARK(BM_WindowMove)->Iterations(4)->Unit(benchmark::kMillisecond);
} // namespace
