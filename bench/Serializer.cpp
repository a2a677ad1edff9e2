// Saving and loading a world of 10,000 entities, each with a Transform and a collider and every tenth
// with a child, beside the time rapidjson alone takes to parse and to write the same text: the
// difference is the serializer's own share (reflection, entity construction, checks).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unordered_map>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "core/application/Application.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Chunk.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/ecs/systems/chunk/ChunkSystem.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsSystem.h"
#include "core/serialization/JsonSerializer.h"
#include "resources/WINFileSystem.h"

namespace
{
constexpr int kEntityCount = 10'000;
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag;

class SerializerBench
{
public:
    SerializerBench()
        : m_Directory(std::filesystem::temp_directory_path() / ("kestamor_bench_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(m_Directory);
        m_sPath = (m_Directory / "Bench.wld").string();
        m_FileSystem.Init();
        m_Application.GetJsonSerializer().SetFileSystem(&m_FileSystem);
        BuildWorld();
        m_Application.GetJsonSerializer().SaveWorld(m_sPath, m_pWorld, [](bool) {});
        rapidjson::Document document;
        m_Application.GetJsonSerializer().WriteWorld(m_pWorld, document);
        m_sText = JsonSerializer::ToCompactText(document);
    }
    ~SerializerBench()
    {
        delete m_pWorld;
        m_FileSystem.Deinit();
        std::filesystem::remove_all(m_Directory);
    }

    Application m_Application;
    WINFileSystem m_FileSystem{&m_Application.GetJobManager(), m_Application.GetJobManager().CreateJobGroup()};
    World* m_pWorld = nullptr;
    std::filesystem::path m_Directory;
    std::string m_sPath;
    std::string m_sText;

private:
    // One chunk, loaded, so that reading builds every entity at once.
    void BuildWorld()
    {
        m_pWorld = new World(&m_Application);
        m_pWorld->SetPhysicsSystem(
            new PhysicsSystem(m_pWorld, glm::vec3(256.0f, 128.0f, 256.0f), 1, 150000, glm::uvec3(256, 128, 256)));
        m_pWorld->SetAudioSystem(new AudioSystem(m_pWorld));
        auto* pChunk = new Chunk(m_pWorld, glm::ivec2(0));
        pChunk->SetLoaded(true);
        m_pWorld->SetChunkSystem(new ChunkSystem(m_pWorld, {{0, pChunk}}, glm::uvec2(256), glm::uvec2(256)));
        m_pWorld->PreLoad();
        auto* pCamera = new Camera(m_pWorld);
        m_pWorld->AddEntity(pCamera);
        m_pWorld->SetMainCamera(pCamera);
        for (int i = 1; i < kEntityCount;)
        {
            auto* pEntity = new Entity(m_pWorld);
            pEntity->GetTransform()->SetPosition(glm::vec3(i % 256, 1.0f, (i / 256) % 256), false);
            pEntity->AddTag("Bench");
            pEntity->AddComponent<BoxCollider>();
            m_pWorld->AddEntity(pEntity);
            ++i;
            if (i % 10 == 0 && i < kEntityCount)
            {
                auto* pChild = new Entity(m_pWorld);
                pChild->SetParent(pEntity);
                m_pWorld->AddEntity(pChild);
                ++i;
            }
        }
        m_pWorld->PreTick();
    }
};

SerializerBench& Bench()
{
    static SerializerBench bench;
    return bench;
}

void BM_SaveWorld(benchmark::State& state)
{
    SerializerBench& bench = Bench();
    bool bSaved = false;
    for (auto _ : state)
        bench.m_Application.GetJsonSerializer().SaveWorld(bench.m_sPath, bench.m_pWorld, [&](bool b) { bSaved = b; });
    if (!bSaved)
        state.SkipWithError("the world was not saved");
    state.counters["bytes"] = static_cast<double>(bench.m_sText.size());
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(BM_SaveWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadWorld(benchmark::State& state)
{
    SerializerBench& bench = Bench();
    for (auto _ : state)
    {
        auto* pWorld = new World(&bench.m_Application);
        if (!bench.m_Application.GetJsonSerializer().LoadWorld(pWorld, bench.m_sPath) ||
            pWorld->GetPendingEntities().size() != static_cast<size_t>(kEntityCount))
            state.SkipWithError("the world was not read whole");
        state.PauseTiming();
        delete pWorld;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEntityCount);
}
BENCHMARK(BM_LoadWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RapidJsonParseOnly(benchmark::State& state)
{
    const std::string& text = Bench().m_sText;
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse<kParseFlags>(text.data(), text.size());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidJsonParseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RapidJsonWriteOnly(benchmark::State& state)
{
    const std::string& text = Bench().m_sText;
    rapidjson::Document document;
    document.Parse<kParseFlags>(text.data(), text.size());
    for (auto _ : state)
    {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetSize());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RapidJsonWriteOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
