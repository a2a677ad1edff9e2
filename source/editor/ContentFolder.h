#pragma once
// The content folder as the editor sees it: world paths with their ".wld", paths made relative to the
// content folder, and the folder's scan into a tree of files that the asset index and the world list
// are filled from.
#include <string>
#include <string_view>
#include <vector>

struct FileTreeNode
{
    std::string m_sPath;
    // Regular files directly in the folder that passed the scan's extension filter.
    std::vector<std::string> m_vFiles;
    // One per sub-folder, in listing order.
    std::vector<FileTreeNode> m_vChildren;
};

// The position of the last ".wld" in the path, or std::string::npos.
size_t FindWorldExtension(const std::string& sPath);

// True when the path lies inside the content folder, compared whole component by whole component with
// the canonical content folder below the working directory (a relative path is taken from the working
// directory, links resolved as far as the path exists). The output is then the content folder's own
// text followed by the path's components below it, joined with '/'; otherwise it is left alone.
bool MakeContentRelativePath(const std::string& sPath, std::string& sOutRelative, const std::string& sContentFolder);

// False when the folder is no directory. Every normalised entry is taken: sub-folders as children, files
// when the extension list is empty or holds their extension (from the last '.'). A folder reached again
// through a link (to itself or an ancestor) is not entered a second time.
bool ScanDirectoryTree(const std::string& sFolder, FileTreeNode& node, const std::vector<std::string>& vExtensions);

// The text from the file name's first '.', the dot included, so "walk.anim.vox" gives ".anim.vox"; dots
// in folder names are no extension. Empty when the file name has no '.'.
std::string_view FileNameExtension(std::string_view sPath);

// Appends the node's files, then its children's, whose file name extension starts with the extension:
// ".anim.vox" files stay out of the ".vox" list. An empty extension takes every file.
void FilterFileTree(const FileTreeNode& node, std::vector<std::string>& vOut, const std::string& sExtension);

// Appends '.' and the extension unless the text after the path's last '.' (the whole path without a
// '.') is already that extension.
void EnsureExtension(std::string& sPath, const std::string& sExtension);
