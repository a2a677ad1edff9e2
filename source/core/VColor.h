#pragma once
// A colour of four bytes, red in the low byte of its 32-bit word, so that the word can be written
// straight into the colour volume and stored in files as one unsigned integer.
#include <cstdint>

struct VColor
{
    VColor() = default;
    VColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) : r(red), g(green), b(blue), a(alpha) {}

    static VColor FromWord(uint32_t word)
    {
        return VColor(static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
                      static_cast<uint8_t>(word >> 24));
    }
    uint32_t ToWord() const
    {
        return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16) |
               (static_cast<uint32_t>(a) << 24);
    }
    bool operator==(const VColor& other) const { return ToWord() == other.ToWord(); }

    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
};
