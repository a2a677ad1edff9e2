/*
 * Runs zenity as a child process and turns what it prints into the chosen path. Choose first
 * checks for a display and finds the program, then hands the argument list to Run, which collects
 * standard output through a pipe and waits for the child to exit. The call blocks until the dialog
 * closes. A failure at one of these steps looks the same to the caller as a cancelled dialog.
 */
#include "standins/filedialog/ZenityFileDialog.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
// A variable set to the empty string counts as unset.
bool IsSet(const char* szName)
{
    const char* szValue = std::getenv(szName);
    return szValue && *szValue;
}

// Closes the descriptor when the scope ends, whichever way it ends.
class Descriptor
{
public:
    explicit Descriptor(int iDescriptor = -1) : m_iDescriptor(iDescriptor) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    // Resetting to -1 makes a second call harmless, so Run can close the write end early and the
    // destructor still runs over it.
    void Close()
    {
        if (m_iDescriptor >= 0)
            close(m_iDescriptor);
        m_iDescriptor = -1;
    }
    int Get() const { return m_iDescriptor; }

private:
    int m_iDescriptor;
};
} // namespace

std::vector<std::string> ZenityFileDialog::Arguments(Kind kind, const std::string& filter)
{
    std::vector<std::string> arguments{"zenity", "--file-selection"};
    if (kind == Kind::Save)
    {
        arguments.emplace_back("--save");
        arguments.emplace_back("--confirm-overwrite");
    }
    arguments.emplace_back(kind == Kind::Open ? "--title=Open" : "--title=Save");
    arguments.emplace_back("--file-filter=" + ToPattern(filter));
    return arguments;
}

bool ZenityFileDialog::Choose(Kind kind, const std::string& filter, std::string& outChosen)
{
    if (!HasDisplay())
        return false;
    const std::string program = FindProgram();
    if (program.empty())
        return false;
    std::string output;
    if (!Run(program, Arguments(kind, filter), output))
        return false;
    // The path is the whole output but the one line end zenity adds.
    if (!output.empty() && output.back() == '\n')
        output.pop_back();
    // A successful exit that printed no path counts as nothing chosen, and outChosen stays
    // untouched.
    if (output.empty())
        return false;
    outChosen = output;
    return true;
}

std::string ZenityFileDialog::FindProgram()
{
    const char* szPath = std::getenv("PATH");
    if (!szPath)
        return {};
    const std::string path(szPath);
    size_t uiStart = 0;
    // With "/usr/bin:/bin", 13 characters long, the entries are [0, 8) and [9, 13); the start then
    // becomes 14 and the loop ends.
    while (uiStart <= path.size())
    {
        size_t uiEnd = path.find(':', uiStart);
        if (uiEnd == std::string::npos)
            uiEnd = path.size();
        // An empty entry names the working directory, which is no place to run programs from.
        const std::string folder = path.substr(uiStart, uiEnd - uiStart);
        if (!folder.empty())
        {
            const std::string candidate = folder + "/zenity";
            struct stat info{};
            // A directory can pass the X_OK test as well, hence the check for a regular file.
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        uiStart = uiEnd + 1;
    }
    return {};
}

bool ZenityFileDialog::HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

bool ZenityFileDialog::Run(const std::string& program, const std::vector<std::string>& arguments,
                           std::string& outOutput)
{
    int aiPipe[2];
    // Close-on-exec keeps both pipe ends out of the started program; the copy that adddup2 makes
    // on its standard output does not inherit the flag and stays open.
    if (pipe2(aiPipe, O_CLOEXEC) != 0)
        return false;
    Descriptor readEnd(aiPipe[0]);
    Descriptor writeEnd(aiPipe[1]);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    // The dialog reads nothing, and its toolkit's warnings are no answer.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.Get(), STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    // The argument array must end with a null pointer. Its entries point into the caller's
    // strings, which outlive the spawn call.
    argv.push_back(nullptr);
    pid_t child = -1;
    const int iSpawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the read loop: while it is open, read would never
    // report the end of the output.
    writeEnd.Close();
    if (iSpawned != 0)
        return false;

    // Read to the end even past the limit, so that the program never blocks on a full pipe.
    bool bTooLong = false;
    char acBuffer[4096];
    for (;;)
    {
        const ssize_t iRead = read(readEnd.Get(), acBuffer, sizeof(acBuffer));
        if (iRead < 0 && errno == EINTR)
            continue;
        if (iRead <= 0)
            break;
        // A chunk that would pass the limit is dropped whole; what was collected no longer
        // matters, because the flag fails the run below.
        if (outOutput.size() + static_cast<size_t>(iRead) > MaxAnswerBytes)
            bTooLong = true;
        else
            outOutput.append(acBuffer, static_cast<size_t>(iRead));
    }
    int iStatus = 0;
    // Waiting also reaps the child, and a signal that interrupts the wait only restarts it.
    while (waitpid(child, &iStatus, 0) < 0)
    {
        if (errno != EINTR)
            return false;
    }
    return !bTooLong && WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0;
}
