#pragma once
#include <functional>
#include <utility>

#include "core/threading/Job.h"

// A job made of a work function and a completion that receives the work's result. It always runs to
// its end: cancelling it does nothing.
template <typename T>
class GenericJob final : public Job
{
public:
    GenericJob(std::function<T()> work, std::function<void(T)> completion)
        : m_Work(std::move(work)), m_Completion(std::move(completion))
    {
    }

    void Execute() override { m_Result = m_Work(); }
    void OnFinished() override { m_Completion(m_Result); }

private:
    std::function<T()> m_Work;
    std::function<void(T)> m_Completion;
    T m_Result{};
};
