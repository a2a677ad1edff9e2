#pragma once
// Conversion of file names between UTF-8 and UTF-16, the two encodings that meet at the file queries.
// Both directions are strict: a text that does not encode a sequence of Unicode scalar values is
// refused as a whole rather than repaired, so that a malformed name never turns into another name.
#include <string>
#include <string_view>

namespace win32
{
// Code points above 0xFFFF become surrogate pairs. False for truncated or overlong sequences, stray
// continuation bytes, encoded surrogates and code points above 0x10FFFF; the output is then empty.
bool MultiByteToWideChar(std::string_view utf8, std::u16string& outUtf16);

// False for a surrogate without its partner; the output is then empty.
bool WideCharToMultiByte(std::u16string_view utf16, std::string& outUtf8);
} // namespace win32
