// Throughput of the job system: empty jobs per second through one group, and the round trip from
// queuing a job to its completion on the main thread.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/threading/JobManager.h"

namespace
{
void BM_EmptyJobsThroughOneGroup(benchmark::State& state)
{
    JobManager manager;
    manager.Start();
    JobGroup& group = *manager.GetJobGroup(manager.CreateJobGroup());
    const auto batch = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        int completed = 0;
        for (int job = 0; job < batch; ++job)
            group.AddJob<bool>([]() { return true; }, [&completed](bool) { ++completed; });
        while (completed < batch)
            manager.ProcessFinishedJobs();
    }
    state.SetItemsProcessed(state.iterations() * batch);
    manager.Stop();
}
BENCHMARK(BM_EmptyJobsThroughOneGroup)->Arg(10'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RoundTripToTheMainThread(benchmark::State& state)
{
    JobManager manager;
    manager.Start();
    JobGroup& group = *manager.GetJobGroup(manager.CreateJobGroup());
    for (auto _ : state)
    {
        bool bDone = false;
        group.AddJob<bool>([]() { return true; }, [&bDone](bool) { bDone = true; });
        while (!bDone)
            manager.ProcessFinishedJobs();
    }
    manager.Stop();
}
BENCHMARK(BM_RoundTripToTheMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
