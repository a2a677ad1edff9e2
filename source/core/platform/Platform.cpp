/*
 * Builds the devices in the order they depend on each other and takes them down again. The timers
 * come first because the logger uses one, then input and window, then the render context that the
 * settings choose, and last audio and the ImGui hand-over. The raw pointers are owned here, and
 * Shutdown sets each to null after deleting it.
 */
#include "core/platform/Platform.h"

#include <algorithm>
#include <filesystem>

#include "core/Assert.h"
#include "core/Logger.h"
#include "core/Settings.h"
#include "core/platform/WINGameTimer.h"
#include "core/platform/audio/FMODContext.h"
#include "core/platform/imgui/ImContext.h"
#include "core/platform/imgui/W32ImPlatform.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/GLRenderContext.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"
#include "core/platform/rendering/dx12/DXImContext.h"
#include "core/platform/window/WINWindowContext.h"
#include "standins/win32/Window.h"

void Platform::Initialize()
{
    Settings& settings = GetSettings();
    // On another platform nothing is created and the device pointers stay null.
    if (settings.m_PlatformType != PT_WINDOWS)
    {
        KM_ASSERT(settings.m_PlatformType == PT_WINDOWS, "Unsupported platform type");
        return;
    }

    m_pFrameTimer = new WINGameTimer();
    GetLogger().SetFrameTimer(m_pFrameTimer);
    const uint64_t ticksPerSecond = m_pFrameTimer->GetTicksPerSecond();
    // With 1000000000 ticks per second the fallbacks are about 5000000 ticks for a frame and
    // 16666666 for a fixed step.
    m_pFrameTimer->SetMinimumFrameTicks(FrameLimitToTicks(settings.m_dFrameLimit, 0.005, ticksPerSecond));
    m_pFixedTimer = new WINGameTimer();
    m_pFixedTimer->SetFixedTimeStep(true, SecondsToTicks(settings.m_dFixedTimeStep, 1.0 / 60.0, ticksPerSecond));

    m_pInputContext = new InputContextNew(&GetWorldManager());

    auto* pWindow = new WINWindowContext(this);
    m_pWindowContext = pWindow;
    pWindow->Create(settings);

    auto* pImPlatform = new W32ImPlatform();
    pImPlatform->Initialize(pWindow->GetWindowHandle());

    // This overload reports a failure through the error code instead of throwing.
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    // Forward slashes and a closing one let a relative path be appended directly: C:\game becomes
    // C:/game/.
    std::replace(directory.begin(), directory.end(), '\\', '/');
    m_sWorkingDirectory = directory + "/";

    switch (settings.m_RenderApiType)
    {
    case RA_DIRECTX12:
    {
        m_pRenderContext = new DX12RenderContext(this);
        win32::RECT desktop;
        win32::GetWindowRect(win32::GetDesktopWindow(), desktop);
        // The desktop's size is handed over before the context is initialised.
        m_pRenderContext->SetFullscreenSize(static_cast<uint32_t>(desktop.right - desktop.left),
                                            static_cast<uint32_t>(desktop.bottom - desktop.top));
        pWindow->Initialize();
        m_pRenderContext->Initialize();
        m_pInputContext->Initialize(pWindow);
        m_ImguiSystem.SetRenderBackEnd(new DXImContext(static_cast<DX12RenderContext*>(m_pRenderContext)));
        break;
    }
    case RA_OPENGL:
    case RA_OPENGLES:
        m_pRenderContext = new GLRenderContext(this);
        // As in the other branch, the window is initialised before input and rendering, but here
        // input comes before the render context. No ImGui render back end is set in this branch,
        // which is why Shutdown tests for one.
        pWindow->Initialize();
        m_pInputContext->Initialize(pWindow);
        m_pRenderContext->Initialize();
        break;
    default:
        KM_ASSERT(false, "Unsupported rendering API");
        break;
    }

    switch (settings.m_AudioApiType)
    {
    case AA_FMOD:
        m_pAudioContext = new FMODContext(this, &GetLogger());
        m_pAudioContext->Initialize();
        break;
    default:
        KM_ASSERT(false, "Unsupported audio API");
        break;
    }

    m_ImguiSystem.SetRenderContext(m_pRenderContext);
    // Once handed over, the ImGui platform lives until Shutdown; if no ImGui context could be
    // created it is deleted here, as nothing else would own it.
    if (ImguiSystem::CreateContext(pWindow->GetWindowHandle()))
        m_ImguiSystem.SetPlatform(pImPlatform);
    else
        delete pImPlatform;
}

void Platform::Shutdown()
{
    if (m_pInputContext)
        m_pInputContext->ShutdownControllers();
    if (ImContext* pRenderBackEnd = m_ImguiSystem.GetRenderBackEnd())
    {
        // The back end gives up its device objects while the render context it was built on still
        // exists.
        pRenderBackEnd->InvalidateDeviceObjects();
        delete pRenderBackEnd;
        m_ImguiSystem.SetRenderBackEnd(nullptr);
    }
    delete m_ImguiSystem.GetPlatform();
    m_ImguiSystem.SetPlatform(nullptr);
    ImguiSystem::DestroyContext();
    // The render context shuts down while the window still exists; only its deletion comes after
    // the window's.
    if (m_pRenderContext)
        m_pRenderContext->Shutdown();

    delete m_pInputContext;
    m_pInputContext = nullptr;
    delete m_pWindowContext;
    m_pWindowContext = nullptr;
    delete m_pRenderContext;
    m_pRenderContext = nullptr;
    // The ImGui system keeps its own copy of this pointer, which would otherwise dangle.
    m_ImguiSystem.SetRenderContext(nullptr);
    delete m_pAudioContext;
    m_pAudioContext = nullptr;
    // The logger must let go of the frame timer before the timer is deleted.
    GetLogger().SetFrameTimer(nullptr);
    delete m_pFrameTimer;
    m_pFrameTimer = nullptr;
    delete m_pFixedTimer;
    m_pFixedTimer = nullptr;
}
