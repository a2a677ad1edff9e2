#pragma once
// A file system held in memory for tests, with the results and quirks of the real one that callers
// depend on: handles from 1 that are never reused, a size query that rewinds, short reads reported as
// such, positioned writes. Switches make opens for writing, writes or renames fail, so that tests can
// show what a failed save leaves behind.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "resources/FileSystem.h"

class InMemoryFileSystem final : public FileSystem
{
public:
    uint32_t Open(const char* path, int32_t flags) override;
    FSResult Close(uint32_t handle) override;
    FSResult Read(uint32_t handle, void* pBuffer, uint64_t elementSize, uint64_t elementCount,
                  uint64_t* pOutElementsRead = nullptr) override;
    FSResult ReadAsync(FSReadRequest& request) override;
    FSResult Write(uint32_t handle, const void* pData, uint64_t elementSize, uint64_t elementCount) override;
    int64_t GetSize(uint32_t handle) override;
    int64_t Tell(uint32_t handle) override;
    FSResult Seek(uint32_t handle, int64_t offset, int32_t origin, int64_t* pOutStatus = nullptr) override;
    bool Rename(const char* fromPath, const char* toPath) override;
    bool Remove(const char* path) override;
    FSEntryKind GetEntryKind(const char* path) override;
    FSResult Flush(uint32_t handle) override;
    std::string GetFinalPath(const char* path) override;
    void Init() override {}
    void Deinit() override { m_mOpen.clear(); }

    bool Exists(const std::string& path) const { return m_mFiles.count(path) != 0; }
    const std::string& Contents(const std::string& path) const { return m_mFiles.at(path); }
    void SetContents(const std::string& path, std::string contents) { m_mFiles[path] = std::move(contents); }
    const std::map<std::string, std::string>& GetFiles() const { return m_mFiles; }
    size_t GetOpenCount() const { return m_mOpen.size(); }

    // The same files as bytes, for binary formats.
    void SetFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        m_mFiles[path] = std::string(bytes.begin(), bytes.end());
    }
    void SetFile(const std::string& path, std::string text) { SetContents(path, std::move(text)); }
    bool HasFile(const std::string& path) const { return Exists(path); }
    std::vector<uint8_t> GetFile(const std::string& path) const
    {
        const std::string& contents = Contents(path);
        return std::vector<uint8_t>(contents.begin(), contents.end());
    }

    // An entry that is no file (a directory, a pipe): it cannot be opened, renamed over or removed.
    void AddOtherEntry(const std::string& path) { m_OtherEntries.insert(path); }
    // A symbolic link: writes to its final path replace the target.
    void AddLink(const std::string& path, const std::string& target) { m_mLinks[path] = target; }
    // The paths of the files flushed so far, in order, and what they held then.
    const std::vector<std::pair<std::string, std::string>>& GetFlushes() const { return m_vFlushes; }

    // The sizes of the writes made so far, in order.
    const std::vector<uint64_t>& GetWriteSizes() const { return m_vWriteSizes; }
    // Opens for writing fail, as in a folder that cannot be written.
    void SetReadOnly(bool bReadOnly) { m_bFailOpensForWriting = bReadOnly; }
    // Every write after this many succeeded ones fails (-1: none fails).
    void FailWritesAfter(int32_t count) { m_iWritesBeforeFailure = count; }

    bool m_bFailWrites = false;
    bool m_bFailRenames = false;
    bool m_bFailOpensForWriting = false;

private:
    struct OpenFile
    {
        std::string m_sPath;
        int32_t m_iFlags = 0;
        uint64_t m_uiPosition = 0;
    };

    std::map<std::string, std::string> m_mFiles;
    std::map<uint32_t, OpenFile> m_mOpen;
    uint32_t m_uiNextHandle = 1;
    std::vector<uint64_t> m_vWriteSizes;
    std::set<std::string> m_OtherEntries;
    std::map<std::string, std::string> m_mLinks;
    std::vector<std::pair<std::string, std::string>> m_vFlushes;
    int32_t m_iWritesBeforeFailure = -1;
};
