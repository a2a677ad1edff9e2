/*
 * Keeps files as byte vectors keyed by path and serves them through handles, so tests can run file
 * code without a disk. Open creates a handle entry holding the path and a position; Read, Write,
 * Seek, Tell and GetSize look that entry up and work on the bytes stored under its path. Bytes
 * outlive the handle, so what was written can be read after Close.
 */
#include "MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

// FS_READ is tested first, so opening with both flags needs an existing file and does not empty
// it. Opening for writing alone creates the file or clears it. A result of 0 means failure.
uint32_t MemoryFileSystem::Open(const char* path, int32_t flags)
{
    if (flags & FS_READ)
    {
        if (!HasFile(path))
            return 0;
    }
    else if ((flags & FS_WRITE) && !m_bReadOnly)
        m_mFiles[path].clear();
    else
        return 0;
    m_mOpen[++m_uiLastHandle] = {path, flags, 0};
    return m_uiLastHandle;
}

FSResult MemoryFileSystem::Close(uint32_t handle)
{
    return m_mOpen.erase(handle) ? FSR_SUCCESS : FSR_INVALID_HANDLE;
}

FSResult MemoryFileSystem::Read(uint32_t handle, void* pBuffer, uint64_t elementSize, uint64_t elementCount,
                                uint64_t* pOutElementsRead)
{
    auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    OpenFile& file = found->second;
    const std::vector<uint8_t>& bytes = m_mFiles[file.m_sPath];
    // A seek may have moved the position past the end; the min keeps this subtraction from
    // wrapping around.
    const uint64_t available = bytes.size() - std::min<uint64_t>(file.m_uiPosition, bytes.size());
    // Delivers whole elements only. With 10 bytes left and elements of 4, two are copied, the
    // position moves by 8 and the result is a short read.
    const uint64_t elements = elementSize == 0 ? 0 : std::min(elementCount, available / elementSize);
    if (elements != 0)
        std::memcpy(pBuffer, bytes.data() + file.m_uiPosition, elements * elementSize);
    file.m_uiPosition += elements * elementSize;
    if (pOutElementsRead)
        *pOutElementsRead = elements;
    return elements == elementCount ? FSR_SUCCESS : FSR_SHORT_READ;
}

// Completes before returning: the callback runs inside this call and is the one that receives the
// read's result. The return value just says that the request was accepted, even after a short
// read.
FSResult MemoryFileSystem::ReadAsync(FSReadRequest& request)
{
    if (!m_mOpen.count(request.m_uiHandle))
        return FSR_INVALID_HANDLE;
    const FSResult result = Read(request.m_uiHandle, request.m_pBuffer, request.m_uiElementSize,
                                 request.m_uiElementCount, &request.m_uiElementsRead);
    if (request.m_Callback)
        request.m_Callback(request, result);
    return FSR_SUCCESS;
}

FSResult MemoryFileSystem::Write(uint32_t handle, const void* pData, uint64_t elementSize, uint64_t elementCount)
{
    auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    // Zero makes the write fail before any byte changes, a positive count is used up by one per
    // write, and a negative one never fails.
    if (m_iWritesBeforeFailure == 0)
        return FSR_UNUSED;
    if (m_iWritesBeforeFailure > 0)
        --m_iWritesBeforeFailure;
    OpenFile& file = found->second;
    std::vector<uint8_t>& bytes = m_mFiles[file.m_sPath];
    const uint64_t size = elementSize * elementCount;
    // Grows the file when needed but never shrinks it; a gap left by seeking past the end is
    // filled with zeros.
    bytes.resize(std::max<uint64_t>(bytes.size(), file.m_uiPosition + size));
    std::memcpy(bytes.data() + file.m_uiPosition, pData, size);
    file.m_uiPosition += size;
    m_vWriteSizes.push_back(size);
    return FSR_SUCCESS;
}

int64_t MemoryFileSystem::GetSize(uint32_t handle)
{
    auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return 0;
    // Asking for the size also rewinds the handle, so a following read starts at the first byte.
    found->second.m_uiPosition = 0;
    return static_cast<int64_t>(m_mFiles[found->second.m_sPath].size());
}

int64_t MemoryFileSystem::Tell(uint32_t handle)
{
    auto found = m_mOpen.find(handle);
    return found == m_mOpen.end() ? 0 : static_cast<int64_t>(found->second.m_uiPosition);
}

FSResult MemoryFileSystem::Seek(uint32_t handle, int64_t offset, int32_t origin, int64_t* pOutStatus)
{
    auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    OpenFile& file = found->second;
    const int64_t base = origin == 0 ? 0
                         : origin == 1 ? static_cast<int64_t>(file.m_uiPosition)
                                       : static_cast<int64_t>(m_mFiles[file.m_sPath].size());
    // A target before the start leaves the position alone and is reported through pOutStatus as
    // -1, while the function itself still returns success.
    const bool bValid = base + offset >= 0;
    if (bValid)
        file.m_uiPosition = static_cast<uint64_t>(base + offset);
    if (pOutStatus)
        *pOutStatus = bValid ? 0 : -1;
    return FSR_SUCCESS;
}

bool MemoryFileSystem::Rename(const char* fromPath, const char* toPath)
{
    auto found = m_mFiles.find(fromPath);
    if (found == m_mFiles.end())
        return false;
    // The bytes are taken out before the old entry is erased, so renaming a file to its own name
    // keeps its content.
    std::vector<uint8_t> bytes = std::move(found->second);
    m_mFiles.erase(found);
    m_mFiles[toPath] = std::move(bytes);
    return true;
}

bool MemoryFileSystem::Remove(const char* path)
{
    return m_mFiles.erase(path) != 0;
}
