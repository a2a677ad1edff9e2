/*
 * Measures two costs of the DirectX 12 render context separately: presenting frames with nothing
 * submitted, and copying a full set of colour cells from ordinary memory. Each case builds its own
 * application and context, and sets the window size before Initialize.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/application/Application.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/objects/DXStructuredBuffer.h"

namespace
{
// An empty frame at 1280 x 720 without vertical sync, presented offscreen on the software device.
void BM_EmptyFramePresent(benchmark::State& state)
{
    Application application;
    application.GetSettings().m_InitialWindowSize = {1280, 720};
    application.GetSettings().SetVSyncEnabled(false);
    DX12RenderContext context(&application);
    context.Initialize();
    int64_t presented = 0;
    for (auto _ : state)
    {
        context.Clear();
        // Only frames for which Present returns true are counted, so the rate can be lower than
        // the iteration rate.
        if (context.Present())
            ++presented;
    }
    context.WaitForGPU();
    state.counters["presented/s"] = benchmark::Counter(static_cast<double>(presented), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptyFramePresent)->Unit(benchmark::kMillisecond)->UseRealTime();

// Writing a whole 256 x 128 x 256 colour volume into its mapped copy, as the chunk system does.
void BM_FullColorVolumeUpload(benchmark::State& state)
{
    Application application;
    application.GetSettings().m_InitialWindowSize = {64, 64};
    DX12RenderContext context(&application);
    context.Initialize();
    context.ResizeWorldVolume({256, 128, 256});
    const size_t cells = 256u * 128u * 256u;
    std::vector<uint32_t> source(cells, 0xff336699u);
    for (auto _ : state)
    {
        // 8,388,608 cells of 4 bytes make 32 MiB per iteration. No frame is presented in the loop,
        // so only the write and the change mark are timed.
        std::memcpy(context.GetColorCells(), source.data(), cells * 4);
        context.SetColorVolumeChanged(true);
        // Makes the compiler treat the written memory as read, so it cannot drop the copy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cells * 4));
}
BENCHMARK(BM_FullColorVolumeUpload)->Unit(benchmark::kMillisecond);
} // namespace
