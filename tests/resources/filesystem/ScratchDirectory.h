#pragma once
// A fresh directory of its own for every test, made the working directory for the test's duration:
// the tests of this folder run as separate processes side by side and relative paths must not meet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class ScratchDirectory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "km_files_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Directory = pattern;
        m_PreviousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(m_Directory);
    }

    void TearDown() override
    {
        std::filesystem::current_path(m_PreviousDirectory);
        std::error_code error;
        std::filesystem::remove_all(m_Directory, error);
    }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::ofstream file(path, std::ios::binary);
        file << content;
    }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_Directory;
    std::filesystem::path m_PreviousDirectory;
};
