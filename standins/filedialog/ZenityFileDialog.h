#pragma once
// The desktop's file dialogs through the zenity program found on the PATH. Its arguments are a fixed
// vector and it is started directly, never through a shell; the path it prints is taken as data.
// Without zenity or without a display (neither DISPLAY nor WAYLAND_DISPLAY set) every dialog answers
// false.
#include <string>
#include <vector>

#include "standins/filedialog/FileDialog.h"

class ZenityFileDialog : public FileDialog
{
public:
    // A longer answer is no path: the dialog counts as failed.
    static constexpr size_t MaxAnswerBytes = 64 * 1024;

    static std::vector<std::string> Arguments(Kind kind, const std::string& filter);

protected:
    bool Choose(Kind kind, const std::string& filter, std::string& outChosen) override;

private:
    // Empty when no executable zenity is on the PATH.
    static std::string FindProgram();
    static bool HasDisplay();
    // The program's standard output when it exits with status 0.
    static bool Run(const std::string& program, const std::vector<std::string>& arguments, std::string& outOutput);
};
