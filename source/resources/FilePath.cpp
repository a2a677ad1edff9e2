/*
 * Stores a path as narrow text with forward slashes and converts it to backslashes and UTF-16 for
 * the Windows calls. Names, roots and components are worked out from the text alone, while the
 * attribute queries, Canonical and ListDirectory ask the file system. A failed conversion raises
 * std::range_error in WideString, Canonical and the wide constructor, but makes the attribute
 * queries answer false.
 */
#include "resources/FilePath.h"

#include <algorithm>
#include <stdexcept>

#include "standins/win32/FileNameEncoding.h"
#include "standins/win32/FileQueries.h"

namespace
{
constexpr std::string_view kBadConversion = "bad conversion";
// Windows puts "\\?\" in front of every final path it reports.
constexpr size_t kLongPathPrefixLength = 4;

std::u16string ToWide(std::string_view text)
{
    std::u16string wide;
    if (!win32::MultiByteToWideChar(text, wide))
        throw std::range_error(std::string(kBadConversion));
    return wide;
}

std::string ToUtf8(std::u16string_view text)
{
    std::string utf8;
    if (!win32::WideCharToMultiByte(text, utf8))
        throw std::range_error(std::string(kBadConversion));
    return utf8;
}

// The queries that answer false or empty on failure must not raise for a path that has no wide form.
uint32_t ReadAttributes(const FilePath& path)
{
    std::u16string wide;
    if (!win32::MultiByteToWideChar(path.NativeString(), wide))
        return win32::kInvalidFileAttributes;
    return win32::GetFileAttributes(wide);
}
} // namespace

FilePath::FilePath(std::string_view text) { Assign(text); }

FilePath::FilePath(const char* text) { Assign(text ? std::string_view(text) : std::string_view()); }

FilePath::FilePath(std::u16string_view text) { Assign(ToUtf8(text)); }

// The constructors all come through here, so m_sPath holds no backslash. The parsing methods rely
// on that and search for '/' alone.
FilePath& FilePath::Assign(std::string_view text)
{
    m_sPath.assign(text);
    std::replace(m_sPath.begin(), m_sPath.end(), '\\', '/');
    return *this;
}

std::string FilePath::NativeString() const
{
    std::string native = m_sPath;
    std::replace(native.begin(), native.end(), '/', '\\');
    return native;
}

std::u16string FilePath::WideString() const { return ToWide(NativeString()); }

// A path ending in a slash has an empty file name: "a/b/" gives "".
std::string FilePath::FileName() const
{
    const size_t slash = m_sPath.rfind('/');
    return slash == std::string::npos ? m_sPath : m_sPath.substr(slash + 1);
}

// The dot belongs to the result, and a leading dot counts too: "a.tar.gz" gives ".gz" and ".cfg"
// gives ".cfg".
std::string FilePath::Extension() const
{
    const std::string name = FileName();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

FilePath FilePath::RootName() const
{
    const std::string_view text = m_sPath;
    if (text.size() >= 2 && text[1] == ':')
        return FilePath(text.substr(0, 2));
    // Three slashes do not start a server name: "///x" goes on to the single-slash branch and
    // gives "/".
    const bool bServer = text.starts_with("//") && !text.starts_with("///");
    if (bServer)
    {
        // Dots after the slashes are kept out of the root, so that Components lists them and
        // IsNormalized can see them.
        if (text == "//" || text == "//." || text.starts_with("//..") || text.starts_with("//./"))
            return FilePath("//");
        // The search starts behind the two slashes: "//server/share" gives "//server", and
        // "//server" alone is returned whole.
        return FilePath(text.substr(0, text.find('/', 2)));
    }
    if (text.starts_with('/'))
    {
        if (text == "/" || text == "/." || text.starts_with("/..") || text.starts_with("/./"))
            return FilePath("/");
        return FilePath(text.substr(0, text.find('/', 1)));
    }
    return FilePath();
}

std::vector<std::string> FilePath::Components() const
{
    std::vector<std::string> components;
    const std::string root = RootName().String();
    if (!root.empty())
        components.push_back(FilePath(root).NativeString());
    const std::string_view rest = std::string_view(m_sPath).substr(root.size());
    size_t start = 0;
    // Empty pieces are dropped. For "C:/data//a/" the root is "C:" and the rest "/data//a/" yields
    // "data" and "a". The min turns a failed search into the end of the text, which puts start
    // past it and ends the loop.
    while (start <= rest.size())
    {
        const size_t end = std::min(rest.find('/', start), rest.size());
        if (end > start)
            components.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

bool FilePath::IsNormalized() const
{
    const std::vector<std::string> components = Components();
    return std::none_of(components.begin(), components.end(),
                        [](const std::string& component) { return component == "." || component == ".."; });
}

bool FilePath::IsDirectory() const
{
    const uint32_t attributes = ReadAttributes(*this);
    // The invalid value must be ruled out first: on Windows it has all bits set and would pass the
    // directory test.
    return attributes != win32::kInvalidFileAttributes && (attributes & win32::kFileAttributeDirectory) != 0;
}

bool FilePath::IsRegularFile() const
{
    constexpr uint32_t kNotRegular =
        win32::kFileAttributeDirectory | win32::kFileAttributeDevice | win32::kFileAttributeReparsePoint;
    const uint32_t attributes = ReadAttributes(*this);
    return attributes != win32::kInvalidFileAttributes && (attributes & kNotRegular) == 0;
}

FilePath FilePath::Canonical() const
{
    const std::u16string wide = WideString();
    // Anything but a regular file opens with backup semantics, so that directories open too.
    const win32::FileHandle handle = win32::CreateFileForQuery(wide, !IsRegularFile());
    if (handle == win32::kInvalidHandleValue)
        throw std::runtime_error("Could not get handle: " + m_sPath);

    // The first call reports the size needed including the terminator, the second the characters
    // written without it. For "\\?\C:\a" that is 9 and then 8, so a written count that reaches
    // length means the path did not fit.
    const uint32_t length = win32::GetFinalPathNameByHandle(handle, nullptr, 0);
    if (length == 0)
    {
        win32::CloseHandle(handle);
        throw std::runtime_error("Failed to resolve path for: " + m_sPath);
    }
    std::u16string finalPath(length, u'\0');
    const uint32_t written = win32::GetFinalPathNameByHandle(handle, finalPath.data(), length);
    // Closed before the checks, so that the throw below does not leak the handle.
    win32::CloseHandle(handle);
    if (written == 0 || written >= length || written < kLongPathPrefixLength)
        throw std::runtime_error("Failed to resolve path for: " + NativeString());
    finalPath.resize(written);
    return FilePath(std::u16string_view(finalPath).substr(kLongPathPrefixLength));
}

std::vector<FilePath> ListDirectory(const FilePath& path)
{
    std::vector<FilePath> entries;
    if (!path.IsDirectory())
        return entries;

    // Trailing separators go, but not the one that makes a root ("/", "C:/") what it is.
    std::string directory = path.String();
    // "C:/data/" becomes "C:/data", while "C:/" is kept by the size and colon test.
    while (directory.size() > 1 && directory.back() == '/' && !(directory.size() == 3 && directory[1] == ':'))
        directory.pop_back();

    std::u16string wideDirectory;
    if (!win32::MultiByteToWideChar(FilePath(directory).NativeString(), wideDirectory))
        return entries;
    std::vector<std::u16string> names;
    if (!win32::FindDirectoryEntries(wideDirectory + u"\\*", names))
        return entries;

    // A root already ends in a separator, so none is added. The mixed slashes in the joined text
    // are evened out by the FilePath constructor.
    const std::u16string prefix = directory.back() == '/' ? wideDirectory : wideDirectory + u"/";
    entries.reserve(names.size());
    for (const std::u16string& name : names)
        entries.emplace_back(prefix + name);
    return entries;
}
