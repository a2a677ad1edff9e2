/*
 * Turns chosen and scanned paths into the form the editor works with. MakeContentRelativePath
 * resolves both of its paths to absolute ones before comparing them. ScanDirectoryTree fills a
 * tree through the recursive ScanFolder, which carries a set of the canonical folders already
 * entered, and FilterFileTree flattens such a tree into a list by extension. The other public
 * helpers work on the path text alone and never touch the disk.
 */
#include "editor/ContentFolder.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "resources/FilePath.h"

namespace
{
namespace fs = std::filesystem;

std::string Generic(std::string sPath)
{
    std::replace(sPath.begin(), sPath.end(), '\\', '/');
    return sPath;
}

// Absolute, with the links of the part that exists resolved and without "." or ".." components.
fs::path Resolve(const std::string& sPath)
{
    std::error_code error;
    fs::path absolute(Generic(sPath));
    if (absolute.is_relative())
        absolute = fs::current_path(error) / absolute;
    fs::path resolved = fs::weakly_canonical(absolute, error);
    if (error)
        resolved = absolute.lexically_normal();
    // A trailing slash can leave an empty last component, which would match nothing in
    // MakeContentRelativePath, so the path is cut back to the folder itself.
    if (resolved.has_filename())
        return resolved;
    return resolved.parent_path();
}

bool ScanFolder(const FilePath& folder, FileTreeNode& node, const std::vector<std::string>& vExtensions,
                std::set<std::string>& visited)
{
    if (!folder.IsDirectory())
        return false;
    for (const FilePath& entry : ListDirectory(folder))
    {
        if (!entry.IsNormalized())
            continue;
        if (entry.IsDirectory())
        {
            std::string sCanonical;
            try
            {
                sCanonical = entry.Canonical().String();
            }
            catch (const std::exception&)
            {
                // A folder that cannot be resolved is left out; the scan goes on with the next
                // entry.
                continue;
            }
            // The set is shared by the whole scan, so a link cycle ends here instead of recursing
            // forever.
            if (!visited.insert(sCanonical).second)
                continue;
            node.m_vChildren.push_back(FileTreeNode{entry.String(), {}, {}});
            // The recursion adds only to the child's own vectors, so the reference to back() stays
            // valid throughout.
            ScanFolder(entry, node.m_vChildren.back(), vExtensions, visited);
        }
        else if (entry.IsRegularFile())
        {
            if (vExtensions.empty() ||
                std::find(vExtensions.begin(), vExtensions.end(), entry.Extension()) != vExtensions.end())
                node.m_vFiles.push_back(entry.String());
        }
    }
    return true;
}
} // namespace

size_t FindWorldExtension(const std::string& sPath)
{
    size_t uiDot = sPath.rfind('.');
    while (uiDot != std::string::npos)
    {
        // Only three characters are compared: in "a.wld.bak" the dot at 5 fails, then the dot at 1
        // matches and 1 is returned.
        if (sPath.compare(uiDot + 1, 3, "wld") == 0)
            return uiDot;
        // At position 0, uiDot - 1 would wrap to npos and restart the search from the end.
        if (uiDot == 0)
            break;
        uiDot = sPath.rfind('.', uiDot - 1);
    }
    return std::string::npos;
}

bool MakeContentRelativePath(const std::string& sPath, std::string& sOutRelative, const std::string& sContentFolder)
{
    if (sPath.empty() || sContentFolder.empty())
        return false;
    const fs::path content = Resolve(sContentFolder);
    const fs::path path = Resolve(sPath);
    auto pathPart = path.begin();
    for (const fs::path& contentPart : content)
    {
        // Comparing components keeps "ContentOld/a.wld" out of "Content", which a plain text
        // prefix would let in.
        if (pathPart == path.end() || *pathPart != contentPart)
            return false;
        ++pathPart;
    }
    // The content folder itself has nothing below it and is refused.
    if (pathPart == path.end())
        return false;

    std::string sRelative = Generic(sContentFolder);
    while (sRelative.size() > 1 && sRelative.back() == '/')
        sRelative.pop_back();
    for (; pathPart != path.end(); ++pathPart)
    {
        sRelative += '/';
        sRelative += pathPart->string();
    }
    sOutRelative = sRelative;
    return true;
}

bool ScanDirectoryTree(const std::string& sFolder, FileTreeNode& node, const std::vector<std::string>& vExtensions)
{
    const FilePath folder(sFolder);
    std::set<std::string> visited;
    try
    {
        // The root is entered first, so a link below it that points back is skipped.
        visited.insert(folder.Canonical().String());
    }
    catch (const std::exception&)
    {
        return false;
    }
    node.m_sPath = folder.String();
    return ScanFolder(folder, node, vExtensions, visited);
}

std::string_view FileNameExtension(std::string_view sPath)
{
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, the start of a bare
    // name.
    const size_t uiNameStart = sPath.find_last_of("/\\") + 1;
    const size_t uiDot = sPath.find('.', uiNameStart);
    return uiDot == std::string_view::npos ? std::string_view() : sPath.substr(uiDot);
}

void FilterFileTree(const FileTreeNode& node, std::vector<std::string>& vOut, const std::string& sExtension)
{
    for (const std::string& sFile : node.m_vFiles)
    {
        if (FileNameExtension(sFile).compare(0, sExtension.size(), sExtension) == 0)
            vOut.push_back(sFile);
    }
    for (const FileTreeNode& child : node.m_vChildren)
        FilterFileTree(child, vOut, sExtension);
}

void EnsureExtension(std::string& sPath, const std::string& sExtension)
{
    // The extension is added, not replaced: with "wld", "map.vox" becomes "map.vox.wld", while
    // "map.wld" stays as it is.
    const size_t uiDot = sPath.rfind('.');
    const std::string sCurrent = uiDot == std::string::npos ? sPath : sPath.substr(uiDot + 1);
    if (sCurrent != sExtension)
        sPath += "." + sExtension;
}
