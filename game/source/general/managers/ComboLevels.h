#pragma once
// Which combo levels a combo count shows on the HUD. Each level's test runs on its own: a count equal
// to a threshold passes none, and thresholds given out of order can make more than one pass.
#include <cstdint>
#include <vector>

struct ComboLevel
{
    // The throw score the slider is full at.
    int32_t m_iSliderMaximum = 0;
    // 0 to 3: the icon image of that level.
    int32_t m_iLevel = 0;

    bool operator==(const ComboLevel&) const = default;
};

std::vector<ComboLevel> SelectComboLevels(int32_t iCount, int32_t iThreshold1, int32_t iThreshold2,
                                          int32_t iThreshold3);
