// Saving and loading a world of 10,000 entities, each with a Transform and a collider and every tenth
// with a child: saving to memory and loading from memory each beside rapidjson's own write and parse
// of the same text (the "ratio" counter), and the file write with its flush to the disk on its own.
#include <benchmark/benchmark.h>

#include <chrono>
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
#include "core/serialization/DocumentFile.h"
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
        m_sText = m_Application.GetJsonSerializer().WriteWorldText(m_pWorld);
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

// Each benchmark times the serializer's step and rapidjson's own step on the same text in turn, every
// iteration, so that the ratio compares the two under the same load of this shared machine.
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void ReportBeside(benchmark::State& state, double dOurs, double dRapidJson)
{
    state.counters["rapidjson_ms"] = benchmark::Counter(dRapidJson * 1e3 / static_cast<double>(state.iterations()));
    state.counters["ratio"] = dOurs / dRapidJson;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Bench().m_sText.size()));
}

// The world's text built in memory, beside rapidjson writing a parsed copy of the same text.
void BM_SaveWorldToMemory(benchmark::State& state)
{
    SerializerBench& bench = Bench();
    rapidjson::Document parsed;
    parsed.Parse<kParseFlags>(bench.m_sText.data(), bench.m_sText.size());
    double dOurs = 0.0;
    double dRapidJson = 0.0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        const std::string text = bench.m_Application.GetJsonSerializer().WriteWorldText(bench.m_pWorld);
        const double dStep = Seconds(start);
        if (text != bench.m_sText)
            state.SkipWithError("the text differs from the saved file");

        start = Clock::now();
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        parsed.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetSize());
        dRapidJson += Seconds(start);
        dOurs += dStep;
        state.SetIterationTime(dStep);
    }
    ReportBeside(state, dOurs, dRapidJson);
}
BENCHMARK(BM_SaveWorldToMemory)->Unit(benchmark::kMillisecond)->UseManualTime();

// The text written to the file beside its target, flushed to the disk and moved over the target.
void BM_WriteWorldFile(benchmark::State& state)
{
    SerializerBench& bench = Bench();
    for (auto _ : state)
    {
        if (!DocumentFile::WriteSafely(bench.m_FileSystem, bench.m_sPath, bench.m_sText))
            state.SkipWithError("the file was not written");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bench.m_sText.size()));
}
BENCHMARK(BM_WriteWorldFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The world built from its text in memory, beside rapidjson parsing the same text.
void BM_LoadWorldFromMemory(benchmark::State& state)
{
    SerializerBench& bench = Bench();
    JsonSerializer& serializer = bench.m_Application.GetJsonSerializer();
    double dOurs = 0.0;
    double dRapidJson = 0.0;
    for (auto _ : state)
    {
        auto* pWorld = new World(&bench.m_Application);
        auto start = Clock::now();
        rapidjson::Document document;
        const bool bRead = serializer.ParseDocument(bench.m_sText, "Bench.wld", document) &&
                           serializer.ReadWorld(pWorld, document);
        const double dStep = Seconds(start);
        if (!bRead || pWorld->GetPendingEntities().size() != static_cast<size_t>(kEntityCount))
            state.SkipWithError("the world was not read whole");
        delete pWorld;

        start = Clock::now();
        rapidjson::Document reference;
        reference.Parse<kParseFlags>(bench.m_sText.data(), bench.m_sText.size());
        benchmark::DoNotOptimize(reference.HasParseError());
        dRapidJson += Seconds(start);
        dOurs += dStep;
        state.SetIterationTime(dStep);
    }
    ReportBeside(state, dOurs, dRapidJson);
}
BENCHMARK(BM_LoadWorldFromMemory)->Unit(benchmark::kMillisecond)->UseManualTime();
} // namespace
