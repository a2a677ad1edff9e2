#pragma once
// A path value for work on the directory tree rather than on open files: the content-folder scan, the
// file browser, world paths. The text is UTF-8 with '/' separators; the Windows form (backslashes,
// UTF-16) is made only for the operating-system queries.
//
// Text that cannot be converted between UTF-8 and UTF-16 raises std::range_error "bad conversion" in
// the constructor from UTF-16, WideString and Canonical; the other queries answer false or empty.
#include <string>
#include <string_view>
#include <vector>

class FilePath
{
public:
    FilePath() = default;
    explicit FilePath(std::string_view text);
    explicit FilePath(const char* text);
    explicit FilePath(std::u16string_view text);

    // Every '\' becomes '/'.
    FilePath& Assign(std::string_view text);

    const std::string& String() const { return m_sPath; }
    // Every '/' turned into '\'.
    std::string NativeString() const;
    std::u16string WideString() const;

    // The text after the last '/'; all of it when there is none.
    std::string FileName() const;
    // From the file name's last '.' to its end, the '.' included; empty without a '.'.
    std::string Extension() const;
    // A drive ("C:"), a server ("//server"), "//", "/", the first element after a single leading '/'
    // ("/Content" of "/Content/Worlds"), or empty.
    FilePath RootName() const;
    // The root name in native form when there is one, then the pieces between separators, empty
    // pieces left out.
    std::vector<std::string> Components() const;
    // No component is "." or "..".
    bool IsNormalized() const;

    bool IsDirectory() const;
    // Neither a directory, a device nor a link.
    bool IsRegularFile() const;
    // The absolute path with every link resolved. Raises std::runtime_error "Could not get handle: "
    // or "Failed to resolve path for: " followed by the path.
    FilePath Canonical() const;

    bool operator==(const FilePath& other) const = default;

private:
    std::string m_sPath;
};

// The entries of a directory, "." and ".." included, each as the directory's path followed by '/' and
// the entry's name; empty when the path is not a directory or cannot be searched.
std::vector<FilePath> ListDirectory(const FilePath& path);
