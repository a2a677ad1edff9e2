/*
 * Runs the application without a real window and checks its frame pacing, world switching,
 * auto-save, shutdown and quit handling. The fixture puts a manual counter behind the timers, so a
 * test decides exactly how many ticks pass before each attempted frame. A recording world logs the
 * hooks a frame calls, and the tests compare that log or the editor's messages. The remaining
 * tests build their own application, because they need other settings or a full Run.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "core/application/Application.h"
#include "core/application/QuitSignalHandler.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/ecs/components/AudioSource.h"
#include "core/platform/GameTimer.h"
#include "support/HeadlessRendering.h"
#include "support/TempDirectory.h"
#include "standins/win32/PerformanceCounter.h"

namespace
{
using CallLog = std::vector<std::string>;

// None of the overrides calls World, so a frame on this world does nothing but log. The log is
// held by reference and must outlive the world.
class RecordingWorld final : public World
{
public:
    RecordingWorld(Application* pApplication, CallLog& log) : World(pApplication), m_Log(log) {}

    void PreTick() override { m_Log.push_back("PreTick"); }
    void Tick(float seconds) override
    {
        m_Log.push_back("Tick");
        m_fLastTick = seconds;
    }
    void FixedTick(const GameTimer&) override { m_Log.push_back("FixedTick"); }
    void PostFixedTick(const GameTimer&) override { m_Log.push_back("PostFixedTick"); }
    void PostTick(float) override { m_Log.push_back("PostTick"); }

    // The delta as the application passed it on, after any limiting.
    float m_fLastTick = 0.0f;

private:
    CallLog& m_Log;
};

class HeadlessApplication final : public Application
{
public:
    HeadlessApplication() { SelectHeadlessRenderContext(GetSettings()); }

    int m_iPreTicks = 0;
    // With -1 the pre-increment count, which starts at 1, never matches, so no quit is requested.
    int m_iQuitAfterPreTicks = -1;

protected:
    void OnPreTick() override
    {
        if (++m_iPreTicks == m_iQuitAfterPreTicks)
            RequestQuit();
    }
};

// Drives the application's frames count by count on a manual performance counter (10 MHz, so one
// count is one timer tick).
class ApplicationFrameTest : public ::testing::Test
{
protected:
    // Leaves every test with the recording world current, an empty log and 50,000 ticks already
    // accumulated in the fixed timer.
    void SetUp() override
    {
        win32::SetPerformanceCounterSource(&m_Counter);
        m_Application.StartUp();
        m_pWorld = new RecordingWorld(&m_Application, m_Log);
        m_Application.GetWorldManager().ReplaceWorld(m_pWorld);
        // A world change waits for the next frame, so one frame must run before m_pWorld is the
        // current world. Its calls are cleared so that tests see only their own.
        RunFrameAfter(50'000);
        m_Log.clear();
    }

    void TearDown() override
    {
        m_Application.ShutDown();
        // The counter is a member of the fixture, so the global source must stop pointing at it
        // before the fixture goes away. Shutdown comes first and still reads the manual counter.
        win32::SetPerformanceCounterSource(nullptr);
    }

    // Advances the clock and offers the timer one tick. The result tells whether the frame limit
    // let the frame through; ticks of a refused attempt still count towards the next one.
    bool RunFrameAfter(int64_t ticks)
    {
        m_Counter.Advance(ticks);
        bool bRan = false;
        m_Application.GetFrameTimer()->Tick([&]() {
            bRan = true;
            m_Application.Frame();
        });
        return bRan;
    }

    // Declared first, so it is created before the application and removed after it.
    TempDirectory m_Directory;
    win32::ManualCounterSource m_Counter{10'000'000};
    HeadlessApplication m_Application;
    CallLog m_Log;
    RecordingWorld* m_pWorld = nullptr;
};
} // namespace

TEST_F(ApplicationFrameTest, FramesAreNeverCloserThanTheFrameLimit)
{
    // The limit is 50,000 ticks, or 5 ms at 10 MHz. After 49,999 no frame runs, one more tick
    // completes the interval, and the count then starts again, so 10,000 is too few.
    EXPECT_FALSE(RunFrameAfter(49'999));
    EXPECT_TRUE(RunFrameAfter(1));
    EXPECT_FALSE(RunFrameAfter(10'000));
}

TEST(Application, AFrameLimitOfZeroRunsAFrameOnEveryTick)
{
    TempDirectory directory;
    win32::ManualCounterSource counter{10'000'000};
    win32::SetPerformanceCounterSource(&counter);
    HeadlessApplication application;
    application.GetSettings().m_dFrameLimit = 0.0;
    ASSERT_TRUE(application.StartUp());
    int frames = 0;
    for (int tick = 0; tick < 3; ++tick)
    {
        // One count is the smallest step the clock can make, and even that is enough for a frame.
        counter.Advance(1);
        application.GetFrameTimer()->Tick([&frames]() { ++frames; });
    }
    EXPECT_EQ(frames, 3);
    application.ShutDown();
    win32::SetPerformanceCounterSource(nullptr);
}

TEST_F(ApplicationFrameTest, TheFixedUpdateRunsAtMostOncePerFrame)
{
    // Three steps are due: consumed together, simulated once.
    ASSERT_TRUE(RunFrameAfter(500'000));
    EXPECT_EQ(m_Log, (CallLog{"PreTick", "Tick", "FixedTick", "PostFixedTick", "PostTick"}));
    // The set-up frame left 50,000 ticks over.
    EXPECT_EQ(m_Application.GetFixedTimer()->GetLeftOverTicks(), 550'000u - 3 * 166'666u);

    m_Log.clear();
    // The remainder and this frame add up to 100,002 ticks, still short of one step.
    ASSERT_TRUE(RunFrameAfter(50'000));
    EXPECT_EQ(m_Log, (CallLog{"PreTick", "Tick", "PostTick"})) << "no step was due";
}

TEST_F(ApplicationFrameTest, AStalledFrameCountsAsATenthOfASecond)
{
    // 20,000,000 ticks are 2 s, yet the world is told 0.1 s.
    ASSERT_TRUE(RunFrameAfter(20'000'000));
    EXPECT_FLOAT_EQ(m_pWorld->m_fLastTick, 0.1f);
}

TEST_F(ApplicationFrameTest, WorldRequestsTakeEffectAtTheStartOfTheNextFrame)
{
    CallLog nextLog;
    auto* pNext = new RecordingWorld(&m_Application, nextLog);
    m_Application.GetWorldManager().ReplaceWorld(pNext);
    EXPECT_EQ(m_Application.GetWorldManager().GetCurrentWorld(), m_pWorld);
    ASSERT_TRUE(RunFrameAfter(50'000));
    EXPECT_EQ(m_Application.GetWorldManager().GetCurrentWorld(), pNext);
    // The old world gets no hook in the frame that replaces it; the whole frame already goes to
    // the new one.
    EXPECT_TRUE(m_Log.empty());
    EXPECT_FALSE(nextLog.empty());
}

TEST_F(ApplicationFrameTest, AutoSaveRunsAtOnceThenEveryIntervalWhileEditingWithNothingOpen)
{
    const auto countSaves = [this]() {
        int saves = 0;
        // Saves are counted by their log message, so changing its category or opening words breaks
        // this count.
        for (const auto& pEntry : m_Application.GetLogger().GetEntries())
            saves += pEntry->m_sCategory == "Editor" && pEntry->m_sMessage.rfind("Auto-Save world", 0) == 0 ? 1 : 0;
        return saves;
    };
    // The set-up frame was the first qualifying frame: it saved at once. Frames of 1/16 s (exact in
    // float) reach the 5 s of the default user settings after 80 frames.
    Editor& editor = m_Application.GetEditor();
    ASSERT_EQ(editor.GetAutoSaveTime(), 5u);
    EXPECT_EQ(countSaves(), 1);
    const auto runFrames = [this](int frames) {
        for (int frame = 0; frame < frames; ++frame)
            ASSERT_TRUE(RunFrameAfter(625'000));
    };
    // 79 frames make 4.9375 s, one frame short of the interval.
    runFrames(79);
    EXPECT_EQ(countSaves(), 1);
    runFrames(1);
    EXPECT_EQ(countSaves(), 2);

    // An open popup or settings window pauses the countdown where it is; playing stops it.
    runFrames(40);
    editor.m_bOpenAbout = true;
    runFrames(100);
    editor.m_bOpenAbout = false;
    editor.m_bShowEditorSettings = true;
    runFrames(100);
    editor.m_bShowEditorSettings = false;
    EXPECT_EQ(countSaves(), 2);
    runFrames(40);
    EXPECT_EQ(countSaves(), 3);

    editor.m_eState = EPS_PLAYING;
    // 200 frames are 12.5 s, more than two intervals, and none of it leads to a save.
    runFrames(200);
    EXPECT_EQ(countSaves(), 3);
    editor.m_eState = EPS_EDITING;
}

TEST(Application, RunEndsAfterTheFrameThatRequestedTheQuit)
{
    TempDirectory directory;
    HeadlessApplication application;
    application.m_iQuitAfterPreTicks = 3;
    EXPECT_TRUE(application.Run());
    // The quit is requested early in the third frame, and no fourth frame begins.
    EXPECT_EQ(application.m_iPreTicks, 3);
}

TEST(Application, SettingsNamingAnUnsupportedBackEndEndTheRunWithoutAFrame)
{
    struct Case
    {
        PlatformType platform;
        RenderingAPI renderer;
    };
    // The rows cover an unsupported platform with a usable renderer, and a supported platform with
    // two unusable renderers.
    for (const Case& testCase : {Case{PT_SWITCH, RA_OPENGLES}, Case{PT_WINDOWS, RA_VULKAN}, Case{PT_WINDOWS, RA_ORBIS}})
    {
        TempDirectory directory;
        HeadlessApplication application;
        application.GetSettings().m_PlatformType = testCase.platform;
        application.GetSettings().m_RenderApiType = testCase.renderer;
        EXPECT_FALSE(application.Run()) << testCase.platform << " " << testCase.renderer;
        EXPECT_EQ(application.m_iPreTicks, 0) << testCase.platform << " " << testCase.renderer;
        // The last entry logged must come from the application itself, so the refusal leaves a
        // trace.
        EXPECT_EQ(application.GetLogger().GetEntries().back()->m_sCategory, "Application");
    }
}

// A world that finished opening in the background sits in the request queue until the next frame;
// its sources hold sounds of the cache. Quitting before that frame must free it while the cache and
// the audio context are still there (AddressSanitizer reports the release of a freed sound).
TEST(Application, ShutDownFreesQueuedWorldsWhileTheirSoundsStillExist)
{
    TempDirectory directory;
    std::filesystem::copy_file(std::filesystem::path(KM_SOURCE_DIR) / "tests/standins/audio/tone.ogg", "Blip.ogg");
    HeadlessApplication application;
    ASSERT_TRUE(application.StartUp());
    WorldManager& worldManager = application.GetWorldManager();
    // One world is queued by each kind of request, so the shutdown has to free both.
    for (int request = 0; request < 2; ++request)
    {
        auto* pOpened = new World(&application);
        auto* pEntity = new Entity(pOpened);
        pOpened->AddEntity(pEntity);
        pEntity->AddComponent<AudioSource>()->SetFile("Blip.ogg");
        if (request == 0)
            worldManager.ReplaceWorld(pOpened);
        else
            worldManager.PushWorld(pOpened);
    }
    application.ShutDown();
    EXPECT_FALSE(worldManager.HasQueuedRequests());
}

namespace
{
// A signal handler may write only few kinds of object; volatile sig_atomic_t is one of them.
volatile std::sig_atomic_t g_iEarlierHandlerCalls = 0;
void CountSignal(int) { g_iEarlierHandlerCalls = g_iEarlierHandlerCalls + 1; }
} // namespace

TEST(QuitSignalHandler, SignalsOnlySetTheQuitFlagAndTheEarlierHandlersComeBack)
{
    std::signal(SIGINT, CountSignal);
    std::signal(SIGTERM, CountSignal);
    Application application;
    {
        QuitSignalHandler quitOnSignal(application);
        // SIGINT is raised twice to show that the handler stays installed after its first call.
        for (int signal : {SIGINT, SIGINT, SIGTERM})
            std::raise(signal);
        EXPECT_TRUE(application.IsQuitRequested());
        EXPECT_EQ(g_iEarlierHandlerCalls, 0);
    }
    // Outside the scope the earlier handlers are back, and one signal of each kind brings their
    // count to 2.
    std::raise(SIGINT);
    std::raise(SIGTERM);
    EXPECT_EQ(g_iEarlierHandlerCalls, 2);
    // Signal handlers belong to the whole process, so the defaults are put back for the tests that
    // follow.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}
