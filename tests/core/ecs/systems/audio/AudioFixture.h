#pragma once
// A world with the engine's audio system over the mixer, pulled by hand through the manual sink: a
// frame of the world, then the frame's samples, so that channel positions advance exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "standins/audio/ManualSink.h"
#include "core/application/Application.h"
#include "core/ecs/Camera.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/systems/AudioSystem.h"
#include "core/platform/audio/FMODContext.h"
#include "resources/FMODSoundReference.h"
#include "support/TempDirectory.h"

// Copies of the 1.5 s fixture tone under the names the tests need.
class SoundFolder
{
public:
    SoundFolder()
    {
        const std::filesystem::path fixture = std::filesystem::path(KM_SOURCE_DIR) / "tests/standins/audio/tone.ogg";
        for (const char* name : {"Blip.ogg", "Other.ogg", "Theme_BGM.ogg", "Battle_BGM.ogg"})
            std::filesystem::copy_file(fixture, m_Directory.GetPath() / name);
    }
    std::string WorkingDirectory() const { return m_Directory.GetPath().string() + "/"; }

private:
    TempDirectory m_Directory;
};

// The platform part reduced to the audio context on a manual sink.
class AudioApplication final : public Application
{
public:
    AudioApplication(const std::string& workingDirectory, audio::Sink* pSink)
    {
        m_sWorkingDirectory = workingDirectory;
        m_pAudioContext = new FMODContext(this, &GetLogger(), pSink);
        m_pAudioContext->Initialize();
    }
    ~AudioApplication() override
    {
        // Sounds go before the mixer that created them.
        GetResourceManager().DeleteAllCaches();
        delete m_pAudioContext;
        m_pAudioContext = nullptr;
    }
    Editor& PlayInEditor()
    {
        GetEditor().m_eState = EPS_PLAYING;
        return GetEditor();
    }
};

constexpr float kToneSeconds = 1.5f;
constexpr uint32_t kSampleRate = FMODContext::SAMPLE_RATE;

class AudioTest : public ::testing::Test
{
protected:
    AudioTest()
    {
        m_pWorld->Initialize();
        m_pWorld->PreTick();
    }
    ~AudioTest() override
    {
        m_pWorld->Unload();
        m_pWorld.reset();
    }

    AudioSource* AddSource(const std::string& path, const glm::vec3& position = glm::vec3(0.0f))
    {
        auto* pEntity = new Entity(m_pWorld.get());
        pEntity->GetTransform()->SetPosition(position, false);
        m_pWorld->AddEntity(pEntity);
        auto* pSource = pEntity->AddComponent<AudioSource>();
        m_pWorld->PreTick();
        pSource->SetFile(path);
        return pSource;
    }

    // One world frame, then the frame's samples out of the mixer.
    std::pair<float, float> Frame(float seconds)
    {
        m_pWorld->PreTick();
        m_pWorld->Tick(seconds);
        m_pWorld->PostTick(seconds);
        return Pull(seconds);
    }

    // Sum of absolute left and right samples.
    std::pair<float, float> Pull(float seconds)
    {
        const std::vector<float> out = m_Sink.Pull(static_cast<uint32_t>(std::lround(seconds * kSampleRate)));
        std::pair<float, float> energy{0.0f, 0.0f};
        for (size_t index = 0; index + 1 < out.size(); index += 2)
        {
            energy.first += std::abs(out[index]);
            energy.second += std::abs(out[index + 1]);
        }
        return energy;
    }

    size_t LiveChannels(AudioSource* pSource)
    {
        size_t count = 0;
        for (auto& [pSound, vSlots] : pSource->GetChannelSlots())
            for (const AudioSource::ChannelSlot& slot : vSlots)
                count += Context().IsPlaying(slot.m_Channel) ? 1 : 0;
        return count;
    }

    std::vector<std::string> Messages(const std::string& category)
    {
        std::vector<std::string> messages;
        for (const auto& pEntry : m_Application.GetLogger().GetEntries())
            if (pEntry->m_sCategory == category)
                messages.push_back(pEntry->m_sMessage);
        return messages;
    }

    FMODContext& Context() { return *static_cast<FMODContext*>(m_Application.GetAudioContext()); }
    AudioSystem& System() { return *m_pWorld->GetAudioSystem(); }

    SoundFolder m_Folder;
    audio::ManualSink m_Sink;
    AudioApplication m_Application{m_Folder.WorkingDirectory(), &m_Sink};
    std::unique_ptr<World> m_pWorld = std::make_unique<World>(&m_Application);
};
