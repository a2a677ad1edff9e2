#pragma once
// The output of a text writer that builds a std::string in place, so that the finished text is handed
// over as it is instead of copied out of a buffer. Room for the expected length can be made at the
// start, so that a text of about that length is written without the string moving.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

class TextOutput
{
public:
    using Ch = char;

    explicit TextOutput(size_t uiExpectedLength) { m_sText.reserve(uiExpectedLength); }

    void Reserve(size_t uiCount)
    {
        if (m_sText.size() + uiCount > m_sText.capacity())
            m_sText.reserve(std::max(m_sText.capacity() * 2, m_sText.size() + uiCount));
    }
    void Put(char c) { m_sText.push_back(c); }
    void Flush() {}

    std::string TakeText() { return std::exchange(m_sText, std::string()); }

private:
    std::string m_sText;
};

// The writer's hooks for reserving room and putting characters, found for this output by argument
// lookup.
inline void PutReserve(TextOutput& output, size_t uiCount) { output.Reserve(uiCount); }
inline void PutUnsafe(TextOutput& output, char c) { output.Put(c); }
