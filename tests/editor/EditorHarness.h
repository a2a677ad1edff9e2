#pragma once
// The whole application run headless in a fresh working directory with an empty content folder: frames
// are driven on a manual counter, nothing is drawn, and the editor starts as the program starts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/application/Application.h"
#include "core/ecs/Entity.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/platform/GameTimer.h"
#include "editor/Editor.h"
#include "editor/EditorWorld.h"
#include "standins/filedialog/ScriptedFileDialog.h"
#include "standins/win32/PerformanceCounter.h"
#include "support/HeadlessRendering.h"
#include "support/TempDirectory.h"

class EditorApplication final : public Application
{
public:
    EditorApplication() { SelectHeadlessRenderContext(GetSettings()); }
};

class EditorHarness : public ::testing::Test
{
protected:
    // One frame is 1/16 s, exact in float.
    static constexpr int64_t FrameTicks = 625'000;

    void SetUp() override
    {
        std::filesystem::create_directory("Content");
        PrepareWorkingDirectory();
        // Every dialog a test does not answer fails it.
        auto pDialog = std::make_unique<ScriptedFileDialog>(
            [](const std::string& sRequest) { ADD_FAILURE() << "unexpected dialog: " << sRequest; });
        m_pDialog = pDialog.get();
        m_Application.GetEditor().SetFileDialog(std::move(pDialog));
        win32::SetPerformanceCounterSource(&m_Counter);
        m_Application.StartUp();
        RunFrames(1);
    }

    void TearDown() override
    {
        EXPECT_EQ(m_pDialog->GetQueuedCount(), 0u) << "answers queued for dialogs that never came";
        m_Application.ShutDown();
        win32::SetPerformanceCounterSource(nullptr);
    }

    // Files the program should find at start-up (settings, content) are written here.
    virtual void PrepareWorkingDirectory() {}

    void RunFrames(int frames)
    {
        for (int frame = 0; frame < frames; ++frame)
        {
            m_Counter.Advance(FrameTicks);
            bool bRan = false;
            m_Application.GetFrameTimer()->Tick([&]() {
                bRan = true;
                m_Application.Frame();
            });
            ASSERT_TRUE(bRan);
        }
    }

    Editor& GetEditor() { return m_Application.GetEditor(); }
    WorldManager& GetWorlds() { return m_Application.GetWorldManager(); }
    EditorWorld* GetEditWorld() { return GetEditor().GetEditWorld(); }

    // Added to the world now, active from its next pre-tick.
    Entity* AddEntity(World& world, const std::string& sName, const glm::vec3& position = glm::vec3(0.0f))
    {
        auto* pEntity = new Entity(&world);
        pEntity->SetName(sName);
        pEntity->GetTransform()->SetPosition(position, false);
        world.AddEntity(pEntity);
        return pEntity;
    }

    // The messages of the category logged from the given entry on.
    std::vector<std::string> Logged(const std::string& sCategory = "Editor", size_t uiFirst = 0)
    {
        std::vector<std::string> vMessages;
        const auto& entries = m_Application.GetLogger().GetEntries();
        for (size_t i = uiFirst; i < entries.size(); ++i)
        {
            if (entries[i]->m_sCategory == sCategory)
                vMessages.push_back(entries[i]->m_sMessage);
        }
        return vMessages;
    }
    size_t LogSize() { return m_Application.GetLogger().GetEntries().size(); }

    static void WriteFile(const std::string& sPath, const std::string& sText)
    {
        std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
        std::ofstream(sPath, std::ios::binary) << sText;
    }

    static std::string ReadFile(const std::string& sPath)
    {
        std::ifstream file(sPath, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    TempDirectory m_Directory;
    win32::ManualCounterSource m_Counter{10'000'000};
    EditorApplication m_Application;
    ScriptedFileDialog* m_pDialog = nullptr;
};
