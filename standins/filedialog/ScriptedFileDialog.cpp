/*
 * Answers dialogs from a queue in order, logging each request before looking for its answer, so
 * that cancelled and unexpected ones are recorded too.
 */
#include "standins/filedialog/ScriptedFileDialog.h"

bool ScriptedFileDialog::Choose(Kind kind, const std::string& filter, std::string& outChosen)
{
    const std::string request = (kind == Kind::Open ? "open " : "save ") + ToPattern(filter);
    m_vRequests.push_back(request);
    if (m_Answers.empty())
    {
        // Calling an empty std::function would throw, so the callback is optional.
        if (m_OnUnexpected)
            m_OnUnexpected(request);
        return false;
    }
    const std::optional<std::string> answer = std::move(m_Answers.front());
    m_Answers.pop_front();
    if (!answer)
        return false;
    outChosen = *answer;
    return true;
}
