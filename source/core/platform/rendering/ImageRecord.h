#pragma once
// A decoded image: 32-bit RGBA rows without padding. Pixels are null when decoding failed.
#include <cstdint>

struct ImageRecord
{
    ImageRecord() = default;
    ~ImageRecord() { delete[] m_pPixels; }
    ImageRecord(const ImageRecord&) = delete;
    ImageRecord& operator=(const ImageRecord&) = delete;

    uint8_t* m_pPixels = nullptr;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
};
