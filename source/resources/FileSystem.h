#pragma once
// All file access of the engine: files are opened by path and open-mode bits and then read, written,
// measured and closed through integer handles (0 means failure).
#include <cstdint>
#include <functional>
#include <string>

enum FSResult : int32_t
{
    FSR_SUCCESS = 0,
    FSR_UNUSED = 1,
    FSR_INVALID_HANDLE = 2,
    FSR_INVALID_FLAGS = 3,
    FSR_SHORT_READ = 4,
    // Fewer elements written than asked, or buffered data that could not be written at close.
    FSR_WRITE_FAILED = 5,
};

enum FSOpenMode : int32_t
{
    FS_READ = 1,
    FS_WRITE = 2,
    FS_APPEND = 4,
    FS_TRUNCATE = 8,
    FS_BINARY = 16,
};

enum class FSEntryKind : int32_t
{
    Missing,
    // A regular file, reached through any symbolic links.
    File,
    // A directory, a device, a pipe or a socket.
    Other,
};

struct FSReadRequest
{
    uint32_t m_uiHandle = 0;
    void* m_pBuffer = nullptr;
    uint64_t m_uiElementSize = 0;
    uint64_t m_uiElementCount = 0;
    uint64_t m_uiElementsRead = 0;
    std::function<void(FSReadRequest&, FSResult)> m_Callback;
};

class FileSystem
{
public:
    virtual ~FileSystem() = default;
    virtual uint32_t Open(const char* path, int32_t flags) = 0;
    virtual FSResult Close(uint32_t handle) = 0;
    virtual FSResult Read(uint32_t handle, void* pBuffer, uint64_t elementSize, uint64_t elementCount,
                          uint64_t* pOutElementsRead = nullptr) = 0;
    // The request must stay valid and unchanged until its callback has run on the main thread.
    virtual FSResult ReadAsync(FSReadRequest& request) = 0;
    virtual FSResult Write(uint32_t handle, const void* pData, uint64_t elementSize, uint64_t elementCount) = 0;
    virtual int64_t GetSize(uint32_t handle) = 0;
    virtual int64_t Tell(uint32_t handle) = 0;
    virtual FSResult Seek(uint32_t handle, int64_t offset, int32_t origin, int64_t* pOutStatus = nullptr) = 0;
    // Moves a file over another in one step, so that a save written to a temporary file beside its
    // target never leaves a half-written target behind. False when the move failed.
    virtual bool Rename(const char* fromPath, const char* toPath) = 0;
    virtual bool Remove(const char* path) = 0;
    virtual FSEntryKind GetEntryKind(const char* path) = 0;
    // Writes the buffered data of a file open for writing and has the system put it on the disk, so
    // that a rename after it never makes a file visible whose contents a power loss could still take.
    virtual FSResult Flush(uint32_t handle) = 0;
    // The file a write to the path should replace: the target of a symbolic link, links followed all
    // the way; the path itself when it is no link or names nothing.
    virtual std::string GetFinalPath(const char* path) = 0;
    virtual void Init() = 0;
    virtual void Deinit() = 0;
};
