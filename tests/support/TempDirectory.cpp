/*
 * Enters a uniquely named new folder and, on destruction, leaves it before deleting it, with error
 * codes so that a file system error does not throw.
 */
#include "support/TempDirectory.h"

#include <cstdlib>
#include <string>
#include <system_error>

TempDirectory::TempDirectory() : m_PreviousDirectory(std::filesystem::current_path())
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestamor-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern has to be a writable string.
    if (!mkdtemp(pattern.data()))
        std::abort();
    m_Path = pattern;
    std::filesystem::current_path(m_Path);
}

TempDirectory::~TempDirectory()
{
    std::error_code error;
    std::filesystem::current_path(m_PreviousDirectory, error);
    std::filesystem::remove_all(m_Path, error);
}
