#pragma once
// A world with menus driven the way the program drives them: the scripted device feeds the shared
// keyboard and pads, the input context polls them and fires the bound actions, then the world runs
// its frame. The frame timer advances by hand and the audio system plays into the manual sink, so
// that steps and sounds are exact.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/World.h"
#include "core/platform/GameTimer.h"
#include "core/platform/audio/FMODContext.h"
#include "core/platform/input/InputContextNew.h"
#include "resources/ResourceManager.h"
#include "standins/audio/ManualSink.h"
#include "standins/input/ScriptedInput.h"
#include "support/TempDirectory.h"
#include "ui/Canvas.h"
#include "ui/UIComponent.h"

// Total time moves only when a test says so: 1,000 ticks a second.
class ManualFrameTimer final : public GameTimer
{
public:
    uint64_t GetTicksPerSecond() const override { return 1000; }
    const TimeOfDay& GetLocalTime() override { return m_TimeOfDay; }
    void Tick(const std::function<void()>& callback) override { callback(); }
    void Advance(uint64_t uiMilliseconds)
    {
        m_uiElapsedTicks = uiMilliseconds;
        m_uiTotalTicks += uiMilliseconds;
    }
};

// The platform part reduced to the input context without a window, the audio context on a manual
// sink and the frame timer; the menu sounds are copies of the fixture tone in the working folder.
class MenuApplication final : public Application
{
public:
    explicit MenuApplication(audio::Sink* pSink)
    {
        const std::filesystem::path menu = m_Directory.GetPath() / "Content/SFX/Menu";
        std::filesystem::create_directories(menu);
        const std::filesystem::path tone = std::filesystem::path(KM_SOURCE_DIR) / "tests/standins/audio/tone.ogg";
        for (const char* pName : {"ButtonNavigation.ogg", "ButtonClick.ogg"})
            std::filesystem::copy_file(tone, menu / pName);
        m_sWorkingDirectory = m_Directory.GetPath().string() + "/";
        m_pInputContext = new InputContextNew(&GetWorldManager());
        m_pInputContext->Initialize(nullptr);
        m_pAudioContext = new FMODContext(this, &GetLogger(), pSink);
        m_pAudioContext->Initialize();
        m_pFrameTimer = &m_Timer;
    }
    ~MenuApplication() override
    {
        GetResourceManager().DeleteAllCaches();
        delete m_pAudioContext;
        m_pAudioContext = nullptr;
        m_pInputContext->ShutdownControllers();
        delete m_pInputContext;
        m_pInputContext = nullptr;
        m_pFrameTimer = nullptr;
    }
    ManualFrameTimer m_Timer;

private:
    TempDirectory m_Directory;
};

// Counts the notifications a canvas sends, for the ones buttons have no event for.
class CountingComponent final : public UIComponent
{
public:
    using UIComponent::UIComponent;
    void OnPressRepeat() override { ++m_iRepeats; }
    int m_iRepeats = 0;
};

class MenuTest : public ::testing::Test
{
protected:
    static constexpr uint64_t kFrameMilliseconds = 16;

    MenuTest()
    {
        m_pWorld->Initialize();
        m_pWorld->PreTick();
    }
    ~MenuTest() override
    {
        m_pWorld->Unload();
        m_pWorld.reset();
    }

    Entity* AddEntity(Entity* pParent, Entity* pEntity = nullptr)
    {
        if (!pEntity)
            pEntity = new Entity(m_pWorld.get());
        m_pWorld->AddEntity(pEntity);
        if (pParent)
            pEntity->SetParent(pParent);
        return pEntity;
    }

    Canvas* AddCanvas()
    {
        auto* pCanvas = new Canvas(m_pWorld.get());
        AddEntity(nullptr, pCanvas);
        return pCanvas;
    }

    // A child entity of the canvas holding one component of the type.
    template <typename T>
    T* AddItem(Entity* pParent)
    {
        return AddEntity(pParent)->AddComponent<T>();
    }

    // One frame of the program: the poll that fires the bound actions, then the world's frame.
    void Frame()
    {
        m_Application.m_Timer.Advance(kFrameMilliseconds);
        Input().Update();
        m_pWorld->PreTick();
        m_pWorld->Tick(kFrameMilliseconds / 1000.0f);
        m_pWorld->PostTick(kFrameMilliseconds / 1000.0f);
    }
    void Press(int32_t virtualKey)
    {
        m_Script.PressKey(virtualKey);
        Frame();
    }
    void Release(int32_t virtualKey)
    {
        m_Script.ReleaseKey(virtualKey);
        Frame();
    }
    void Tap(int32_t virtualKey)
    {
        Press(virtualKey);
        Release(virtualKey);
    }
    // The left stick of the first player's pad at a value as read after the dead zone.
    void SetLeftStickX(float fValue)
    {
        input::GamePadState pad;
        pad.m_bConnected = true;
        pad.m_fLeftStickX = RawStick(fValue);
        m_Script.SetPad(kFirstPlayerPad, pad);
        Frame();
    }
    static float RawStick(float fValue)
    {
        if (fValue == 0.0f)
            return 0.0f;
        const float fDeadZone = input::GamePad::kStickDeadZone;
        return std::copysign(fDeadZone + std::fabs(fValue) * (1.0f - fDeadZone), fValue);
    }

    std::string ActiveMap(int32_t playerId)
    {
        InputBindingMap* pMap = Input().FindPlayer(playerId)->GetBindingMaps().GetActiveMap();
        return pMap ? pMap->GetName() : std::string();
    }

    InputContextNew& Input() { return *m_Application.GetInputContext(); }
    FMODContext& Audio() { return *static_cast<FMODContext*>(m_Application.GetAudioContext()); }

    // The first player reads the last of the two pads.
    static constexpr int32_t kFirstPlayerPad = 1;

    audio::ManualSink m_Sink;
    MenuApplication m_Application{&m_Sink};
    input::ScriptedInput m_Script;
    std::unique_ptr<World> m_pWorld = std::make_unique<World>(&m_Application);
};
