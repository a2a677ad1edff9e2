#include "game/harness/HarnessApplication.h"

#include "standins/audio/ManualSink.h"
#include "support/HeadlessRendering.h"

HarnessApplication::HarnessApplication()
{
    SelectHeadlessRenderContext(GetSettings());
    GetSettings().m_InitialWindowSize = {1280, 720};
    // Every tick of the test's counter is a frame: the test chooses the frame lengths.
    GetSettings().m_dFrameLimit = 0.0;
}

void HarnessApplication::UseAudioSink(audio::ManualSink& sink)
{
    delete m_pAudioContext;
    m_pRecordingAudio = new RecordingAudioContext(this, &GetLogger(), &sink, GetWorldManager());
    m_pAudioContext = m_pRecordingAudio;
    m_pAudioContext->Initialize();
}
