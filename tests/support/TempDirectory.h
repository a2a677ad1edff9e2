#pragma once
// A fresh folder that the test runs in: created and made the working directory on construction, the
// previous working directory restored and the folder removed on destruction.
#include <filesystem>

class TempDirectory
{
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& GetPath() const { return m_Path; }

private:
    std::filesystem::path m_Path;
    std::filesystem::path m_PreviousDirectory;
};
