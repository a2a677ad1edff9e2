// Speed of the headless game harness: a level with two characters (voxel models on bodies and
// colliders that walk in circles and get hit), a camera at 45 degrees and the world's default systems,
// run frame by frame through the whole application. The reference in the same run is real time: the
// "x_realtime" counter is simulated seconds per second of wall time, which must stay above 50 for the
// game's tests to run many seconds of play.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/ecs/Camera.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "game/harness/GameHarness.h"
#include "core/platform/input/InputHandler.h"
#include "general/GameGlobals.h"
#include "general/managers/GameManager.h"
#include "humanoids/Humanoid.h"
#include "humanoids/Player.h"
#include "weapons/AimPrefab.h"

namespace
{
constexpr int kFramesPerIteration = 60;

// The camera the level is seen through, 45 degrees down.
void AddCamera(GameHarness& harness, World& world)
{
    auto* pCamera = harness.Add<Camera>(world, "Camera", glm::vec3(120.0f, 150.0f, -30.0f));
    pCamera->GetTransform()->SetRotation(glm::vec3(45.0f, 0.0f, 0.0f), false);
    world.SetMainCamera(pCamera);
}

// Runs the level frame by frame, each frame after the script's inputs for its number, and reports the
// simulated seconds per second of wall time.
void RunLevel(benchmark::State& state, GameHarness& harness, const std::function<void(int64_t)>& script)
{
    harness.RunFrames(2);
    int64_t iFrames = 0;
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFramesPerIteration; ++frame, ++iFrames)
        {
            script(iFrames);
            harness.RunFrames(1);
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(iFrames) * GameHarness::kFrameSeconds,
                                                      benchmark::Counter::kIsRate);
}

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
        AddCamera(harness, world);
    });
    RunLevel(state, harness, [&apCharacters](int64_t iFrame) {
        const float fAngle = static_cast<float>(iFrame) * 0.05f;
        for (Humanoid* pCharacter : apCharacters)
            if (PhysicsBody* pBody = pCharacter->GetPhysicsBody())
                pBody->SetVelocity(glm::vec3(std::cos(fAngle), 0.0f, std::sin(fAngle)) * 60.0f);
        if (iFrame % 30 == 0)
            apCharacters[0]->TakeDamage(0.0f, glm::vec3(1.0f, 0.0f, 0.0f), 50.0f);
    });
}
BENCHMARK(HarnessTwoCharacterLevel)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The same with the game's own objects: both players joined, each steered by its own controller
// (player 1 on the keyboard, player 2 on its pad), turning and dashing, with the game manager.
void HarnessTwoPlayerLevel(benchmark::State& state)
{
    g_JoinedPlayerCount = 2;
    g_bPlayer1Joined = g_bPlayer2Joined = true;
    GameHarness harness;
    // Every animation the two players choose by name, as one-frame blocks.
    for (const char* szBody : {"Female", "Male"})
        for (const char* szClip : {"Idle", "Walk_FastPaced", "Dash", "Throw", "Throw_w_Effect"})
            harness.WriteVoxBlock(std::string("Content/Character_Models/Player/Main_Char_") + szBody + "_" + szClip +
                                      ".anim.vox",
                                  glm::uvec3(8, 16, 8));
    harness.WriteVoxBlock(AimPrefab::kModelPath, glm::uvec3(3, 1, 3));
    harness.WriteSound("Content/SFX/PlayerDash.ogg");
    harness.StartLevel([&](World& world) {
        const char* aszNames[2] = {"Player", "Player1"};
        for (int index = 0; index < 2; ++index)
        {
            auto* pPlayer = harness.Add<Player>(world, aszNames[index], glm::vec3(100.0f + 40.0f * index, 2.0f, 100.0f));
            pPlayer->AddComponent<InputHandler>()->SetPlayerHandle(index + 1);
        }
        harness.Add<GameManager>(world, "GameManager");
        AddCamera(harness, world);
    });
    RunLevel(state, harness, [&harness](int64_t iFrame) {
        const float fAngle = static_cast<float>(iFrame) * 0.05f;
        harness.Tilt(2, KC_PAD_LEFT_STICK_X, std::cos(fAngle));
        harness.Tilt(2, KC_PAD_LEFT_STICK_Y, std::sin(fAngle));
        if (iFrame % 120 == 0)
            harness.Hold(1, KC_D);
        if (iFrame % 120 == 60)
            harness.Release(1, KC_D);
        if (iFrame % 45 == 10)
        {
            harness.Press(1, KC_O);
            harness.Press(2, KC_PAD_X);
        }
    });
    g_JoinedPlayerCount = 0;
    g_bPlayer1Joined = g_bPlayer2Joined = false;
}
BENCHMARK(HarnessTwoPlayerLevel)->Unit(benchmark::kMillisecond)->MinTime(3.0);
} // namespace
