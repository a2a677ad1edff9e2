#pragma once
// A resource manager over an in-memory file system and a log of its own, without render or audio
// context, with the standard output of each load captured.
#include <gtest/gtest.h>

#include <string>

#include "support/InMemoryFileSystem.h"
#include "VoxFileBuilder.h"
#include "core/Logger.h"
#include "resources/ResourceManager.h"

class ResourceTestFixture : public ::testing::Test
{
protected:
    // Loads the bytes as a model through the manager; the printed text is kept in m_sPrinted.
    VoxModel* LoadModel(const Bytes& bytes, const std::string& path = "Content/Models/Test.vox")
    {
        m_FileSystem.SetFile(path, bytes);
        ::testing::internal::CaptureStdout();
        VoxModel* pModel = m_Manager.GetVoxModel(path);
        m_sPrinted = ::testing::internal::GetCapturedStdout();
        return pModel;
    }

    size_t CountWarnings() const
    {
        size_t count = 0;
        for (const auto& pEntry : m_Logger.GetEntries())
            count += pEntry->m_Level == 1 && pEntry->m_sCategory == "ResourceManager";
        return count;
    }

    std::string LastLogMessage() const
    {
        return m_Logger.GetEntries().empty() ? std::string() : m_Logger.GetEntries().back()->m_sMessage;
    }

    InMemoryFileSystem m_FileSystem;
    Logger m_Logger;
    ResourceManager m_Manager{ResourceManager::Services{&m_Logger, &m_FileSystem, nullptr, nullptr}};
    std::string m_sPrinted;
};
