#pragma once
// Queries on the directory tree that the path helper makes: file attributes, the final path of an
// open file and directory enumeration. Paths are wide (UTF-16) in the Windows form with backslashes;
// here they are turned into POSIX paths before the system calls.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win32
{
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeDevice = 0x40;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kFileAttributeReparsePoint = 0x400;
constexpr uint32_t kInvalidFileAttributes = 0xFFFFFFFF;

// The attributes of the entry itself: a symbolic link is a reparse point (with the directory bit
// when it leads to a directory); devices, pipes and sockets are devices. kInvalidFileAttributes when
// the entry cannot be read or the path is not valid UTF-16.
uint32_t GetFileAttributes(std::u16string_view path);

using FileHandle = intptr_t;
constexpr FileHandle kInvalidHandleValue = -1;

// Opens an existing entry for reading, only to query it. A directory opens only with backup
// semantics. Never blocks, also not on a pipe.
FileHandle CreateFileForQuery(std::u16string_view path, bool bBackupSemantics);

// The final path of the open entry (links resolved, absolute), in the Windows form behind the
// long-path prefix "\\?\". When the buffer holds it with its terminator: its length without the
// terminator. Otherwise the buffer length it needs, terminator included. 0 on failure.
uint32_t GetFinalPathNameByHandle(FileHandle handle, char16_t* pBuffer, uint32_t bufferLength);

bool CloseHandle(FileHandle handle);

// The names in the directory that the search pattern names (the directory followed by "\*"): "."
// and ".." first, then the others sorted by name. Names that are not valid UTF-8 cannot be given as
// UTF-16 and are left out. False when the search cannot start.
bool FindDirectoryEntries(std::u16string_view searchPattern, std::vector<std::u16string>& outNames);
} // namespace win32
