#include "resources/FMODSoundReference.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <vector>

#include "standins/audio/Sound.h"
#include "core/platform/audio/AudioContext.h"
#include "resources/FileSystem.h"

namespace
{
// An unsigned number in C notation (0x hexadecimal, leading 0 octal); text after it is ignored.
// A field that does not start with a number, or one beyond 32 bits, does not convert.
bool ParseLoopPoint(const std::string& field, uint32_t& outValue)
{
    size_t first = 0;
    while (first < field.size() && std::isspace(static_cast<unsigned char>(field[first])))
        ++first;
    if (first == field.size() || !std::isdigit(static_cast<unsigned char>(field[first])))
        return false;
    errno = 0;
    char* pEnd = nullptr;
    const unsigned long long value = std::strtoull(field.c_str() + first, &pEnd, 0);
    if (errno == ERANGE || value > std::numeric_limits<uint32_t>::max())
        return false;
    outValue = static_cast<uint32_t>(value);
    return true;
}
}

FMODSoundReference::~FMODSoundReference()
{
    if (m_pSound)
        m_pSound->Release();
}

bool FMODSoundReference::Load(const std::string& path)
{
    bool bCreated = false;
    if (m_pAudioContext)
        bCreated = m_pAudioContext->CreateSound(path, m_pSound, !IsBGMPath(path));
    ReadSideFile(path);
    m_bLoaded = bCreated;
    return bCreated;
}

void FMODSoundReference::Unload()
{
    if (m_pSound)
        m_pSound->Release();
    m_pSound = nullptr;
    m_bLoaded = false;
}

void FMODSoundReference::ReadSideFile(const std::string& path)
{
    if (!m_pFileSystem)
        return;
    const uint32_t handle = m_pFileSystem->Open((path + ".cfg").c_str(), FS_READ | FS_BINARY);
    if (handle == 0)
        return;
    const int64_t size = std::clamp<int64_t>(m_pFileSystem->GetSize(handle), 0, MAX_SIDE_FILE_BYTES);
    std::vector<char> bytes(static_cast<size_t>(size));
    uint64_t bytesRead = 0;
    if (size > 0)
        m_pFileSystem->Read(handle, bytes.data(), 1, bytes.size(), &bytesRead);
    m_pFileSystem->Close(handle);

    // A field that does not convert ends the walk and keeps the loop points read before it.
    std::string field;
    uint32_t* const targets[] = {&m_uiLoopStart, &m_uiLoopEnd};
    size_t fieldIndex = 0;
    for (uint64_t index = 0; index < bytesRead && fieldIndex < 2; ++index)
    {
        if (bytes[index] != ';')
        {
            field.push_back(bytes[index]);
            continue;
        }
        if (!ParseLoopPoint(field, *targets[fieldIndex]))
            return;
        ++fieldIndex;
        field.clear();
    }
}
