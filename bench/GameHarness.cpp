// Speed of the headless game harness: a level with two characters (voxel models on bodies and
// colliders that walk in circles and get hit), a camera at 45 degrees and the world's default systems,
// run frame by frame through the whole application. The reference in the same run is real time: the
// "x_realtime" counter is simulated seconds per second of wall time, which must stay above 50 for the
// game's tests to run many seconds of play.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "game/harness/GameHarness.h"
#include "humanoids/Humanoid.h"

namespace
{
constexpr int kFramesPerIteration = 60;

void HarnessTwoCharacterLevel(benchmark::State& state)
{
    GameHarness harness;
    harness.WriteVoxBlock("Content/Models/Character.vox", glm::uvec3(8, 16, 8));
    Humanoid* apCharacters[2] = {};
    harness.StartLevel([&](World& world) {
        const char* aszNames[2] = {"Player", "Player1"};
        for (int index = 0; index < 2; ++index)
        {
            apCharacters[index] = harness.Add<Humanoid>(world, aszNames[index], glm::vec3(100.0f + 40.0f * index, 2.0f, 100.0f));
            apCharacters[index]->AddComponent<VoxRenderer>()->SetFile("Content/Models/Character.vox");
            apCharacters[index]->AddTag("Player");
        }
        auto* pCamera = harness.Add<Camera>(world, "Camera", glm::vec3(120.0f, 150.0f, -30.0f));
        pCamera->GetTransform()->SetRotation(glm::vec3(45.0f, 0.0f, 0.0f), false);
        world.SetMainCamera(pCamera);
    });
    harness.RunFrames(2);
    int64_t iFrames = 0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFramesPerIteration; ++frame, ++iFrames)
        {
            const float fAngle = static_cast<float>(iFrames) * 0.05f;
            for (Humanoid* pCharacter : apCharacters)
                if (PhysicsBody* pBody = pCharacter->GetPhysicsBody())
                    pBody->SetVelocity(glm::vec3(std::cos(fAngle), 0.0f, std::sin(fAngle)) * 60.0f);
            if (iFrames % 30 == 0)
                apCharacters[0]->TakeDamage(0.0f, glm::vec3(1.0f, 0.0f, 0.0f), 50.0f);
            harness.RunFrames(1);
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(iFrames) * GameHarness::kFrameSeconds,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(HarnessTwoCharacterLevel)->Unit(benchmark::kMillisecond)->MinTime(3.0);
} // namespace
