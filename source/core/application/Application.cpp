#include "core/application/Application.h"

#include "core/ecs/Camera.h"
#include "core/ecs/World.h"
#include "core/platform/GameTimer.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/WindowContext.h"
#include "standins/profiler/Profiler.h"
#include "resources/WINFileSystem.h"

Application::Application()
    : m_WorldManager(this), m_ResourceManager(this), m_JsonSerializer(&m_Settings, &m_Logger)
{
    m_bQuit.exchange(0);
}

Application::~Application()
{
    // Worlds unload through the job manager, which is destroyed before the world manager: an
    // application torn down without ShutDown (a test, an early exit) clears them while it still can.
    m_WorldManager.ClearWorlds();
}

bool Application::Run()
{
    const bool bStarted = StartUp();
    while (!IsQuitRequested())
        m_pFrameTimer->Tick([this]() { Frame(); });
    ShutDown();
    return bStarted;
}

bool Application::StartUp()
{
    m_pFileSystem = new WINFileSystem(&m_JobManager, m_JobManager.CreateJobGroup());
    m_pFileSystem->Init();
    m_JsonSerializer.SetFileSystem(m_pFileSystem);
    // Only a file that cannot be opened is replaced: a damaged one stays for the user to mend and the
    // run goes on with the defaults.
    ObjectLoadResult settingsResult = ObjectLoadResult::Loaded;
    m_JsonSerializer.LoadObject(m_Settings, "Settings.kms", &settingsResult);
    if (settingsResult == ObjectLoadResult::Unopened)
        m_JsonSerializer.SaveObject(m_Settings, "Settings.kms");
    m_Settings.ClampInitialWindowSize();
    m_JobManager.Start();
    Platform::Initialize();
    // Settings that name a back end this program does not have leave the platform without the
    // services every frame uses: the run ends through the normal shutdown instead of a first frame.
    if (!m_pFrameTimer || !m_pFixedTimer || !m_pWindowContext || !m_pInputContext || !m_pRenderContext)
    {
        m_Logger.Log(kLogCrash, "Application", "The platform could not be built from \"Settings.kms\"; the program ends.");
        RequestQuit();
        return false;
    }
    OnInitialize();
    m_Editor.Initialize(this);
    m_pFrameTimer->ResetElapsedTime();
    m_pFixedTimer->ResetElapsedTime();
    return true;
}

void Application::ShutDown()
{
    OnShutdown();
    m_JobManager.Stop();
    m_Editor.Shutdown();
    m_WorldManager.ClearWorlds();
    // Worlds queued but never placed (a background open that completed during the last frames) hold
    // sounds, models and textures too: they go while the caches and the audio context still exist.
    m_WorldManager.DiscardRequests();
    m_ResourceManager.DeleteAllCaches();
    Platform::Shutdown();
    m_pFileSystem->Deinit();
    delete m_pFileSystem;
    m_pFileSystem = nullptr;
    m_Logger.DispatchQueuedEntries();
}

void Application::Frame()
{
    if (!m_bMainThreadRegistered)
    {
        KM_PROFILE_THREAD("MainThread");
        m_bMainThreadRegistered = true;
    }
    KM_PROFILE_FRAME("MainThread");
    KM_PROFILE_EVENT("Frame");

    const auto deltaSeconds = static_cast<float>(m_pFrameTimer->GetElapsedSeconds());

    if (m_WorldManager.HasQueuedRequests())
    {
        m_pRenderContext->WaitForGPU();
        m_WorldManager.SwapWorlds();
    }

    m_pWindowContext->Poll();
    m_pInputContext->Update();
    m_ImguiSystem.Update();
    m_pRenderContext->Clear();
    OnPreTick();

    m_Logger.DispatchQueuedEntries();
    m_JobManager.ProcessFinishedJobs();

    World* pWorld = m_WorldManager.GetCurrentWorld();
    if (pWorld)
    {
        pWorld->PreTick();
        pWorld->Tick(deltaSeconds);
    }

    bool bFixedStepRan = false;
    m_pFixedTimer->Tick([this, pWorld, &bFixedStepRan]() { FixedStep(pWorld, bFixedStepRan); });

    if (pWorld)
    {
        pWorld->PostTick(deltaSeconds);
        m_Editor.TickAutoSave(deltaSeconds);
        if (Camera* pCamera = pWorld->GetMainCamera())
        {
            pCamera->FillCameraBlock(m_pRenderContext->GetCameraBlock());
            pCamera->SetChanged(false);
        }
        if (bFixedStepRan)
            pWorld->Render(*m_pFixedTimer);
        pWorld->OnDrawGizmos(deltaSeconds);
    }

    m_Editor.Render(deltaSeconds);
    OnPostRender();
    m_pRenderContext->Present();
}

void Application::FixedStep(World* pWorld, bool& bFixedStepRan)
{
    bFixedStepRan = true;
    if (!pWorld)
        return;
    pWorld->FixedTick(*m_pFixedTimer);
    pWorld->PostFixedTick(*m_pFixedTimer);
}
