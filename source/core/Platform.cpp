#include "core/Platform.h"

#include <algorithm>
#include <filesystem>

#include "core/Assert.h"
#include "core/application/Application.h"
#include "core/platform/WINGameTimer.h"
#include "core/platform/rendering/GLRenderContext.h"
#include "core/platform/rendering/dx12/DX12RenderContext.h"

void Platform::Initialize()
{
    Settings& settings = m_pApplication->GetSettings();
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

    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    std::replace(directory.begin(), directory.end(), '\\', '/');
    m_sWorkingDirectory = directory + "/";

    switch (settings.m_RenderApiType)
    {
    case RA_DIRECTX12:
        m_pRenderContext = new DX12RenderContext(this);
        m_pRenderContext->Initialize();
        break;
    case RA_OPENGL:
    case RA_OPENGLES:
        m_pRenderContext = new GLRenderContext(this);
        m_pRenderContext->Initialize();
        break;
    default:
        KM_ASSERT(false, "Unsupported rendering API");
        break;
    }
}

void Platform::Shutdown()
{
    if (m_pRenderContext)
        m_pRenderContext->Shutdown();
    delete m_pRenderContext;
    m_pRenderContext = nullptr;
    delete m_pFrameTimer;
    m_pFrameTimer = nullptr;
    delete m_pFixedTimer;
    m_pFixedTimer = nullptr;
}
