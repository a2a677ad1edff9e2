// Destroying a subtree of 1,000 entities in a world of 10,000 through the editor's history and
// undoing it, each pass followed by the pre-tick that frees the old entities and activates the
// restored ones; beside the same work done by hand with the serializer (the "ratio" counter): write
// the subtree, remove it, read it back with its ids, add it.
#include <benchmark/benchmark.h>

#include <chrono>

#include <rapidjson/document.h>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/serialization/JsonSerializer.h"
#include "editor/undoredo/CommandHistory.h"
#include "editor/undoredo/EditorEntityCommand.h"
#include "editor/undoredo/LiveEntity.h"

namespace
{
constexpr int kWorldEntities = 10'000;
// A root, 9 branches and 110 leaves under each: 1,000 entities.
constexpr int kBranches = 9;
constexpr int kLeavesPerBranch = 110;

class HistoryBench
{
public:
    HistoryBench()
    {
        const auto add = [this](Entity* pParent) {
            auto* pEntity = new Entity(&m_World);
            pEntity->AddComponent<BoxCollider>();
            if (pParent)
                pEntity->SetParent(pParent);
            m_World.AddEntity(pEntity);
            return pEntity;
        };
        Entity* pSubtree = add(nullptr);
        m_uiSubtreeId = pSubtree->GetId();
        for (int branch = 0; branch < kBranches; ++branch)
        {
            Entity* pBranch = add(pSubtree);
            for (int leaf = 0; leaf < kLeavesPerBranch; ++leaf)
                add(pBranch);
        }
        while (static_cast<int>(m_World.GetPendingEntities().size()) < kWorldEntities)
            add(nullptr);
        m_World.PreTick();
    }
    ~HistoryBench() { m_World.Unload(); }

    Entity* Subtree() const { return FindLiveEntity(&m_World, m_uiSubtreeId); }

    void ThroughTheHistory()
    {
        m_History.Push(EditorEntityCommand::CreateDestroy(nullptr, Subtree()));
        m_World.PreTick();
        m_History.Undo();
        m_World.PreTick();
    }

    void ByHand()
    {
        JsonSerializer& serializer = m_Application.GetJsonSerializer();
        rapidjson::Document snapshot(rapidjson::kObjectType);
        Entity* pSubtree = Subtree();
        serializer.WriteEntity(pSubtree, snapshot, snapshot.GetAllocator());
        m_World.RemoveEntity(pSubtree);
        m_World.PreTick();
        JsonSerializer::AddEntityToWorld(&m_World, serializer.ReadEntity(snapshot, &m_World, false, nullptr));
        m_World.PreTick();
    }

    Application m_Application;
    World m_World{&m_Application};
    CommandHistory m_History;
    uint64_t m_uiSubtreeId = 0;
};

void BM_DestroyAndUndoSubtree(benchmark::State& state)
{
    HistoryBench bench;
    double dHistory = 0.0;
    double dByHand = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        bench.ThroughTheHistory();
        const auto middle = Clock::now();
        bench.ByHand();
        const auto end = Clock::now();
        dHistory += std::chrono::duration<double>(middle - start).count();
        dByHand += std::chrono::duration<double>(end - middle).count();
    }
    if (!bench.Subtree() || bench.m_World.GetEntities().size() != static_cast<size_t>(kWorldEntities))
        state.SkipWithError("the subtree did not come back whole");
    const double dIterations = static_cast<double>(state.iterations());
    state.counters["history_ms"] = benchmark::Counter(dHistory * 1e3 / dIterations);
    state.counters["by_hand_ms"] = benchmark::Counter(dByHand * 1e3 / dIterations);
    state.counters["ratio"] = dHistory / dByHand;
}
BENCHMARK(BM_DestroyAndUndoSubtree)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
