#pragma once
// The open and save file dialogs, each with one filter: an extension such as "wld" or ".prefab".
// Both empty the output first and return false when the dialog is cancelled or cannot be shown. An
// opened file comes back canonical (absolute, links resolved) and must exist; a file to save comes
// back as it was chosen. Subclasses only ask: ZenityFileDialog the desktop, ScriptedFileDialog a
// test's queue.
#include <string>

class FileDialog
{
public:
    enum class Kind
    {
        Open,
        Save,
    };

    FileDialog() = default;
    virtual ~FileDialog() = default;
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    bool Open(const std::string& filter, std::string& outPath);
    bool Save(const std::string& filter, std::string& outPath);

    // "wld" and ".wld" both become "*.wld".
    static std::string ToPattern(const std::string& filter);

protected:
    // The path exactly as the user chose it; false when nothing was chosen.
    virtual bool Choose(Kind kind, const std::string& filter, std::string& outChosen) = 0;
};
