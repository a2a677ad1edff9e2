#pragma once
// The one program object: owns every engine service, runs start-up in a fixed order, drives the paced
// main loop with its fixed simulation step, and tears everything down in reverse order. It stands above
// the editor it owns and below the game's application: the engine's objects below it see only the
// narrow services of their platform (Platform) or of their world (WorldServices).
#include <atomic>
#include <cstdint>

#include "core/Logger.h"
#include "core/platform/Platform.h"
#include "core/Settings.h"
#include "core/ecs/WorldManager.h"
#include "core/ecs/WorldServices.h"
#include "core/playerprefs/PlayerPrefs.h"
#include "core/serialization/JsonSerializer.h"
#include "core/threading/JobManager.h"
#include "editor/Editor.h"
#include "resources/FileSystem.h"
#include "resources/ResourceManager.h"

class World;

class Application : public Platform, public WorldServices
{
public:
    Application();
    ~Application() override;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up, main loop and shutdown; returns once the quit flag is set and shutdown is complete.
    // False when the start failed and the run ended without a frame.
    bool Run();

    // Any holder of the application may end the program; the frame in progress completes.
    void RequestQuit() override { m_bQuit.exchange(1); }
    bool IsQuitRequested() const override { return m_bQuit.load(std::memory_order_relaxed) != 0; }

    WorldManager& GetWorldManager() override { return m_WorldManager; }
    ResourceManager& GetResourceManager() override { return m_ResourceManager; }
    Settings& GetSettings() override { return m_Settings; }
    Logger& GetLogger() override { return m_Logger; }
    JsonSerializer& GetJsonSerializer() override { return m_JsonSerializer; }
    JobManager& GetJobManager() override { return m_JobManager; }
    // Created by StartUp and deleted by ShutDown; null before and after.
    FileSystem* GetFileSystem() const override { return m_pFileSystem; }
    PlayerPrefs& GetPlayerPrefs() { return m_PlayerPrefs; }
    Editor& GetEditor() { return m_Editor; }

    // A world reaches the platform's devices through these.
    GameTimer* GetFrameTimer() const override { return Platform::GetFrameTimer(); }
    InputContextNew* GetInputContext() const override { return Platform::GetInputContext(); }
    AudioContext* GetAudioContext() const override { return Platform::GetAudioContext(); }
    RenderContext* GetRenderContext() const override { return Platform::GetRenderContext(); }
    // The editor's play state, as the world's systems read it.
    bool IsEditing() const override { return m_Editor.GetPlayState() == EPS_EDITING; }

    // Start-up (Run's steps before the main loop) and shutdown, apart so that tests can drive frames
    // between them. StartUp is false when the platform could not be built; the quit flag is then set.
    bool StartUp();
    void ShutDown();
    // One frame; the frame timer's Tick calls it.
    void Frame();

protected:
    // For programs that drive frames without start-up (tests): the caller keeps the file system.
    void UseFileSystem(FileSystem* pFileSystem) { m_pFileSystem = pFileSystem; }
    virtual void OnInitialize() {}
    virtual void OnPreTick() {}
    virtual void OnPostRender() {}
    virtual void OnShutdown() {}

private:
    void FixedStep(World* pWorld, bool& bFixedStepRan);

    WorldManager m_WorldManager;
    ResourceManager m_ResourceManager;
    Settings m_Settings;
    Logger m_Logger;
    JsonSerializer m_JsonSerializer;
    JobManager m_JobManager;
    FileSystem* m_pFileSystem = nullptr;
    PlayerPrefs m_PlayerPrefs;
    Editor m_Editor;
    std::atomic<uint8_t> m_bQuit{0};
    bool m_bMainThreadRegistered = false;
};
