#include "standins/win32/FileQueries.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "standins/win32/FileNameEncoding.h"

namespace win32
{
namespace
{
bool ToPosixPath(std::u16string_view path, std::string& outPath)
{
    if (!WideCharToMultiByte(path, outPath))
        return false;
    std::replace(outPath.begin(), outPath.end(), '\\', '/');
    return true;
}

uint32_t AttributesOfMode(mode_t mode)
{
    if (S_ISDIR(mode))
        return kFileAttributeDirectory;
    if (S_ISREG(mode))
        return kFileAttributeNormal;
    return kFileAttributeDevice;
}
} // namespace

uint32_t GetFileAttributes(std::u16string_view path)
{
    std::string posixPath;
    struct stat entry{};
    if (!ToPosixPath(path, posixPath) || lstat(posixPath.c_str(), &entry) != 0)
        return kInvalidFileAttributes;
    if (!S_ISLNK(entry.st_mode))
        return AttributesOfMode(entry.st_mode);
    struct stat target{};
    const bool bDirectory = stat(posixPath.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
    return kFileAttributeReparsePoint | (bDirectory ? kFileAttributeDirectory : 0);
}

FileHandle CreateFileForQuery(std::u16string_view path, bool bBackupSemantics)
{
    std::string posixPath;
    if (!ToPosixPath(path, posixPath))
        return kInvalidHandleValue;
    const int fd = open(posixPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return kInvalidHandleValue;
    struct stat entry{};
    if (fstat(fd, &entry) != 0 || (S_ISDIR(entry.st_mode) && !bBackupSemantics))
    {
        close(fd);
        return kInvalidHandleValue;
    }
    return fd;
}

uint32_t GetFinalPathNameByHandle(FileHandle handle, char16_t* pBuffer, uint32_t bufferLength)
{
    if (handle < 0 || handle > INT_MAX)
        return 0;
    // The descriptor's link in /proc names the file it was opened on, wherever it has been reached
    // from; realpath resolves that link and every link on the way.
    const std::string descriptorLink = "/proc/self/fd/" + std::to_string(handle);
    char* pResolved = realpath(descriptorLink.c_str(), nullptr);
    if (!pResolved)
        return 0;
    std::string finalPath = pResolved;
    std::free(pResolved);
    std::replace(finalPath.begin(), finalPath.end(), '/', '\\');

    std::u16string wide;
    if (!MultiByteToWideChar(finalPath, wide))
        return 0;
    wide.insert(0, u"\\\\?\\");
    if (wide.size() >= UINT32_MAX)
        return 0;
    const auto length = static_cast<uint32_t>(wide.size());
    if (!pBuffer || bufferLength <= length)
        return length + 1;
    std::copy(wide.begin(), wide.end(), pBuffer);
    pBuffer[length] = u'\0';
    return length;
}

bool CloseHandle(FileHandle handle) { return handle >= 0 && handle <= INT_MAX && close(static_cast<int>(handle)) == 0; }

bool FindDirectoryEntries(std::u16string_view searchPattern, std::vector<std::u16string>& outNames)
{
    outNames.clear();
    if (searchPattern.size() < 2 || searchPattern.back() != u'*' ||
        (searchPattern[searchPattern.size() - 2] != u'\\' && searchPattern[searchPattern.size() - 2] != u'/'))
        return false;
    std::string directory;
    if (!ToPosixPath(searchPattern.substr(0, searchPattern.size() - 1), directory))
        return false;
    DIR* pDirectory = opendir(directory.c_str());
    if (!pDirectory)
        return false;

    std::vector<std::string> names;
    while (const dirent* pEntry = readdir(pDirectory))
        names.emplace_back(pEntry->d_name);
    closedir(pDirectory);

    // The two navigation entries lead, as on the file systems of the platform this stands in for;
    // the rest is in byte order of UTF-8, which is code point order.
    const auto rank = [](const std::string& name) { return name == "." ? 0 : name == ".." ? 1 : 2; };
    std::sort(names.begin(), names.end(), [&rank](const std::string& a, const std::string& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    for (const std::string& name : names)
    {
        std::u16string wide;
        if (MultiByteToWideChar(name, wide))
            outNames.push_back(std::move(wide));
    }
    return true;
}
} // namespace win32
