/*
 * Serves reads from strings held in a map, with one open file at a time. Open picks a path and
 * rewinds, Read copies from the shared offset onwards and advances it, and GetSize and Tell report
 * on that same state. Handle 1 stands for whichever path was opened last, so a second Open
 * redirects the earlier handle too.
 */
#pragma once
// A file system over in-memory files, for reading side files without touching the disk.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "resources/FileSystem.h"

class MemoryFileSystem final : public FileSystem
{
public:
    std::map<std::string, std::string> m_Files;

    uint32_t Open(const char* path, int32_t) override
    {
        auto found = m_Files.find(path);
        if (found == m_Files.end())
            return 0;
        m_OpenPath = found->first;
        m_uiOffset = 0;
        return 1;
    }
    FSResult Close(uint32_t handle) override { return handle == 1 ? FSR_SUCCESS : FSR_INVALID_HANDLE; }
    FSResult Read(uint32_t handle, void* pBuffer, uint64_t elementSize, uint64_t elementCount,
                  uint64_t* pOutElementsRead) override
    {
        // Elements must be one byte wide, so element counts and byte counts are the same below.
        if (handle != 1 || elementSize != 1)
            return FSR_INVALID_HANDLE;
        const std::string& content = m_Files[m_OpenPath];
        // Clamps the request to what is left: with 10 bytes and two reads of 8, the first copies 8
        // and succeeds, the second copies 2 and returns FSR_SHORT_READ.
        const uint64_t count = std::min<uint64_t>(elementCount, content.size() - m_uiOffset);
        std::memcpy(pBuffer, content.data() + m_uiOffset, count);
        m_uiOffset += count;
        if (pOutElementsRead)
            *pOutElementsRead = count;
        return count == elementCount ? FSR_SUCCESS : FSR_SHORT_READ;
    }
    FSResult ReadAsync(FSReadRequest&) override { return FSR_UNUSED; }
    FSResult Write(uint32_t, const void*, uint64_t, uint64_t) override { return FSR_UNUSED; }
    int64_t GetSize(uint32_t handle) override
    {
        return handle == 1 ? static_cast<int64_t>(m_Files[m_OpenPath].size()) : -1;
    }
    int64_t Tell(uint32_t) override { return static_cast<int64_t>(m_uiOffset); }
    FSResult Seek(uint32_t, int64_t, int32_t, int64_t*) override { return FSR_UNUSED; }
    bool Rename(const char*, const char*) override { return false; }
    bool Remove(const char*) override { return false; }
    void Init() override {}
    void Deinit() override {}

private:
    std::string m_OpenPath;
    uint64_t m_uiOffset = 0;
};
