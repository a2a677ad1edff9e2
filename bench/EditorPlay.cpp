// The editor with an edit world of 10,000 entities, every tenth with a child: starting play (the call and
// the frame that places the copy), stopping (the call and the frame that pops the copy) and one
// auto-save (the frame's stall), each beside the serializer's own save of the same world to the same
// folder (the "ratio" counter: the editor's time over that save's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/platform/GameTimer.h"
#include "editor/EditorWorld.h"
#include "standins/win32/PerformanceCounter.h"
#include "support/HeadlessRendering.h"

namespace
{
constexpr int kEntityCount = 10'000;

class EditorBenchApplication final : public Application
{
public:
    EditorBenchApplication() { SelectHeadlessRenderContext(GetSettings()); }
};

class EditorBench
{
public:
    EditorBench()
        : m_Directory(std::filesystem::temp_directory_path() / ("kestamor_editor_bench_" + std::to_string(::getpid()))),
          m_Previous(std::filesystem::current_path())
    {
        std::filesystem::create_directories(m_Directory / "Content");
        std::filesystem::current_path(m_Directory);
        win32::SetPerformanceCounterSource(&m_Counter);
        m_pApplication = new EditorBenchApplication();
        m_pApplication->StartUp();
        m_pApplication->GetEditor().GetUserSettings().SetAutoSaveEnabled(false);
        RunFrame();
        EditorWorld* pWorld = m_pApplication->GetEditor().GetEditWorld();
        for (int i = 0; i < kEntityCount; ++i)
        {
            auto* pEntity = new Entity(pWorld);
            pEntity->GetTransform()->SetPosition(glm::vec3(i % 256, 1.0f, (i / 256) % 256), false);
            pWorld->AddEntity(pEntity);
            if (i % 10 == 0)
            {
                auto* pChild = new Entity(pWorld);
                pChild->SetParent(pEntity);
                pWorld->AddEntity(pChild);
            }
        }
        RunFrame();
    }
    ~EditorBench()
    {
        m_pApplication->ShutDown();
        delete m_pApplication;
        win32::SetPerformanceCounterSource(nullptr);
        std::filesystem::current_path(m_Previous);
        std::filesystem::remove_all(m_Directory);
    }

    void RunFrame()
    {
        m_Counter.Advance(625'000);
        m_pApplication->GetFrameTimer()->Tick([this]() { m_pApplication->Frame(); });
    }

    // Seconds of the serializer's own save of the edit world, the reference of every ratio.
    double TimeReferenceSave();

    Editor& GetEditor() { return m_pApplication->GetEditor(); }

    std::filesystem::path m_Directory;
    std::filesystem::path m_Previous;
    win32::ManualCounterSource m_Counter{10'000'000};
    EditorBenchApplication* m_pApplication = nullptr;
};

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double EditorBench::TimeReferenceSave()
{
    return SecondsOf([this]() {
        m_pApplication->GetJsonSerializer().SaveWorld("Content/Reference.wld", GetEditor().GetEditWorld(), [](bool) {});
    });
}

// The step returns the seconds of the part measured; the reference save runs after it, untimed.
template <typename Step>
void MeasureAgainstReference(benchmark::State& state, Step&& step)
{
    // Built per benchmark, so that it goes before the serializer's caches are destroyed at exit.
    EditorBench bench;
    double editorSeconds = 0.0;
    double referenceSeconds = 0.0;
    for (auto _ : state)
    {
        const double seconds = step(bench);
        state.SetIterationTime(seconds);
        editorSeconds += seconds;
        referenceSeconds += bench.TimeReferenceSave();
    }
    state.counters["ratio"] = referenceSeconds > 0.0 ? editorSeconds / referenceSeconds : 0.0;
}

void BM_PlayStart(benchmark::State& state)
{
    MeasureAgainstReference(state, [](EditorBench& bench) {
        const double seconds = SecondsOf([&]() {
            bench.GetEditor().Play(false);
            bench.RunFrame();
        });
        bench.GetEditor().Stop();
        bench.RunFrame();
        return seconds;
    });
}

void BM_Stop(benchmark::State& state)
{
    MeasureAgainstReference(state, [](EditorBench& bench) {
        bench.GetEditor().Play(false);
        bench.RunFrame();
        return SecondsOf([&]() {
            bench.GetEditor().Stop();
            bench.RunFrame();
        });
    });
}

void BM_AutoSaveFrame(benchmark::State& state)
{
    MeasureAgainstReference(state, [](EditorBench& bench) {
        return SecondsOf([&]() {
            bench.GetEditor().AutoSaveWorld();
            bench.RunFrame();
        });
    });
}
} // namespace

BENCHMARK(BM_PlayStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Stop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_AutoSaveFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
