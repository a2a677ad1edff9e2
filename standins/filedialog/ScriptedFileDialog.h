#pragma once
// The file dialogs of a test: each dialog takes the next queued answer, a path or a cancel. A dialog
// that finds the queue empty answers cancel and is reported to the test's callback, so that an
// unexpected dialog fails the test.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "standins/filedialog/FileDialog.h"

class ScriptedFileDialog : public FileDialog
{
public:
    // Called with the request's description ("open *.wld", "save *.vox").
    using UnexpectedDialog = std::function<void(const std::string& request)>;

    explicit ScriptedFileDialog(UnexpectedDialog onUnexpected) : m_OnUnexpected(std::move(onUnexpected)) {}

    void QueuePath(std::string path) { m_Answers.emplace_back(std::move(path)); }
    void QueueCancel() { m_Answers.emplace_back(std::nullopt); }

    // Every dialog asked for so far, described as for the callback.
    const std::vector<std::string>& GetRequests() const { return m_vRequests; }
    size_t GetQueuedCount() const { return m_Answers.size(); }

protected:
    bool Choose(Kind kind, const std::string& filter, std::string& outChosen) override;

private:
    UnexpectedDialog m_OnUnexpected;
    std::deque<std::optional<std::string>> m_Answers;
    std::vector<std::string> m_vRequests;
};
