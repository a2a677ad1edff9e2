#include "standins/win32/FileNameEncoding.h"

#include <cstdint>

namespace win32
{
namespace
{
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;

bool IsSurrogate(char32_t codePoint) { return codePoint >= kSurrogateFirst && codePoint <= kSurrogateLast; }

// Reads one code point starting at index; advances index past it.
bool DecodeUtf8(std::string_view utf8, size_t& index, char32_t& outCodePoint)
{
    const auto lead = static_cast<uint8_t>(utf8[index]);
    size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead < 0x80)
    {
        outCodePoint = lead;
        ++index;
        return true;
    }
    if ((lead & 0xE0) == 0xC0)
    {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    }
    else
    {
        return false;
    }
    if (utf8.size() - index < length)
        return false;
    for (size_t offset = 1; offset < length; ++offset)
    {
        const auto continuation = static_cast<uint8_t>(utf8[index + offset]);
        if ((continuation & 0xC0) != 0x80)
            return false;
        codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    if (codePoint < smallest || codePoint > kMaxCodePoint || IsSurrogate(codePoint))
        return false;
    outCodePoint = codePoint;
    index += length;
    return true;
}

void EncodeUtf8(char32_t codePoint, std::string& out)
{
    if (codePoint < 0x80)
    {
        out.push_back(static_cast<char>(codePoint));
    }
    else if (codePoint < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else if (codePoint < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}
} // namespace

bool MultiByteToWideChar(std::string_view utf8, std::u16string& outUtf16)
{
    outUtf16.clear();
    outUtf16.reserve(utf8.size());
    size_t index = 0;
    while (index < utf8.size())
    {
        char32_t codePoint = 0;
        if (!DecodeUtf8(utf8, index, codePoint))
        {
            outUtf16.clear();
            return false;
        }
        if (codePoint < 0x10000)
        {
            outUtf16.push_back(static_cast<char16_t>(codePoint));
            continue;
        }
        const char32_t offset = codePoint - 0x10000;
        outUtf16.push_back(static_cast<char16_t>(kSurrogateFirst + (offset >> 10)));
        outUtf16.push_back(static_cast<char16_t>(kLowSurrogateFirst + (offset & 0x3FF)));
    }
    return true;
}

bool WideCharToMultiByte(std::u16string_view utf16, std::string& outUtf8)
{
    outUtf8.clear();
    outUtf8.reserve(utf16.size());
    for (size_t index = 0; index < utf16.size(); ++index)
    {
        const char32_t unit = utf16[index];
        if (!IsSurrogate(unit))
        {
            EncodeUtf8(unit, outUtf8);
            continue;
        }
        const bool bHigh = unit < kLowSurrogateFirst;
        const char32_t next = index + 1 < utf16.size() ? utf16[index + 1] : 0;
        if (!bHigh || next < kLowSurrogateFirst || next > kSurrogateLast)
        {
            outUtf8.clear();
            return false;
        }
        EncodeUtf8(0x10000 + ((unit - kSurrogateFirst) << 10) + (next - kLowSurrogateFirst), outUtf8);
        ++index;
    }
    return true;
}
} // namespace win32
