#pragma once
// Parses a whole text into a JSON document, stricter than the JSON library alone: strings and keys
// must be valid UTF-8, the document must fill the text up to its end (whitespace aside; a NUL byte
// does not end it), and every number is converted here, correctly rounded, instead of by the
// library's own number reader. A number whose magnitude is below the smallest double reads as a
// zero of its sign; one above the largest double refuses the document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/document.h>

class JsonTextParser
{
public:
    // False with the reason and the byte offset it refers to; the document is then null. The depth is
    // the deepest nesting of arrays and objects met, counting the outermost as one.
    static bool Parse(std::string_view text, rapidjson::Document& outDocument, std::string& outReason,
                      size_t& outOffset, uint32_t& outDepth);
};
