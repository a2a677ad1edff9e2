#pragma once
// A platform that offers a working directory and nothing else, for objects under test that read only
// that from it: its program services are empty ones of its own and a quit request is ignored.
#include <string>

#include "core/Logger.h"
#include "core/Settings.h"
#include "core/ecs/WorldManager.h"
#include "core/platform/Platform.h"

class FolderPlatform : public Platform
{
public:
    explicit FolderPlatform(const std::string& sWorkingDirectory = {});

    Settings& GetSettings() override { return m_Settings; }
    Logger& GetLogger() override { return m_Logger; }
    FileSystem* GetFileSystem() const override { return nullptr; }
    WorldManager& GetWorldManager() override { return m_WorldManager; }
    void RequestQuit() override {}

private:
    Settings m_Settings;
    Logger m_Logger;
    WorldManager m_WorldManager{nullptr};
};
