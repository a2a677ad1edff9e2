/*
 * Builds the timers, working directory, render context and audio context from the settings, and
 * releases those objects again. Application::StartUp calls Initialize after loading the settings
 * file, then tests the resulting pointers: a missing timer or render context ends the run before
 * its first frame.
 */
#include "core/Platform.h"

#include <algorithm>
#include <filesystem>

#include "core/Assert.h"
#include "core/application/Application.h"
#include "core/platform/WINGameTimer.h"
#include "core/platform/audio/FMODContext.h"
#include "core/platform/rendering/GLRenderContext.h"

void Platform::Initialize()
{
    Settings& settings = m_pApplication->GetSettings();
    // The return comes before anything is created, so on another platform StartUp finds no timers
    // and requests quit.
    if (settings.m_PlatformType != PT_WINDOWS)
    {
        KM_ASSERT(settings.m_PlatformType == PT_WINDOWS, "Unsupported platform type");
        return;
    }

    m_pFrameTimer = new WINGameTimer();
    const uint64_t ticksPerSecond = m_pFrameTimer->GetTicksPerSecond();
    m_pFrameTimer->SetMinimumFrameTicks(SecondsToTicks(settings.m_dFrameLimit, 0.005, ticksPerSecond));
    m_pFixedTimer = new WINGameTimer();
    m_pFixedTimer->SetFixedTimeStep(true, SecondsToTicks(settings.m_dFixedTimeStep, 1.0 / 60.0, ticksPerSecond));

    // With an error code, current_path reports failure through it and returns an empty path
    // instead of throwing a filesystem error.
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    // Forward slashes and a closing slash let a relative path be appended directly: C:\Game
    // becomes C:/Game/.
    std::replace(directory.begin(), directory.end(), '\\', '/');
    m_sWorkingDirectory = directory + "/";

    switch (settings.m_RenderApiType)
    {
    // These three choices share the OpenGL context, so the default setting, RA_DIRECTX12, gets it
    // too.
    case RA_DIRECTX12:
    case RA_OPENGL:
    case RA_OPENGLES:
        m_pRenderContext = new GLRenderContext(m_pApplication);
        m_pRenderContext->Initialize();
        break;
    default:
        KM_ASSERT(false, "Unsupported rendering API");
        break;
    }

    switch (settings.m_AudioApiType)
    {
    case AA_FMOD:
        m_pAudioContext = new FMODContext(this, &m_pApplication->GetLogger());
        m_pAudioContext->Initialize();
        break;
    default:
        KM_ASSERT(false, "Unsupported audio API");
        break;
    }
}

void Platform::Shutdown()
{
    if (m_pRenderContext)
        m_pRenderContext->Shutdown();
    delete m_pRenderContext;
    // Cleared pointers make a repeated Shutdown harmless, since deleting null does nothing.
    m_pRenderContext = nullptr;
    delete m_pAudioContext;
    m_pAudioContext = nullptr;
    delete m_pFrameTimer;
    m_pFrameTimer = nullptr;
    delete m_pFixedTimer;
    m_pFixedTimer = nullptr;
}
