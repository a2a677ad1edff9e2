/*
 * Runs the platform's shutdown on an application whose services are replaced by recording ones and
 * compares the resulting log with the expected order. Each recording service owns a StepRecorder,
 * which writes the step's name and, at that same moment, asks the application which services it
 * still holds. A log line therefore shows both what happened and what had already been released
 * before it. The application builds the services in its constructor and leaves their deletion to
 * Platform::Shutdown.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <functional>
#include <string>
#include <vector>

#include "standins/audio/Sink.h"
#include "core/application/Application.h"
#include "core/platform/GameTimer.h"
#include "core/platform/audio/FMODContext.h"
#include "core/platform/imgui/ImContext.h"
#include "core/platform/imgui/W32ImPlatform.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/WindowContext.h"

namespace
{
// Each step of the shutdown records its name with what the platform still holds at that moment:
// G the ImGui context, P the ImGui platform back end, I input, W window, R render context, A audio,
// F frame timer, X fixed-step timer.
using StepLog = std::vector<std::string>;
using Snapshot = std::function<std::string()>;

// What every recording service holds: where to write and what to write beside its step.
class StepRecorder
{
public:
    // The snapshot is stored as a callable and evaluated in each Record call, so it reflects the
    // state at that step and not at construction. The log is held by reference and must outlive
    // every copy of the recorder.
    StepRecorder(StepLog& log, Snapshot snapshot) : m_Log(log), m_Snapshot(std::move(snapshot)) {}
    void Record(const std::string& step) const { m_Log.push_back(step + ": " + m_Snapshot()); }

private:
    StepLog& m_Log;
    Snapshot m_Snapshot;
};

class RecordingBackEnd final : public ImContext
{
public:
    explicit RecordingBackEnd(StepRecorder recorder) : m_Recorder(std::move(recorder)) {}
    // The destructor body runs while the owner's pointer may still be set, which is why a service
    // can appear in the snapshot of its own deletion.
    ~RecordingBackEnd() override { m_Recorder.Record("back end deleted"); }
    void NewFrame() override {}
    void RenderDrawData(ImDrawData*) override {}
    void InvalidateDeviceObjects() override { m_Recorder.Record("back end invalidated"); }

private:
    StepRecorder m_Recorder;
};

class RecordingRenderContext final : public RenderContext
{
public:
    RecordingRenderContext(Platform* pPlatform, StepRecorder recorder)
        : RenderContext(pPlatform), m_Recorder(std::move(recorder))
    {
    }
    ~RecordingRenderContext() override { m_Recorder.Record("render context deleted"); }
    // The step is recorded in place of the base class's Shutdown, which is not called here.
    // Shutting down and deleting are logged apart because the window is released between them.
    void Shutdown() override { m_Recorder.Record("render context shut down"); }

private:
    StepRecorder m_Recorder;
};

class RecordingWindow final : public WindowContext
{
public:
    RecordingWindow(Platform* pPlatform, StepRecorder recorder)
        : WindowContext(pPlatform), m_Recorder(std::move(recorder))
    {
    }
    ~RecordingWindow() override { m_Recorder.Record("window deleted"); }
    void* GetHandle() override { return nullptr; }
    void Poll() override {}
    void UpdateWindowPosition() override {}
    void OnResize(uint32_t, uint32_t, glm::ivec2) override {}
    void SetFullscreen(bool) override {}

private:
    StepRecorder m_Recorder;
};

// The audio context stops its output as it is deleted.
class RecordingSink final : public audio::Sink
{
public:
    explicit RecordingSink(StepRecorder recorder) : m_Recorder(std::move(recorder)) {}
    bool Start(audio::Mixer&) override { return true; }
    // FMODContext is the real class, so its deletion is observed through the sink it stops.
    void Stop() override { m_Recorder.Record("audio deleted"); }

private:
    StepRecorder m_Recorder;
};

class RecordingTimer final : public GameTimer
{
public:
    RecordingTimer(const char* szName, StepRecorder recorder) : m_szName(szName), m_Recorder(std::move(recorder)) {}
    ~RecordingTimer() override { m_Recorder.Record(std::string(m_szName) + " deleted"); }
    const TimeOfDay& GetLocalTime() override { return m_TimeOfDay; }
    void Tick(const std::function<void()>& callback) override { callback(); }

private:
    const char* m_szName;
    StepRecorder m_Recorder;
};

class RecordingPlatformApplication final : public Application
{
public:
    RecordingPlatformApplication()
    {
        // The ImGui context is created before the platform and render back ends are handed to the
        // ImGui system. The render context must exist before SetRenderContext passes it on.
        ImGui::CreateContext();
        m_ImguiSystem.SetPlatform(new W32ImPlatform());
        m_ImguiSystem.SetRenderBackEnd(new RecordingBackEnd(Recorder()));
        m_pInputContext = new InputContextNew(&GetWorldManager());
        m_pWindowContext = new RecordingWindow(this, Recorder());
        m_pRenderContext = new RecordingRenderContext(this, Recorder());
        m_ImguiSystem.SetRenderContext(m_pRenderContext);
        m_pAudioContext = new FMODContext(this, &GetLogger(), &m_Sink);
        m_pFrameTimer = new RecordingTimer("frame timer", Recorder());
        m_pFixedTimer = new RecordingTimer("fixed-step timer", Recorder());
    }

    // Builds one letter for each service still held, in a fixed order, so two snapshots can be
    // compared as text. A letter disappears once the pointer behind it is null, not when the
    // object's destructor starts.
    std::string Holdings() const
    {
        std::string holdings;
        const auto add = [&holdings](bool bHeld, char letter) {
            if (bHeld)
                holdings += letter;
        };
        add(ImGui::GetCurrentContext() != nullptr, 'G');
        add(m_ImguiSystem.GetPlatform() != nullptr, 'P');
        add(m_pInputContext != nullptr, 'I');
        add(m_pWindowContext != nullptr, 'W');
        add(m_pRenderContext != nullptr, 'R');
        add(m_pAudioContext != nullptr, 'A');
        add(m_pFrameTimer != nullptr, 'F');
        add(m_pFixedTimer != nullptr, 'X');
        return holdings;
    }

    StepRecorder Recorder()
    {
        // The lambda keeps the address of this application, so a recorder must not be used after
        // the application is gone.
        return StepRecorder(m_Log, [this]() { return Holdings(); });
    }

    // Declared before m_Sink, whose initialiser binds a reference to it through Recorder. It is
    // also destroyed before the base class part, so services that record their deletion must be
    // released by then.
    StepLog m_Log;

private:
    RecordingSink m_Sink{Recorder()};
};
} // namespace

TEST(PlatformShutdown, ReleasesImGuiThenTheServicesInTheirOrder)
{
    RecordingPlatformApplication application;
    // The qualified name runs Platform's own version without virtual dispatch, so an override in a
    // derived class would not take part.
    application.Platform::Shutdown();
    EXPECT_EQ(application.m_Log, (StepLog{"back end invalidated: GPIWRAFX",
                                          "back end deleted: GPIWRAFX",
                                          "render context shut down: IWRAFX",
                                          "window deleted: WRAFX",
                                          "render context deleted: RAFX",
                                          "audio deleted: AFX",
                                          "frame timer deleted: FX",
                                          "fixed-step timer deleted: X"}));
    EXPECT_EQ(application.Holdings(), "");
}
