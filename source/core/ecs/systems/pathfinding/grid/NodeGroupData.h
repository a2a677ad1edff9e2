#pragma once
// One crowd group's fields at one node. The group's field job writes them; the main thread reads the
// velocity (agents) and the potential (debug boxes) meanwhile, so those are atomic.
#include <atomic>
#include <cstdint>

#include "core/ecs/systems/pathfinding/grid/GridMath.h"

namespace pathfinding
{
struct NodeGroupData
{
    enum State : int32_t
    {
        kUnvisited = 0,
        kCandidate = 1,
        kKnown = 2,
    };

    void Reset()
    {
        m_iState = kUnvisited;
        m_uiGoal = 0;
        for (int32_t d = 0; d < kDirectionCount; ++d)
        {
            m_fSpeed[d] = 0.0f;
            m_fCost[d] = 0.0f;
        }
        SetPotential(kImpassable);
        m_fVelocityX.store(0.0f, std::memory_order_relaxed);
        m_fVelocityZ.store(0.0f, std::memory_order_relaxed);
    }

    float GetPotential() const { return m_fPotential.load(std::memory_order_relaxed); }
    void SetPotential(float fPotential) { m_fPotential.store(fPotential, std::memory_order_relaxed); }

    int32_t m_iState = kUnvisited;
    uint8_t m_uiGoal = 0;
    float m_fSpeed[kDirectionCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_fCost[kDirectionCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::atomic<float> m_fPotential{kImpassable};
    std::atomic<float> m_fVelocityX{0.0f};
    std::atomic<float> m_fVelocityZ{0.0f};
};
} // namespace pathfinding
