/*
 * Keeps files in memory: one map holds contents by path, another holds the path, flags and
 * position of each open handle. Calls that take a handle look it up and reach the contents through
 * its path, so two handles on one path see the same bytes. Switches and a write countdown make
 * opens, writes or renames fail on demand, while write sizes and flushed contents are recorded.
 */
#include "support/InMemoryFileSystem.h"

#include <algorithm>
#include <cstring>

uint32_t InMemoryFileSystem::Open(const char* path, int32_t flags)
{
    const bool bWriting = (flags & (FS_WRITE | FS_APPEND)) != 0;
    if (m_OtherEntries.count(path) != 0)
        return 0;
    if (bWriting && m_bFailOpensForWriting)
        return 0;
    if (!bWriting && !Exists(path))
        return 0;
    // Writing without FS_APPEND creates the file or empties it. With FS_APPEND the contents stay
    // and the position starts at their end. A result of 0 means failure.
    if ((flags & FS_WRITE) != 0 && (flags & FS_APPEND) == 0)
        m_mFiles[path].clear();
    const uint64_t position = (flags & FS_APPEND) != 0 ? m_mFiles[path].size() : 0;
    const uint32_t handle = m_uiNextHandle++;
    m_mOpen[handle] = OpenFile{path, flags, position};
    return handle;
}

FSResult InMemoryFileSystem::Close(uint32_t handle)
{
    return m_mOpen.erase(handle) != 0 ? FSR_SUCCESS : FSR_INVALID_HANDLE;
}

FSResult InMemoryFileSystem::Read(uint32_t handle, void* pBuffer, uint64_t elementSize, uint64_t elementCount,
                                  uint64_t* pOutElementsRead)
{
    const auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    OpenFile& file = found->second;
    const std::string& contents = m_mFiles[file.m_sPath];
    // Seek may leave the position past the end; the min keeps this unsigned subtraction from
    // wrapping and gives 0 instead.
    const uint64_t available = contents.size() - std::min<uint64_t>(contents.size(), file.m_uiPosition);
    // Only whole elements are read: with 10 bytes left, size 4 and count 3, two elements are
    // copied, the position moves by 8 and the result is FSR_SHORT_READ. Size 0 reads nothing and
    // avoids a division by zero.
    const uint64_t elements = elementSize == 0 ? 0 : std::min(elementCount, available / elementSize);
    if (elements != 0)
        std::memcpy(pBuffer, contents.data() + file.m_uiPosition, elements * elementSize);
    file.m_uiPosition += elements * elementSize;
    if (pOutElementsRead)
        *pOutElementsRead = elements;
    return elements == elementCount ? FSR_SUCCESS : FSR_SHORT_READ;
}

FSResult InMemoryFileSystem::ReadAsync(FSReadRequest& request)
{
    if (m_mOpen.count(request.m_uiHandle) == 0)
        return FSR_INVALID_HANDLE;
    // The read is done at once, so the callback runs before this method returns. A short read is
    // reported to the callback only; the return value says that the handle was known.
    const FSResult result = Read(request.m_uiHandle, request.m_pBuffer, request.m_uiElementSize,
                                 request.m_uiElementCount, &request.m_uiElementsRead);
    if (request.m_Callback)
        request.m_Callback(request, result);
    return FSR_SUCCESS;
}

FSResult InMemoryFileSystem::Write(uint32_t handle, const void* pData, uint64_t elementSize, uint64_t elementCount)
{
    const auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    // A countdown of 0 fails, a positive one allows that many writes, and a negative one sets no
    // limit. With 2, the third write fails, leaving contents, position and recorded sizes as they
    // were.
    if (m_bFailWrites || m_iWritesBeforeFailure == 0)
        return FSR_WRITE_FAILED;
    if (m_iWritesBeforeFailure > 0)
        --m_iWritesBeforeFailure;
    OpenFile& file = found->second;
    std::string& contents = m_mFiles[file.m_sPath];
    const uint64_t size = elementSize * elementCount;
    // Grows the file if needed but never shrinks it. Writing 2 bytes at position 6 of a 4-byte
    // file gives 8 bytes, with zeros at 4 and 5.
    contents.resize(std::max<uint64_t>(contents.size(), file.m_uiPosition + size));
    if (size != 0)
        std::memcpy(contents.data() + file.m_uiPosition, pData, size);
    file.m_uiPosition += size;
    m_vWriteSizes.push_back(size);
    return FSR_SUCCESS;
}

int64_t InMemoryFileSystem::GetSize(uint32_t handle)
{
    const auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return 0;
    // Asking for the size also rewinds the handle, so a caller that needs its position must take
    // it with Tell first.
    found->second.m_uiPosition = 0;
    return static_cast<int64_t>(m_mFiles[found->second.m_sPath].size());
}

int64_t InMemoryFileSystem::Tell(uint32_t handle)
{
    const auto found = m_mOpen.find(handle);
    return found == m_mOpen.end() ? 0 : static_cast<int64_t>(found->second.m_uiPosition);
}

FSResult InMemoryFileSystem::Seek(uint32_t handle, int64_t offset, int32_t origin, int64_t* pOutStatus)
{
    const auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    OpenFile& file = found->second;
    const int64_t base = origin == 0   ? 0
                         : origin == 1 ? static_cast<int64_t>(file.m_uiPosition)
                                       : static_cast<int64_t>(m_mFiles[file.m_sPath].size());
    // An origin outside 0 to 2 gets the end as its base above but is refused here. In a 10-byte
    // file, origin 2 with offset -4 gives 6, while -11 is refused and the position stays.
    const bool bValid = (origin >= 0 && origin <= 2) && base + offset >= 0;
    if (bValid)
        file.m_uiPosition = static_cast<uint64_t>(base + offset);
    if (pOutStatus)
        *pOutStatus = bValid ? 0 : -1;
    // For a known handle even a refused seek returns success; the refusal shows only in
    // pOutStatus.
    return FSR_SUCCESS;
}

bool InMemoryFileSystem::Rename(const char* fromPath, const char* toPath)
{
    const auto found = m_mFiles.find(fromPath);
    if (m_bFailRenames || found == m_mFiles.end() || m_OtherEntries.count(toPath) != 0)
        return false;
    // The contents are taken out before the erase destroys them, which also lets a path be renamed
    // to itself. A file already at toPath is replaced.
    std::string contents = std::move(found->second);
    m_mFiles.erase(found);
    m_mFiles[toPath] = std::move(contents);
    return true;
}

bool InMemoryFileSystem::Remove(const char* path) { return m_mFiles.erase(path) != 0; }

FSEntryKind InMemoryFileSystem::GetEntryKind(const char* path)
{
    // Tested on the path as given, before links are followed.
    if (m_OtherEntries.count(path) != 0)
        return FSEntryKind::Other;
    return Exists(GetFinalPath(path)) ? FSEntryKind::File : FSEntryKind::Missing;
}

FSResult InMemoryFileSystem::Flush(uint32_t handle)
{
    const auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    // Records the contents as they stand at this flush, next to the path.
    m_vFlushes.emplace_back(found->second.m_sPath, m_mFiles[found->second.m_sPath]);
    return FSR_SUCCESS;
}

std::string InMemoryFileSystem::GetFinalPath(const char* path)
{
    // A cycle of links ends after as many steps as there are links.
    std::string finalPath = path;
    // With links a to b and b to c, "a" ends at "c" after two steps. A chain without a cycle uses
    // each link at most once, so the limit never cuts it short.
    for (size_t step = 0; step < m_mLinks.size() && m_mLinks.count(finalPath) != 0; ++step)
        finalPath = m_mLinks.at(finalPath);
    return finalPath;
}
