#pragma once
// Runs the real game headless for a test: the application on a manual counter, the null render
// context with a 1280 x 720 client and the render system's own fade, the mixer pulled by hand (so
// sounds end on time) with every one-shot written down, scripted keyboard, mouse and pads for both
// players as the controllers assign them, a fresh working folder whose "Content/" the test writes,
// the editor's play state set to playing and the random source seeded.
//
// Player 1 plays with the keyboard, the mouse and its pad; player 2 with its pad alone. Key codes are
// the engine's: keyboard and mouse codes reach player 1's keyboard and mouse, pad codes the given
// player's pad.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/platform/input/KeyCodes.h"
#include "game/harness/HarnessApplication.h"
#include "standins/audio/ManualSink.h"
#include "standins/input/ScriptedInput.h"
#include "standins/win32/PerformanceCounter.h"
#include "support/TempDirectory.h"

class PlayerPrefs;

class GameHarness
{
public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr int64_t kCounterFrequency = 10'000'000;

    explicit GameHarness(uint32_t uiSeed = 1);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // Content, relative to the working folder ("Content/Models/Box.vox").
    void WriteTextFile(const std::string& sPath, const std::string& sText) const;
    void WriteVoxBlock(const std::string& sPath, const glm::uvec3& size);
    // A tone of 1.5 seconds.
    void WriteSound(const std::string& sPath) const;

    // A level built in code: the world's default systems, the entities the callback adds, placed on
    // top of the stack (replacing the current top) and run for one frame.
    World* StartLevel(const std::function<void(World&)>& populate);
    // Adds an entity of the class to the world with a name and a position.
    template <typename T>
    T* Add(World& world, const std::string& sName, const glm::vec3& position = glm::vec3(0.0f));

    // Frames of the given length; sounds advance by the same time. The frame timer caps a frame's
    // delta at 0.1 s, as it does for a running program.
    void RunFrames(int iCount, double dSeconds = kFrameSeconds);
    // Whole frames of 1/60 s covering at least the given time.
    void RunSeconds(double dSeconds);
    int64_t GetFrameCount() const { return m_iFrames; }
    double GetElapsedSeconds() const;

    // Down for the next frame only (released after it), down until released, up; stick and trigger
    // axes take a value in [-1, 1] (triggers [0, 1]) and keep it until tilted again.
    void Press(int32_t iPlayer, E_KeyCode key);
    void Hold(int32_t iPlayer, E_KeyCode key);
    void Release(int32_t iPlayer, E_KeyCode key);
    void Tilt(int32_t iPlayer, E_KeyCode axis, float fValue);

    HarnessApplication& GetApplication() { return m_Application; }
    World* GetTopWorld();
    // Every log message of the category, or of all categories when it is empty, in logging order.
    std::vector<std::string> GetLogMessages(const std::string& sCategory = {});
    const std::vector<PlayedSound>& GetPlayedSounds() const;
    PlayerPrefs& GetPreferences();
    input::ScriptedInput& GetScript() { return *m_pScript; }
    // The pad index of the player's controller.
    int32_t PadOf(int32_t iPlayer) const;
    float GetFade() const;
    const std::filesystem::path& GetFolder() const { return m_Directory.GetPath(); }

private:
    void SetKey(int32_t iPlayer, E_KeyCode key, bool bDown);
    void SetPadButton(int32_t iPlayer, E_KeyCode key, bool bDown);
    void RunFrame(double dSeconds);

    TempDirectory m_Directory;
    win32::ManualCounterSource m_Counter{kCounterFrequency};
    audio::ManualSink m_Sink;
    HarnessApplication m_Application;
    std::unique_ptr<input::ScriptedInput> m_pScript;
    std::vector<std::pair<int32_t, E_KeyCode>> m_vReleaseAfterFrame;
    int64_t m_iFrames = 0;
    int64_t m_iCounterTicks = 0;
    double m_dSeconds = 0.0;
};

template <typename T>
T* GameHarness::Add(World& world, const std::string& sName, const glm::vec3& position)
{
    auto* pEntity = new T(&world);
    pEntity->SetName(sName);
    pEntity->GetTransform()->SetPosition(position, false);
    world.AddEntity(pEntity);
    return pEntity;
}
