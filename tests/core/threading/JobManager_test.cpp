/*
 * Runs the job manager with real threads and checks how many workers it sets up, which thread runs
 * work and completions, and what pausing, removing and stopping do to running and queued jobs.
 * Work runs on a worker, while a completion runs on the thread that calls ProcessFinishedJobs,
 * RemoveJobGroup or Stop; that is why the probes' completed flags are plain bools and their
 * started flags are atomic. Tests that need a job to be under way wait for its started flag
 * through PumpUntil before they touch the group.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/threading/JobManager.h"

namespace
{
using namespace std::chrono_literals;

// Runs completions until the condition holds; fails the test instead of hanging.
template <typename Condition>
bool PumpUntil(JobManager& manager, Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // The condition is checked before the clock, so one that already holds returns true without
    // running a completion, and one met during the last pass still counts.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Conditions that watch a completion need this call, since no worker runs completions.
        // Conditions that watch a started flag come true through the sleep alone.
        manager.ProcessFinishedJobs();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// A job that runs until it is cancelled, like a world's integrity job.
class UntilCancelledJob final : public Job
{
public:
    UntilCancelledJob(std::atomic<bool>& started, std::atomic<int>& finished) : m_Started(started), m_Finished(finished) {}

    void Execute() override
    {
        // Set before the loop, so a test that reads true knows a worker has taken the job. From
        // here on only Cancel ends Execute; there is no time limit.
        m_Started = true;
        while (!m_bCancelled.load())
            std::this_thread::sleep_for(1ms);
    }
    // Counts instead of setting a flag, so a job completed twice would show as 2.
    void OnFinished() override { ++m_Finished; }
    // Comes from another thread than Execute, hence the atomic. The flag is not reset anywhere, so
    // a cancel that lands before Execute begins still ends it at its first check.
    void Cancel() override { m_bCancelled = true; }

private:
    std::atomic<bool> m_bCancelled{false};
    // Both references point at locals of the test, which must outlive the job: the group has to be
    // removed or the manager stopped before they go out of scope.
    std::atomic<bool>& m_Started;
    std::atomic<int>& m_Finished;
};

struct SleepingJobProbe
{
    std::atomic<bool> started{false};
    std::atomic<bool> workDone{false};
    bool completed = false;
};

// The job ends by itself after 50 ms. That leaves the caller time to act while it runs, yet lets a
// call that waits for it return. The probe is captured by reference and must outlive the job.
void QueueSleepingJob(JobGroup& group, SleepingJobProbe& probe)
{
    group.AddJob<bool>(
        [&probe]() {
            probe.started = true;
            std::this_thread::sleep_for(50ms);
            probe.workDone = true;
            return true;
        },
        [&probe](bool) { probe.completed = true; });
}
// A job that runs until the test releases it, like a long file read; ten seconds at most, so that a
// caller that waits for it fails instead of hanging.
struct GatedJobProbe
{
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    bool completed = false;
};

void QueueGatedJob(JobGroup& group, GatedJobProbe& probe)
{
    group.AddJob<bool>(
        [&probe]() {
            probe.started = true;
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            // The work also returns true when the deadline passes, so a timeout shows in the time
            // the caller spent waiting and not in the job's result.
            while (!probe.release.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(1ms);
            return true;
        },
        [&probe](bool) { probe.completed = true; });
}
} // namespace

// The expected count is one worker less than the hardware threads, but at least three: 16 gives
// 15, 5 gives 4, and 4, 2 and 0 give 3. The first worker gets queue 1, the second queue 2 and the
// others queue 0. Zero is a real input, because std::thread::hardware_concurrency may return it
// when the count is unknown.
TEST(JobManager, WorkerLayoutFollowsTheHardwareThreadCount)
{
    struct Case
    {
        uint32_t hardwareThreads;
        size_t workers;
    };
    for (const Case& testCase : {Case{0, 3}, Case{2, 3}, Case{4, 3}, Case{5, 4}, Case{16, 15}})
    {
        const std::vector<int32_t> layout = JobManager::GetWorkerQueueLayout(testCase.hardwareThreads);
        ASSERT_EQ(layout.size(), testCase.workers) << testCase.hardwareThreads;
        EXPECT_EQ(layout[0], 1);
        EXPECT_EQ(layout[1], 2);
        for (size_t index = 2; index < layout.size(); ++index)
            EXPECT_EQ(layout[index], 0);
    }

    JobManager manager(5);
    manager.Start();
    EXPECT_EQ(manager.GetWorkerCount(), 4u);
    manager.Stop();
    EXPECT_EQ(manager.GetWorkerCount(), 0u);
}

TEST(JobManager, WorkRunsOnAWorkerAndTheCompletionOnTheCallingThread)
{
    JobManager manager(4);
    manager.Start();
    JobGroup* pGroup = manager.GetJobGroup(manager.CreateJobGroup());
    ASSERT_NE(pGroup, nullptr);

    // Written by the worker without an atomic, so it may be read only after the completion has set
    // result.
    std::thread::id workThread;
    std::thread::id completionThread;
    int result = 0;
    pGroup->AddJob<int>(
        [&]() {
            workThread = std::this_thread::get_id();
            return 42;
        },
        [&](int value) {
            completionThread = std::this_thread::get_id();
            result = value;
        });
    // Zero stands for "not completed yet", so the work has to return something else.
    ASSERT_TRUE(PumpUntil(manager, [&]() { return result != 0; }));
    EXPECT_EQ(result, 42);
    EXPECT_NE(workThread, std::this_thread::get_id());
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    manager.Stop();
}

TEST(JobManager, PauseNeitherWaitsForTheRunningJobNorCompletesItBeforeTheResume)
{
    JobManager manager(4);
    manager.Start();
    const int32_t groupId = manager.CreateJobGroup();
    JobGroup& group = *manager.GetJobGroup(groupId);

    GatedJobProbe running;
    QueueGatedJob(group, running);
    ASSERT_TRUE(PumpUntil(manager, [&]() { return running.started.load(); }));
    bool queuedRan = false;
    // No completions are pumped between here and the pause, so queuedRan must still be false
    // afterwards, whatever the workers did in the meantime.
    group.AddJob<bool>([]() { return true; }, [&](bool) { queuedRan = true; });

    const auto pauseStart = std::chrono::steady_clock::now();
    manager.PauseJobGroup(groupId);
    // The running job can't end before its release or its 10 s limit, so a pause that waited for
    // it would take longer than the 5 s allowed here.
    EXPECT_LT(std::chrono::steady_clock::now() - pauseStart, 5s) << "the pause waited for the running job";
    // A paused group can't be looked up, just like a removed one; IsJobGroupPaused tells the two
    // apart.
    EXPECT_EQ(manager.GetJobGroup(groupId), nullptr);
    EXPECT_TRUE(manager.IsJobGroupPaused(groupId));

    running.release = true;
    // Gives the worker time to finish the released work, so that the next call would find a
    // finished job if the pause did not hold it back.
    std::this_thread::sleep_for(30ms);
    manager.ProcessFinishedJobs();
    EXPECT_FALSE(running.completed) << "a paused group's completions wait for its resume";
    EXPECT_FALSE(queuedRan);

    manager.ResumeJobGroup(groupId);
    EXPECT_TRUE(PumpUntil(manager, [&]() { return running.completed && queuedRan; }));
    manager.Stop();
}

TEST(JobManager, CompletionsHeldByAPauseRunWhenTheGroupIsRemovedOrTheManagerStops)
{
    for (bool bRemove : {true, false})
    {
        JobManager manager(4);
        manager.Start();
        const int32_t groupId = manager.CreateJobGroup();
        GatedJobProbe running;
        QueueGatedJob(*manager.GetJobGroup(groupId), running);
        ASSERT_TRUE(PumpUntil(manager, [&]() { return running.started.load(); }));
        manager.PauseJobGroup(groupId);
        running.release = true;
        std::this_thread::sleep_for(30ms);
        manager.ProcessFinishedJobs();
        EXPECT_FALSE(running.completed) << bRemove;
        if (bRemove)
            manager.RemoveJobGroup(groupId);
        else
            manager.Stop();
        // Nothing is pumped after the removal or the stop, so the completion must have run inside
        // that call.
        EXPECT_TRUE(running.completed) << bRemove;
        // Either branch leaves the manager stopped before the pass ends. The probe is declared
        // after the manager and so is destroyed first, while the job refers to it.
        if (bRemove)
            manager.Stop();
    }
}

TEST(JobManager, RemovingAGroupDeletesItsQueuedJobsUnrun)
{
    JobManager manager(4);
    manager.Start();
    const int32_t groupId = manager.CreateJobGroup();
    JobGroup& group = *manager.GetJobGroup(groupId);

    SleepingJobProbe running;
    // A sleeping job and not a gated one: the removal below waits for it on this thread, which
    // then could not release a gate.
    QueueSleepingJob(group, running);
    ASSERT_TRUE(PumpUntil(manager, [&]() { return running.started.load(); }));
    std::atomic<bool> queuedWorkRan{false};
    bool queuedCompletionRan = false;
    group.AddJob<bool>(
        [&]() {
            queuedWorkRan = true;
            return true;
        },
        [&](bool) { queuedCompletionRan = true; });

    manager.RemoveJobGroup(groupId);
    EXPECT_TRUE(running.completed);
    EXPECT_EQ(manager.GetJobGroup(groupId), nullptr);
    // Gives a worker the chance to pick up the queued job if the removal had left it behind.
    std::this_thread::sleep_for(30ms);
    manager.ProcessFinishedJobs();
    EXPECT_FALSE(queuedWorkRan);
    EXPECT_FALSE(queuedCompletionRan);

    // Ids count up for the whole run.
    EXPECT_EQ(manager.CreateJobGroup(), groupId + 1);
    manager.Stop();
}

TEST(JobManager, RemovingAGroupCancelsItsLongRunningJobEvenWhenItWasJustTaken)
{
    JobManager manager(4);
    manager.Start();
    // Removal right after queuing races a worker taking the job: the job must still be cancelled.
    for (int attempt = 0; attempt < 50; ++attempt)
    {
        const int32_t groupId = manager.CreateJobGroup();
        std::atomic<bool> started{false};
        std::atomic<int> finished{0};
        // The test never deletes the job; QueueJob hands it over to the group.
        auto* pJob = new UntilCancelledJob(started, finished);
        pJob->m_iQueueIndex = 1;
        manager.GetJobGroup(groupId)->QueueJob(pJob);
        // Odd attempts make sure the job is running; even ones remove the group at once, while a
        // worker may or may not have taken it.
        if (attempt % 2 == 1)
        {
            ASSERT_TRUE(PumpUntil(manager, [&]() { return started.load(); }));
        }
        // A missed cancel would hang here, since the job has no other way to end.
        manager.RemoveJobGroup(groupId);
        // A job that was taken must have been completed exactly once by now, and one that was not
        // taken is dropped without OnFinished.
        EXPECT_EQ(finished.load(), started.load() ? 1 : 0);
    }
    manager.Stop();
}

TEST(JobManager, ASecondLongRunningJobWaitsForTheFirstToBeCancelled)
{
    JobManager manager(4);
    manager.Start();
    const int32_t firstGroup = manager.CreateJobGroup();
    const int32_t secondGroup = manager.CreateJobGroup();
    std::atomic<bool> firstStarted{false}, secondStarted{false};
    std::atomic<int> firstFinished{0}, secondFinished{0};

    auto* pFirst = new UntilCancelledJob(firstStarted, firstFinished);
    pFirst->m_iQueueIndex = 1;
    manager.GetJobGroup(firstGroup)->QueueJob(pFirst);
    ASSERT_TRUE(PumpUntil(manager, [&]() { return firstStarted.load(); }));
    // Queue 1 has a single worker, which is held by the first job. The second job sits in a group
    // of its own, so removing the first group leaves it queued.
    auto* pSecond = new UntilCancelledJob(secondStarted, secondFinished);
    pSecond->m_iQueueIndex = 1;
    manager.GetJobGroup(secondGroup)->QueueJob(pSecond);

    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(secondStarted);
    manager.RemoveJobGroup(firstGroup);
    EXPECT_TRUE(PumpUntil(manager, [&]() { return secondStarted.load(); }));
    manager.Stop();
    EXPECT_EQ(secondFinished.load(), 1) << "stopping cancels the running job and completes it";
}

TEST(JobManager, GroupChangesAreNotStarvedByBusyWorkers)
{
    // Eight hardware threads give seven workers, five of them on queue 0.
    JobManager manager(8);
    manager.Start();
    JobGroup& group = *manager.GetJobGroup(manager.CreateJobGroup());
    std::atomic<bool> keepBusy{true};
    std::atomic<int> completed{0};
    // Every job queues its successor from inside its own work, so the workers never leave their
    // shared sections idle.
    std::function<void()> queueBusyJob = [&]() {
        group.AddJob<bool>(
            [&]() {
                std::this_thread::sleep_for(1ms);
                // Clearing keepBusy lets each chain of jobs run out.
                if (keepBusy)
                    queueBusyJob();
                return true;
            },
            [&](bool) { ++completed; });
    };
    for (int job = 0; job < 8; ++job)
        queueBusyJob();
    // Only eight jobs are queued from this thread, so more than 20 completions prove that the
    // chains keep themselves going.
    ASSERT_TRUE(PumpUntil(manager, [&]() { return completed.load() > 20; }));

    // Nothing is timed here: a group change that never got its turn would show as a hang.
    for (int round = 0; round < 20; ++round)
        manager.RemoveJobGroup(manager.CreateJobGroup());
    keepBusy = false;
    manager.Stop();
}

TEST(JobManager, CompletionsMayChangeGroups)
{
    JobManager manager(4);
    manager.Start();
    const int32_t groupId = manager.CreateJobGroup();
    SleepingJobProbe running;
    JobGroup& group = *manager.GetJobGroup(groupId);
    int createdInCompletion = -1;
    group.AddJob<bool>(
        [&]() {
            running.started = true;
            std::this_thread::sleep_for(20ms);
            return true;
        },
        [&](bool) { createdInCompletion = manager.CreateJobGroup(); });
    ASSERT_TRUE(PumpUntil(manager, [&]() { return running.started.load(); }));
    // The completion runs inside the removal, after the exclusive section has ended.
    manager.RemoveJobGroup(groupId);
    // The value starts at -1, so this shows that the completion ran before the removal returned
    // and that creating a group from inside it did not deadlock.
    EXPECT_EQ(createdInCompletion, groupId + 1);
    manager.Stop();
}
