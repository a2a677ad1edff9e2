#pragma once
// The output of a text writer that builds a std::string in place, so that the finished text is handed
// over as it is instead of copied out of a buffer. Room for the expected length can be made at the
// start, so that a text of about that length is written without the string moving.
//
// The string is kept at its full size while it is written and cut to the written length when it is
// taken: a character is then put with one store, without the string's own capacity test and
// terminator per character. The writer asks for room before it puts characters unchecked.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

class TextOutput
{
public:
    using Ch = char;

    explicit TextOutput(size_t uiExpectedLength) { Grow(uiExpectedLength); }
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;

    void Reserve(size_t uiCount)
    {
        if (static_cast<size_t>(m_pEnd - m_pWrite) < uiCount)
            Grow(uiCount);
    }
    void Put(char c)
    {
        Reserve(1);
        PutUnchecked(c);
    }
    // Only after room was made for it.
    void PutUnchecked(char c) { *m_pWrite++ = c; }
    void Flush() {}

    std::string TakeText()
    {
        m_sText.resize(GetLength());
        m_pWrite = m_pEnd = nullptr;
        return std::exchange(m_sText, std::string());
    }

private:
    size_t GetLength() const { return m_pWrite ? static_cast<size_t>(m_pWrite - m_sText.data()) : 0; }

    void Grow(size_t uiCount)
    {
        const size_t uiLength = GetLength();
        m_sText.resize(std::max(m_sText.size() * 2, uiLength + uiCount));
        m_pWrite = m_sText.data() + uiLength;
        m_pEnd = m_sText.data() + m_sText.size();
    }

    std::string m_sText;
    char* m_pWrite = nullptr;
    char* m_pEnd = nullptr;
};

// The writer's hooks for reserving room and putting characters, found for this output by argument
// lookup.
inline void PutReserve(TextOutput& output, size_t uiCount) { output.Reserve(uiCount); }
inline void PutUnsafe(TextOutput& output, char c) { output.PutUnchecked(c); }
