#pragma once
// The part of the program object that creates, owns and destroys everything that talks to the
// operating system and the devices: timers, input, window, render and audio contexts, ImGui.
#include <string>

#include "core/platform/imgui/ImguiSystem.h"

class FileSystem;
class Logger;
class RenderContext;
class Settings;
class WorldManager;
class WindowContext;
class InputContextNew;
class AudioContext;
class GameTimer;

class Platform
{
public:
    virtual ~Platform() = default;
    virtual void Initialize();
    virtual void Shutdown();

    // What the devices use from the program that owns them, answered by that program.
    virtual Settings& GetSettings() = 0;
    virtual Logger& GetLogger() = 0;
    virtual FileSystem* GetFileSystem() const = 0;
    virtual WorldManager& GetWorldManager() = 0;
    virtual void RequestQuit() = 0;

    ImguiSystem& GetImguiSystem() { return m_ImguiSystem; }
    RenderContext* GetRenderContext() const { return m_pRenderContext; }
    WindowContext* GetWindowContext() const { return m_pWindowContext; }
    InputContextNew* GetInputContext() const { return m_pInputContext; }
    AudioContext* GetAudioContext() const { return m_pAudioContext; }
    GameTimer* GetFrameTimer() const { return m_pFrameTimer; }
    GameTimer* GetFixedTimer() const { return m_pFixedTimer; }
    const std::string& GetWorkingDirectory() const { return m_sWorkingDirectory; }

protected:
    Platform() = default;

    // The render context and both ImGui back ends, which the platform owns.
    ImguiSystem m_ImguiSystem;
    RenderContext* m_pRenderContext = nullptr;
    WindowContext* m_pWindowContext = nullptr;
    InputContextNew* m_pInputContext = nullptr;
    AudioContext* m_pAudioContext = nullptr;
    GameTimer* m_pFrameTimer = nullptr;
    GameTimer* m_pFixedTimer = nullptr;
    std::string m_sWorkingDirectory;
};
