#include "support/InMemoryFileSystem.h"

#include <algorithm>
#include <cstring>

uint32_t InMemoryFileSystem::Open(const char* path, int32_t flags)
{
    const bool bWriting = (flags & (FS_WRITE | FS_APPEND)) != 0;
    if (bWriting && m_bFailOpensForWriting)
        return 0;
    if (!bWriting && !Exists(path))
        return 0;
    if ((flags & FS_WRITE) != 0 && (flags & FS_APPEND) == 0)
        m_mFiles[path].clear();
    else if (bWriting)
        m_mFiles[path];
    const uint32_t handle = m_uiNextHandle++;
    m_mOpen[handle] = OpenFile{path, flags, 0};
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
    const std::string& contents = m_mFiles[found->second.m_sPath];
    const uint64_t available = contents.size() - std::min<uint64_t>(contents.size(), found->second.m_uiPosition);
    const uint64_t elements = elementSize == 0 ? 0 : std::min(elementCount, available / elementSize);
    std::memcpy(pBuffer, contents.data() + found->second.m_uiPosition, elements * elementSize);
    found->second.m_uiPosition += elements * elementSize;
    if (pOutElementsRead)
        *pOutElementsRead = elements;
    return elements == elementCount ? FSR_SUCCESS : FSR_SHORT_READ;
}

FSResult InMemoryFileSystem::ReadAsync(FSReadRequest& request)
{
    const FSResult result = Read(request.m_uiHandle, request.m_pBuffer, request.m_uiElementSize,
                                 request.m_uiElementCount, &request.m_uiElementsRead);
    if (request.m_Callback)
        request.m_Callback(request, result);
    return result;
}

FSResult InMemoryFileSystem::Write(uint32_t handle, const void* pData, uint64_t elementSize, uint64_t elementCount)
{
    const auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    if (m_bFailWrites)
        return FSR_INVALID_FLAGS;
    std::string& contents = m_mFiles[found->second.m_sPath];
    contents.append(static_cast<const char*>(pData), elementSize * elementCount);
    return FSR_SUCCESS;
}

int64_t InMemoryFileSystem::GetSize(uint32_t handle)
{
    const auto found = m_mOpen.find(handle);
    return found == m_mOpen.end() ? -1 : static_cast<int64_t>(m_mFiles[found->second.m_sPath].size());
}

int64_t InMemoryFileSystem::Tell(uint32_t handle)
{
    const auto found = m_mOpen.find(handle);
    return found == m_mOpen.end() ? -1 : static_cast<int64_t>(found->second.m_uiPosition);
}

FSResult InMemoryFileSystem::Seek(uint32_t handle, int64_t offset, int32_t, int64_t* pOutStatus)
{
    const auto found = m_mOpen.find(handle);
    if (found == m_mOpen.end())
        return FSR_INVALID_HANDLE;
    found->second.m_uiPosition = static_cast<uint64_t>(std::max<int64_t>(0, offset));
    if (pOutStatus)
        *pOutStatus = 0;
    return FSR_SUCCESS;
}

bool InMemoryFileSystem::Rename(const char* fromPath, const char* toPath)
{
    if (m_bFailRenames || !Exists(fromPath))
        return false;
    std::string contents = std::move(m_mFiles[fromPath]);
    m_mFiles.erase(fromPath);
    m_mFiles[toPath] = std::move(contents);
    return true;
}

bool InMemoryFileSystem::Remove(const char* path) { return m_mFiles.erase(path) != 0; }
