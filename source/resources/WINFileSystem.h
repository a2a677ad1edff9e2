#pragma once
// The file system over the C runtime's buffered streams.
//
// Handles count up from 1 and are never reused while this file system lives; 0 is the failure result
// of Open. The read job of ReadAsync looks its handle up on the worker that serves the file queue
// while the main thread opens and closes files, so the handle table has a lock; each open file has a
// lock of its own besides, held for every stream operation, so that a close waits for a read in
// progress on that file and a read that comes after the close finds the handle invalid.
//
// Diagnostics go to standard output. Positions and sizes are 64-bit.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "resources/FileSystem.h"

class JobManager;

class WINFileSystem final : public FileSystem
{
public:
    // The job group is the file system's own, created for it in the job manager; Deinit removes it.
    WINFileSystem(JobManager* pJobManager, int32_t jobGroupId);
    ~WINFileSystem() override;
    WINFileSystem(const WINFileSystem&) = delete;
    WINFileSystem& operator=(const WINFileSystem&) = delete;

    // Only regular files open: a directory, device or pipe named where a file is expected would
    // otherwise report a meaningless size or block the open.
    uint32_t Open(const char* path, int32_t flags) override;
    // FSR_WRITE_FAILED when the stream's buffered data could not be written; the handle is closed all
    // the same.
    FSResult Close(uint32_t handle) override;
    // A count whose byte size does not fit the address space reads nothing and is a short read.
    FSResult Read(uint32_t handle, void* pBuffer, uint64_t elementSize, uint64_t elementCount,
                  uint64_t* pOutElementsRead = nullptr) override;
    // The read runs on queue 2 of the file system's job group; the callback runs on the main thread in
    // JobManager::ProcessFinishedJobs. FSR_INVALID_HANDLE without callback for a handle that is not
    // open, and when the job group is gone (the job manager has stopped).
    FSResult ReadAsync(FSReadRequest& request) override;
    // FSR_WRITE_FAILED when fewer elements were written than asked.
    FSResult Write(uint32_t handle, const void* pData, uint64_t elementSize, uint64_t elementCount) override;
    // Rewinds the stream to its start. 0 for an invalid handle and when the size cannot be measured.
    int64_t GetSize(uint32_t handle) override;
    int64_t Tell(uint32_t handle) override;
    // The result is FSR_SUCCESS whether or not the stream could be positioned; the runtime's status
    // (0 on success) goes through pOutStatus.
    FSResult Seek(uint32_t handle, int64_t offset, int32_t origin, int64_t* pOutStatus = nullptr) override;
    bool Rename(const char* fromPath, const char* toPath) override;
    bool Remove(const char* path) override;
    FSEntryKind GetEntryKind(const char* path) override;
    FSResult Flush(uint32_t handle) override;
    std::string GetFinalPath(const char* path) override;
    void Init() override;
    // Waits for a read job in progress, drops the queued ones (their callbacks never run) and closes
    // every file still open.
    void Deinit() override;

    // The runtime's mode text for the open-mode bits; empty when they name neither read nor write.
    static std::string GetModeText(int32_t flags);

    int32_t GetJobGroupId() const { return m_iJobGroupId; }

private:
    struct OpenFile
    {
        std::mutex m_Mutex;
        // Null once the file has been closed while a read job still held the entry.
        FILE* m_pStream = nullptr;
        std::string m_sPath;
        int32_t m_iFlags = 0;
    };

    std::shared_ptr<OpenFile> FindFile(uint32_t handle);
    void CloseAll(bool bReportFailures);

    JobManager* m_pJobManager;
    int32_t m_iJobGroupId;
    std::mutex m_TableMutex;
    std::unordered_map<uint32_t, std::shared_ptr<OpenFile>> m_mOpenFiles;
    uint32_t m_uiLastHandle = 0;
};
