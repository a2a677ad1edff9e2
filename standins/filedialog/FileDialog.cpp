/*
 * Wraps the subclass's Choose so that outPath is filled only after a choice was made and, for an
 * opened file, resolved on disk.
 */
#include "standins/filedialog/FileDialog.h"

#include <filesystem>
#include <system_error>

bool FileDialog::Open(const std::string& filter, std::string& outPath)
{
    outPath.clear();
    std::string chosen;
    if (!Choose(Kind::Open, filter, chosen))
        return false;
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(chosen, error);
    if (error)
        return false;
    outPath = canonical.string();
    return true;
}

bool FileDialog::Save(const std::string& filter, std::string& outPath)
{
    outPath.clear();
    std::string chosen;
    if (!Choose(Kind::Save, filter, chosen))
        return false;
    outPath = chosen;
    return true;
}

std::string FileDialog::ToPattern(const std::string& filter)
{
    // Searching backwards from position 0 can match only at the start, so just a leading dot is
    // dropped: ".tar.gz" becomes "*.tar.gz".
    return "*." + (filter.rfind('.', 0) == 0 ? filter.substr(1) : filter);
}
