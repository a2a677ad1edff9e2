#pragma once
// One agent as the separation job sees it: copied on the main thread when the job is queued, with
// the steering offset the job computes for it, handed back to the agent when the job completes.
#include <cstddef>

#include <glm/glm.hpp>

namespace pathfinding
{
class Pathfinder;

struct SeparationAgent
{
    Pathfinder* m_pAgent = nullptr;
    // The agent's index in its group's list when copied; the offset is handed back only while the
    // list still holds the agent there.
    size_t m_uiIndex = 0;
    bool m_bHasTransform = false;
    glm::vec3 m_Position{0.0f};
    float m_fMinVelocity = 0.0f;
    float m_fMaxVelocity = 0.0f;
    bool m_bCohesion = false;
    bool m_bOffsetWritten = false;
    glm::vec2 m_SteeringOffset{0.0f};
};
} // namespace pathfinding
