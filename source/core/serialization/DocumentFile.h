#pragma once
// Whole-file reads and crash-safe writes of the serializer's documents through the engine's file
// system. A save goes to a temporary file beside its target and is moved over the target only once
// the whole text was written, so a failed or interrupted save never destroys the previous good file.
#include <cstdint>
#include <string>
#include <string_view>

class FileSystem;

enum class DocumentReadResult
{
    Read,
    // The file does not exist or cannot be opened.
    Unopened,
    // The path names a directory, a device or a pipe, which is left as it is.
    NotAFile,
    // The file opened, but its size or its content could not be read whole.
    Unreadable,
    // The file is larger than any document the engine writes.
    TooLarge,
};

class DocumentFile
{
public:
    // Worlds of many thousand entities stay far below this; a larger file is refused instead of
    // being read into memory.
    static constexpr uint64_t MaxDocumentBytes = 256ull * 1024ull * 1024ull;

    static DocumentReadResult Read(FileSystem& fileSystem, const std::string& path, std::string& outText);
    // The target is the file the path finally names, so that a symbolic link keeps pointing at the
    // saved file. The temporary file is the target's path with ".tmp" appended: one left by an
    // interrupted save is overwritten and moved, and it is removed when the save fails. The text is on
    // the disk before the move. A path naming no file (a directory, a pipe) is not replaced.
    static bool WriteSafely(FileSystem& fileSystem, const std::string& path, std::string_view text);
};
