#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "core/application/Application.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXCommandEngine.h"

namespace
{
constexpr glm::uvec3 kVolume{256, 128, 256};

// A 256 x 128 x 256 world: rolling terrain and a grid of boxes on it, seen from above one corner.
std::unique_ptr<DX12RenderContext> CreateWorld(Application& application, float fResolutionScale, bool bShadows)
{
    // The render context compiles the shaders from the working directory.
    std::filesystem::current_path(KM_SOURCE_DIR);
    Settings& settings = application.GetSettings();
    settings.m_InitialWindowSize = {1280, 720};
    settings.SetVSyncEnabled(false);
    settings.SetResolutionScale(fResolutionScale);
    settings.SetShadowsEnabled(bShadows);
    auto pContext = std::make_unique<DX12RenderContext>(&application);
    pContext->Initialize();
    pContext->ResizeWorldVolume(kVolume);
    uint32_t* pCells = pContext->GetColorCells();
    auto cell = [pCells](uint32_t x, uint32_t y, uint32_t z) -> uint32_t& {
        return pCells[x + kVolume.x * (y + kVolume.y * z)];
    };
    for (uint32_t z = 0; z < kVolume.z; ++z)
        for (uint32_t x = 0; x < kVolume.x; ++x)
        {
            const auto height = static_cast<uint32_t>(6.0f + 4.0f * std::sin(0.05f * x) * std::cos(0.04f * z));
            for (uint32_t y = 0; y < height; ++y)
                cell(x, y, z) = 0xff000000u | (60u + y * 8u) << 8 | 50u;
        }
    for (uint32_t bz = 0; bz < 8; ++bz)
        for (uint32_t bx = 0; bx < 8; ++bx)
        {
            VoxelModelRecord record;
            const glm::vec3 center(16.0f + 30.0f * bx, 20.0f, 16.0f + 30.0f * bz);
            const glm::vec3 half(5.0f, 6.0f + static_cast<float>((bx + bz) % 4) * 2.0f, 5.0f);
            for (auto z = static_cast<uint32_t>(center.z - half.z); z < static_cast<uint32_t>(center.z + half.z); ++z)
                for (auto y = static_cast<uint32_t>(center.y - half.y); y < static_cast<uint32_t>(center.y + half.y); ++y)
                    for (auto x = static_cast<uint32_t>(center.x - half.x); x < static_cast<uint32_t>(center.x + half.x); ++x)
                        cell(x, y, z) = 0x01000000u | (40u * bx) | (30u * bz) << 16 | 0x8000u;
            std::memcpy(record.m_Position, glm::value_ptr(center), sizeof(record.m_Position));
            std::memcpy(record.m_HalfExtents, glm::value_ptr(half), sizeof(record.m_HalfExtents));
            pContext->SubmitVoxelModel(record);
        }
    VoxelModelRecord floor;
    const glm::vec3 center(128.0f, 7.0f, 128.0f);
    const glm::vec3 half(128.0f, 7.0f, 128.0f);
    std::memcpy(floor.m_Position, glm::value_ptr(center), sizeof(floor.m_Position));
    std::memcpy(floor.m_HalfExtents, glm::value_ptr(half), sizeof(floor.m_HalfExtents));
    floor.m_uiModelHandle = 0;
    pContext->SubmitVoxelModel(floor);
    pContext->SetColorVolumeChanged(true);

    CameraBlock& camera = pContext->GetCameraBlock();
    const glm::vec3 eye(-20.0f, 90.0f, -20.0f);
    const float fov = glm::radians(60.0f);
    camera.m_View = glm::lookAtLH(eye, glm::vec3(128.0f, 0.0f, 128.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    camera.m_Projection = glm::perspectiveLH_NO(fov, 1280.0f / 720.0f, 0.1f, 1000.0f);
    camera.m_ViewProjection = camera.m_Projection * camera.m_View;
    camera.m_CameraWorld = glm::inverse(camera.m_View);
    camera.m_fProjectionYScale = 1.0f / std::tan(fov * 0.5f);
    camera.m_fAspectRatio = 1280.0f / 720.0f;
    camera.m_CameraPosition = glm::vec4(eye, 1.0f);
    pContext->SetFade(1.0f);
    // The first frames upload the records and bring the first voxel image to the screen.
    for (int frame = 0; frame < 3; ++frame)
    {
        pContext->Present();
        pContext->WaitForGPU();
    }
    return pContext;
}

// One voxel image: the particle and voxel passes on "VDirect", waited for.
void BM_VoxelImage(benchmark::State& state)
{
    Application application;
    auto pContext = CreateWorld(application, static_cast<float>(state.range(0)) / 100.0f, state.range(1) != 0);
    DXCommandEngine* pVDirect = pContext->GetEngine("VDirect");
    for (auto _ : state)
    {
        pContext->Present();
        pVDirect->WaitForGPU();
        pContext->WaitForGPU();
    }
    state.SetLabel(std::string(state.range(1) ? "shadows" : "no shadows") + ", scale " +
                   std::to_string(state.range(0) / 100.0));
}
BENCHMARK(BM_VoxelImage)
    ->ArgsProduct({{100, 50}, {1, 0}})
    ->ArgNames({"scale%", "shadows"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

// The whole frame sequence as the main loop runs it, without waiting: frames presented per second.
void BM_FramesPresented(benchmark::State& state)
{
    Application application;
    auto pContext = CreateWorld(application, 1.0f, true);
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
