#pragma once
// A crowd steered with continuum crowds: per node and direction a speed (from the step height, the
// crowd's density and mean flow) and a unit cost; a potential spread from the goals by fast marching;
// and a velocity field down the potential's gradient that the agents follow. The group also pushes
// its agents apart and, for agents that ask, toward their centre.
//
// The field job works only on this group's records (created beforehand on the main thread) and on
// the goals as copied when the job was queued.
#include <atomic>
#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "core/ecs/systems/pathfinding/jobs/JobLifetime.h"
#include "core/ecs/systems/pathfinding/navigation/PathfinderGroup.h"

namespace pathfinding
{
class NodeLink;
struct NodeGroupData;

class ContinuumCrowdsGroup : public PathfinderGroup
{
public:
    struct Candidate
    {
        float m_fPotential;
        Node* m_pNode;
    };

    // A goal as the field job sees it.
    struct GoalSample
    {
        glm::ivec3 m_Cell;
        float m_fPotential;
        bool m_bProjectOnGrid;
    };

    explicit ContinuumCrowdsGroup(World* pWorld);
    ~ContinuumCrowdsGroup() override;

    void Awake() override;
    void Start() override;

    void UpdateFields() override;
    void ApplySeparation(SeparationAgent& agent, const std::vector<SeparationAgent>& vAgents) override;
    using PathfinderGroup::SampleField;
    using PathfinderGroup::SampleHeight;
    using PathfinderGroup::SampleVelocity;
    void SampleField(glm::vec2& velocity, float& fHeight, Node*& pNode, const glm::ivec3& position) override;
    glm::vec2 SampleVelocity(const glm::ivec3& position) override;
    // -1 over a column without nodes, 0 where no column is found.
    float SampleHeight(const glm::ivec3& position) override;

    // Main thread, before the field job is queued: the goals' cells and settings.
    void CaptureGoals();
    NodeGroupData* GetGoalNode(const GoalSample& goal);
    float ComputeSpeed(const Node& node, const Node& neighbour, const NodeLink& link) const;
    float ComputePotential(Node& node);
    float SolvePotentialOne(const Node& node, const Node& neighbour, int32_t iDirection) const;
    float SolvePotentialTwo(const Node& node, const Node& xNeighbour, int32_t iXDirection, const Node& zNeighbour,
                            int32_t iZDirection) const;
    void PushCandidate(const Candidate& candidate);
    void PropagatePotential();
    void ComputePotentialGradient(const Node& node, float gradient[4]) const;

    void SetRandomSeed(uint32_t uiSeed) { m_Random.seed(uiSeed); }
    float GetUpperSpeed() const { return m_fUpperSpeed.load(); }
    float GetLowerSpeed() const { return m_fLowerSpeed.load(); }
    JobLifetime& GetLifetime() { return m_Lifetime; }

    float m_fMaxStepDownHeight = -10.0f;
    float m_fMaxStepUpHeight = 2.0f;
    float m_fDistanceImportance = 5.0f;
    float m_fTimeImportance = 1.0f;
    float m_fDiscomfortImportance = 5.0f;
    float m_fSeparationStrength = 300.0f;
    float m_fSeparationDistance = 80.0f;
    float m_fSeparationCoefficient = 50.0f;
    float m_fCohesionStrength = 0.0f;

    RTTR_ENABLE(PathfinderGroup)

private:
    // The column's node nearest in height to the position (the lower on a tie); null when the column
    // has none. bColumnFound tells whether the position lies in a built chunk of the window.
    Node* FindNearestNode(const glm::ivec3& position, bool& bColumnFound) const;
    // Records exist on every node once the grid prepared the fields; null otherwise.
    NodeGroupData* RecordOf(Node& node) const;
    const NodeGroupData* RecordOf(const Node& node) const;

    std::vector<Candidate> m_vCandidateHeap;
    // Written by the separation job, read and cleared by the field job.
    std::atomic<float> m_fUpperSpeed{0.0f};
    std::atomic<float> m_fLowerSpeed{0.0f};
    std::atomic<float> m_fFlowFloor{0.0f};
    std::vector<GoalSample> m_vGoalSamples;
    // The jitter of agents standing on each other, seedable so that runs repeat.
    std::mt19937 m_Random{0x9a7u};
    JobLifetime m_Lifetime;
};
} // namespace pathfinding
