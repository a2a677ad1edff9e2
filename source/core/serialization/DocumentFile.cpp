/*
 * Moves whole documents between strings and the file system. Read sorts failures into result codes
 * and leaves the text empty unless it succeeds; WriteSafely writes, flushes, closes and renames in
 * that order, so the target changes only at the last step.
 */
#include "core/serialization/DocumentFile.h"

#include "resources/FileSystem.h"

DocumentReadResult DocumentFile::Read(FileSystem& fileSystem, const std::string& path, std::string& outText)
{
    outText.clear();
    const uint32_t handle = fileSystem.Open(path.c_str(), FS_READ | FS_BINARY);
    if (handle == 0)
        return fileSystem.GetEntryKind(path.c_str()) == FSEntryKind::Other ? DocumentReadResult::NotAFile
                                                                           : DocumentReadResult::Unopened;

    DocumentReadResult result = DocumentReadResult::Read;
    const int64_t size = fileSystem.GetSize(handle);
    // The sign is tested before the cast, because -1 as an unsigned number would be reported as
    // TooLarge. A size of 0 counts as read, with empty text.
    if (size < 0)
        result = DocumentReadResult::Unreadable;
    else if (static_cast<uint64_t>(size) > MaxDocumentBytes)
        result = DocumentReadResult::TooLarge;
    else if (size > 0)
    {
        outText.resize(static_cast<size_t>(size));
        uint64_t elementsRead = 0;
        const FSResult readResult =
            fileSystem.Read(handle, outText.data(), 1, static_cast<uint64_t>(size), &elementsRead);
        // A short count fails even when the call reports success, so that half a document never
        // reaches the parser.
        if (readResult != FSR_SUCCESS || elementsRead != static_cast<uint64_t>(size))
        {
            outText.clear();
            result = DocumentReadResult::Unreadable;
        }
    }
    fileSystem.Close(handle);
    return result;
}

bool DocumentFile::WriteSafely(FileSystem& fileSystem, const std::string& path, std::string_view text)
{
    const std::string targetPath = fileSystem.GetFinalPath(path.c_str());
    if (fileSystem.GetEntryKind(targetPath.c_str()) == FSEntryKind::Other)
        return false;
    const std::string temporaryPath = targetPath + ".tmp";
    const uint32_t handle = fileSystem.Open(temporaryPath.c_str(), FS_WRITE);
    if (handle == 0)
        return false;

    const bool bWritten = text.empty() || fileSystem.Write(handle, text.data(), 1, text.size()) == FSR_SUCCESS;
    const bool bFlushed = bWritten && fileSystem.Flush(handle) == FSR_SUCCESS;
    // Closed even after a failed write, so that the handle is not leaked, and before the rename,
    // which a failed close also prevents.
    const bool bClosed = fileSystem.Close(handle) == FSR_SUCCESS;
    if (!bFlushed || !bClosed || !fileSystem.Rename(temporaryPath.c_str(), targetPath.c_str()))
    {
        fileSystem.Remove(temporaryPath.c_str());
        return false;
    }
    return true;
}
