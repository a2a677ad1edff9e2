/*
 * Hands out numbered handles for stdio streams and runs every file operation through them,
 * synchronously or as queued read jobs. Open puts a shared OpenFile in a table; later calls look
 * the handle up under the table mutex, release it, then take that file's own mutex around the
 * stream work, so slow I/O on one file does not hold up the others. Close and CloseAll take
 * entries out of the table first and null the stream pointer under the file mutex, which is how a
 * call already past its lookup learns that the file is gone. Deinit must stop the job group before
 * closing the streams.
 */
#include "resources/WINFileSystem.h"

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include "core/threading/GenericJob.h"
#include "core/threading/JobManager.h"

namespace
{
// Every read job queued by ReadAsync carries this one queue index.
constexpr int32_t kFileQueueIndex = 2;

// strerror_r comes in two shapes, depending on the feature macros in force; both end up here.
[[maybe_unused]] const char* ChooseErrorText(int status, const char* pBuffer) { return status == 0 ? pBuffer : "Unknown error"; }
// The pointer-returning strerror_r may answer with a fixed string and leave the buffer untouched,
// so only its return value counts here.
[[maybe_unused]] const char* ChooseErrorText(const char* pText, const char*) { return pText; }

// Overload resolution on strerror_r's return type picks the matching ChooseErrorText. The text is
// copied into a string before the local buffer goes out of scope.
std::string ErrorText(int error)
{
    char buffer[256] = {};
    return ChooseErrorText(strerror_r(error, buffer, sizeof(buffer)), buffer);
}

void PrintOpenFailure(int error)
{
    std::printf("Failed to open file with error: %s\n", ErrorText(error).c_str());
    std::fflush(stdout);
}

// Names the file, since a close failure can come from Deinit, far from the code that wrote it.
void PrintCloseFailure(const std::string& path, int error)
{
    std::printf("Failed to close file %s with error: %s\n", path.c_str(), ErrorText(error).c_str());
    std::fflush(stdout);
}

// Diagnostics print the handle as a signed 32-bit number.
int32_t AsPrinted(uint32_t handle) { return static_cast<int32_t>(handle); }

// The format must hold exactly one 32-bit signed conversion, because the handle is the only
// argument passed. Handle 4294967295 prints as -1.
void PrintHandleMessage(const char* pFormat, uint32_t handle)
{
    std::printf(pFormat, AsPrinted(handle));
    std::fflush(stdout);
}

// 0 when the entry is missing (the open may create it) or a regular file; else the error to report.
int NonRegularFileError(const char* path)
{
    struct stat entry{};
    if (stat(path, &entry) != 0 || S_ISREG(entry.st_mode))
        return 0;
    return S_ISDIR(entry.st_mode) ? EISDIR : EINVAL;
}

// Tests the product by division, so the test itself cannot wrap. With a 64-bit size_t and 8-byte
// elements, 2^61 - 1 elements pass and 2^61 are refused. Size 0 is let through first to avoid
// dividing by zero.
bool FitsAddressSpace(uint64_t elementSize, uint64_t elementCount)
{
    return elementSize == 0 || elementCount <= SIZE_MAX / elementSize;
}

// Leaves outWhence untouched and returns false for any origin other than 0, 1 or 2.
bool ToSeekOrigin(int32_t origin, int& outWhence)
{
    switch (origin)
    {
    case 0:
        outWhence = SEEK_SET;
        return true;
    case 1:
        outWhence = SEEK_CUR;
        return true;
    case 2:
        outWhence = SEEK_END;
        return true;
    default:
        return false;
    }
}
} // namespace

WINFileSystem::WINFileSystem(JobManager* pJobManager, int32_t jobGroupId)
    : m_pJobManager(pJobManager), m_iJobGroupId(jobGroupId)
{
}

WINFileSystem::~WINFileSystem()
{
    // Normally Deinit has run and both of these find nothing left to do.
    m_pJobManager->RemoveJobGroup(m_iJobGroupId);
    // Close failures stay silent here, unlike in Deinit.
    CloseAll(false);
}

// The order of the tests decides the result: read with append wins over write and truncate, and
// plain read-write gives "r+", which needs an existing file. Write without read or append gives
// "w", which empties the file even when FS_TRUNCATE is absent. Append or truncate with neither
// read nor write yields an empty string, which Open rejects.
std::string WINFileSystem::GetModeText(int32_t flags)
{
    const bool bRead = (flags & FS_READ) != 0;
    const bool bWrite = (flags & FS_WRITE) != 0;
    const bool bAppend = (flags & FS_APPEND) != 0;
    const bool bTruncate = (flags & FS_TRUNCATE) != 0;
    const bool bBinary = (flags & FS_BINARY) != 0;
    if (bRead && bAppend)
        return bBinary ? "a+b" : "a+";
    if (bRead && bWrite && bTruncate)
        return bBinary ? "w+b" : "w+";
    if (bRead && bWrite)
        return bBinary ? "r+b" : "r+";
    if (bRead)
        return bBinary ? "rb" : "r";
    if (bWrite && bAppend)
        return bBinary ? "ab" : "a";
    if (bWrite)
        return bBinary ? "wb" : "w";
    return {};
}

uint32_t WINFileSystem::Open(const char* path, int32_t flags)
{
    const std::string mode = GetModeText(flags);
    if (!path || mode.empty())
    {
        PrintOpenFailure(EINVAL);
        return 0;
    }
    // Checked before fopen, because opening a directory for reading can succeed and opening a pipe
    // can block until its other end is opened.
    if (const int error = NonRegularFileError(path))
    {
        PrintOpenFailure(error);
        return 0;
    }
    FILE* pStream = std::fopen(path, mode.c_str());
    if (!pStream)
    {
        PrintOpenFailure(errno);
        return 0;
    }

    auto pFile = std::make_shared<OpenFile>();
    pFile->m_pStream = pStream;
    pFile->m_sPath = path;
    pFile->m_iFlags = flags;
    std::unique_lock tableLock(m_TableMutex);
    // Handing out 0 after the last number would make a success look like a failure.
    if (m_uiLastHandle == UINT32_MAX)
    {
        // The stream never reached the table, so it has to be closed here; the table lock is
        // dropped first to keep that work outside it.
        tableLock.unlock();
        std::fclose(pStream);
        PrintOpenFailure(EMFILE);
        return 0;
    }
    // Incremented before use, and numbers are not reused, so a stale handle cannot come to mean a
    // file opened later.
    const uint32_t handle = ++m_uiLastHandle;
    m_mOpenFiles.emplace(handle, std::move(pFile));
    return handle;
}

// Returns a shared pointer so that the OpenFile and its mutex outlive a Close running on another
// thread. It says nothing about the stream, which may be closed before the caller gets the file
// mutex; callers must test m_pStream after locking.
std::shared_ptr<WINFileSystem::OpenFile> WINFileSystem::FindFile(uint32_t handle)
{
    std::lock_guard tableLock(m_TableMutex);
    auto found = m_mOpenFiles.find(handle);
    return found == m_mOpenFiles.end() ? nullptr : found->second;
}

FSResult WINFileSystem::Close(uint32_t handle)
{
    std::shared_ptr<OpenFile> pFile;
    {
        std::lock_guard tableLock(m_TableMutex);
        auto found = m_mOpenFiles.find(handle);
        if (found != m_mOpenFiles.end())
        {
            // Once the entry is erased, no new call can find the file, and a second Close of the
            // same handle reports it as invalid.
            pFile = std::move(found->second);
            m_mOpenFiles.erase(found);
        }
    }
    if (!pFile)
    {
        PrintHandleMessage("Failed to close file, invalid handle: %" PRId32 "\n", handle);
        return FSR_INVALID_HANDLE;
    }
    // Waits for an operation in progress on this file. Declared after pFile, so the mutex is
    // unlocked before the last reference can destroy it.
    std::lock_guard fileLock(pFile->m_Mutex);
    const bool bClosed = std::fclose(pFile->m_pStream) == 0;
    // Saved at once, since later calls may overwrite errno. The stream is unusable even after a
    // failed fclose, so the pointer is cleared either way.
    const int error = errno;
    pFile->m_pStream = nullptr;
    if (bClosed)
        return FSR_SUCCESS;
    PrintCloseFailure(pFile->m_sPath, error);
    return FSR_WRITE_FAILED;
}

FSResult WINFileSystem::Read(uint32_t handle, void* pBuffer, uint64_t elementSize, uint64_t elementCount,
                             uint64_t* pOutElementsRead)
{
    std::shared_ptr<OpenFile> pFile = FindFile(handle);
    if (!pFile)
    {
        PrintHandleMessage("Failed to read file, invalid handle: %" PRId32 "\n", handle);
        return FSR_INVALID_HANDLE;
    }
    if (!(pFile->m_iFlags & (FS_READ | FS_WRITE)))
    {
        PrintHandleMessage("Failed to read file, invalid open flags for handle: %" PRId32 "\n", handle);
        return FSR_INVALID_FLAGS;
    }

    // Stays 0 when the buffer is null or the sizes do not fit, so such a request ends as a short
    // read unless it asked for 0 elements.
    uint64_t elementsRead = 0;
    {
        std::lock_guard fileLock(pFile->m_Mutex);
        if (!pFile->m_pStream)
        {
            PrintHandleMessage("Failed to read file, invalid handle: %" PRId32 "\n", handle);
            return FSR_INVALID_HANDLE;
        }
        // The runtime multiplies size and count without checking; a wrapped product would read a
        // different amount than the caller's buffer was sized for.
        if (pBuffer && FitsAddressSpace(elementSize, elementCount))
            elementsRead = std::fread(pBuffer, elementSize, elementCount, pFile->m_pStream);
    }
    if (pOutElementsRead)
        *pOutElementsRead = elementsRead;
    // Only whole elements count: asking for 10 elements of 4 bytes with 38 bytes left gives 9 and
    // FSR_SHORT_READ. End of file and a read error are not told apart.
    if (elementsRead == elementCount)
        return FSR_SUCCESS;
    std::printf("Failed to read %" PRId64 " bytes\nActual bytes read %" PRId64 "\n", static_cast<int64_t>(elementCount),
                static_cast<int64_t>(elementsRead));
    std::fflush(stdout);
    return FSR_SHORT_READ;
}

// Success means only that the job was queued. The request is captured by reference, so it must
// stay alive and unmoved, along with its buffer, until the callback has run or the job has been
// deleted.
FSResult WINFileSystem::ReadAsync(FSReadRequest& request)
{
    if (!FindFile(request.m_uiHandle))
        return FSR_INVALID_HANDLE;
    JobGroup* pGroup = m_pJobManager->GetJobGroup(m_iJobGroupId);
    if (!pGroup)
    {
        PrintHandleMessage("Failed to queue file read, the file jobs have stopped, handle: %" PRId32 "\n",
                           request.m_uiHandle);
        return FSR_INVALID_HANDLE;
    }
    auto* pJob = new GenericJob<FSResult>(
        [this, &request]() {
            // Looks the handle up again when the job runs, so a file closed in the meantime gives
            // FSR_INVALID_HANDLE, with m_uiElementsRead left as it was.
            return Read(request.m_uiHandle, request.m_pBuffer, request.m_uiElementSize, request.m_uiElementCount,
                        &request.m_uiElementsRead);
        },
        [&request](FSResult result) {
            if (request.m_Callback)
                request.m_Callback(request, result);
        });
    // Set before QueueJob, after which the job may already be running.
    pJob->m_iQueueIndex = kFileQueueIndex;
    pGroup->QueueJob(pJob);
    return FSR_SUCCESS;
}

// Success means stdio accepted all the elements, possibly only into its buffer. A full disk may
// show up later, in Flush or Close, so their results matter too.
FSResult WINFileSystem::Write(uint32_t handle, const void* pData, uint64_t elementSize, uint64_t elementCount)
{
    std::shared_ptr<OpenFile> pFile = FindFile(handle);
    if (!pFile)
    {
        PrintHandleMessage("Failed to write file, invalid handle: %" PRId32 "\n", handle);
        return FSR_INVALID_HANDLE;
    }
    if (!(pFile->m_iFlags & (FS_READ | FS_WRITE)))
    {
        PrintHandleMessage("Failed to write file, invalid open flags for handle: %" PRId32 "\n", handle);
        return FSR_INVALID_FLAGS;
    }

    uint64_t elementsWritten = 0;
    {
        std::lock_guard fileLock(pFile->m_Mutex);
        if (!pFile->m_pStream)
        {
            PrintHandleMessage("Failed to write file, invalid handle: %" PRId32 "\n", handle);
            return FSR_INVALID_HANDLE;
        }
        if (pData && FitsAddressSpace(elementSize, elementCount))
            elementsWritten = std::fwrite(pData, elementSize, elementCount, pFile->m_pStream);
    }
    // A save that lost data must not be taken for a good one: the caller would replace the previous
    // file with it.
    if (elementsWritten == elementCount)
        return FSR_SUCCESS;
    std::printf("Failed to write %" PRId64 " elements\nActual elements written %" PRId64 "\n",
                static_cast<int64_t>(elementCount), static_cast<int64_t>(elementsWritten));
    std::fflush(stdout);
    return FSR_WRITE_FAILED;
}

// Measures by seeking to the end and then rewinds, so the caller's position is lost and the next
// read starts at byte 0. A return of 0 can mean an empty file or a failure.
int64_t WINFileSystem::GetSize(uint32_t handle)
{
    std::shared_ptr<OpenFile> pFile = FindFile(handle);
    if (!pFile)
    {
        PrintHandleMessage("Failed to get file size, invalid handle: %" PRId32, handle);
        return 0;
    }
    // Remains -1 if the stream is closed or the seek fails, and ftello also returns -1 on error,
    // so one test below covers all three.
    int64_t size = -1;
    {
        std::lock_guard fileLock(pFile->m_Mutex);
        if (pFile->m_pStream && fseeko(pFile->m_pStream, 0, SEEK_END) == 0)
            size = ftello(pFile->m_pStream);
        if (pFile->m_pStream)
            std::rewind(pFile->m_pStream);
    }
    if (size >= 0)
        return size;
    PrintHandleMessage("Failed to get file size, cannot measure handle: %" PRId32 "\n", handle);
    return 0;
}

int64_t WINFileSystem::Tell(uint32_t handle)
{
    std::shared_ptr<OpenFile> pFile = FindFile(handle);
    if (!pFile)
    {
        PrintHandleMessage("Failed to get current indicator value, invalid handle: %" PRId32, handle);
        return 0;
    }
    std::lock_guard fileLock(pFile->m_Mutex);
    return pFile->m_pStream ? ftello(pFile->m_pStream) : 0;
}

// The return value covers only the handle; the outcome of the seek goes to pOutStatus, 0 for
// success and -1 for failure or an unknown origin. Origin 2 with offset -4 lands four bytes before
// the end. With an invalid handle pOutStatus is not written.
FSResult WINFileSystem::Seek(uint32_t handle, int64_t offset, int32_t origin, int64_t* pOutStatus)
{
    std::shared_ptr<OpenFile> pFile = FindFile(handle);
    if (!pFile)
    {
        PrintHandleMessage("Failed to seek file, invalid handle: %" PRId32, handle);
        return FSR_INVALID_HANDLE;
    }
    int64_t status = -1;
    int whence = SEEK_SET;
    if (ToSeekOrigin(origin, whence))
    {
        std::lock_guard fileLock(pFile->m_Mutex);
        if (pFile->m_pStream)
            status = fseeko(pFile->m_pStream, static_cast<off_t>(offset), whence);
    }
    if (pOutStatus)
        *pOutStatus = status;
    return FSR_SUCCESS;
}

// An existing file at toPath is replaced, as POSIX rename does. A move between different file
// systems fails.
bool WINFileSystem::Rename(const char* fromPath, const char* toPath)
{
    if (fromPath && toPath && std::rename(fromPath, toPath) == 0)
        return true;
    // With a null path no call has set errno, so EINVAL stands in for it.
    std::printf("Failed to rename file with error: %s\n", ErrorText(fromPath && toPath ? errno : EINVAL).c_str());
    std::fflush(stdout);
    return false;
}

bool WINFileSystem::Remove(const char* path)
{
    if (path && std::remove(path) == 0)
        return true;
    std::printf("Failed to remove file with error: %s\n", ErrorText(path ? errno : EINVAL).c_str());
    std::fflush(stdout);
    return false;
}

// stat follows symbolic links, so a link to a regular file counts as File. Any failure of stat,
// including denied access to a parent directory, reads as Missing.
FSEntryKind WINFileSystem::GetEntryKind(const char* path)
{
    struct stat entry{};
    if (!path || stat(path, &entry) != 0)
        return FSEntryKind::Missing;
    return S_ISREG(entry.st_mode) ? FSEntryKind::File : FSEntryKind::Other;
}

FSResult WINFileSystem::Flush(uint32_t handle)
{
    std::shared_ptr<OpenFile> pFile = FindFile(handle);
    if (!pFile)
    {
        PrintHandleMessage("Failed to flush file, invalid handle: %" PRId32 "\n", handle);
        return FSR_INVALID_HANDLE;
    }
    std::lock_guard fileLock(pFile->m_Mutex);
    // The order matters: fflush hands stdio's buffer to the kernel, and only then can fsync push
    // that data to the device. The first failing step ends the chain.
    if (pFile->m_pStream && std::fflush(pFile->m_pStream) == 0 && fsync(fileno(pFile->m_pStream)) == 0)
        return FSR_SUCCESS;
    PrintCloseFailure(pFile->m_sPath, errno);
    return FSR_WRITE_FAILED;
}

// Resolves links and relative parts to an absolute path. A path that cannot be resolved, such as
// one that does not exist yet, comes back unchanged.
std::string WINFileSystem::GetFinalPath(const char* path)
{
    if (!path)
        return {};
    char* pResolved = realpath(path, nullptr);
    if (!pResolved)
        return path;
    std::string resolved(pResolved);
    // realpath allocated this buffer with malloc because it was given a null one, so it must go
    // back through free.
    std::free(pResolved);
    return resolved;
}

void WINFileSystem::Init()
{
    std::printf("Windows file system Initialized\n");
    std::fflush(stdout);
}

void WINFileSystem::Deinit()
{
    // Removing the group waits for a read job in progress and deletes the queued ones, so that no job
    // reaches this file system once it is gone.
    m_pJobManager->RemoveJobGroup(m_iJobGroupId);
    // Must follow the group's removal, or a queued read could find its file already closed.
    CloseAll(true);
    std::printf("Windows file system Deinitialized\n");
    std::fflush(stdout);
}

void WINFileSystem::CloseAll(bool bReportFailures)
{
    // Swapping the table out under its lock leaves it empty, so a second CloseAll does nothing,
    // and the closing itself runs without blocking lookups.
    std::unordered_map<uint32_t, std::shared_ptr<OpenFile>> openFiles;
    {
        std::lock_guard tableLock(m_TableMutex);
        openFiles.swap(m_mOpenFiles);
    }
    for (auto& [handle, pFile] : openFiles)
    {
        std::lock_guard fileLock(pFile->m_Mutex);
        // No null test is needed: Close erases an entry before clearing its stream, so whatever
        // was still in the table has an open one.
        const bool bClosed = std::fclose(pFile->m_pStream) == 0;
        const int error = errno;
        pFile->m_pStream = nullptr;
        if (!bClosed && bReportFailures)
            PrintCloseFailure(pFile->m_sPath, error);
    }
}
