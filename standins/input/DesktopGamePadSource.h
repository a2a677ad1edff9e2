#pragma once
// Pads of the desktop's game controller layer: pad i is the i-th connected controller that is not
// already another pad, taken when it appears and let go when it goes.
#include <array>

#include "standins/input/GamePad.h"

struct _SDL_GameController;

namespace input
{
class DesktopGamePadSource final : public GamePadSource
{
public:
    DesktopGamePadSource();
    ~DesktopGamePadSource() override;
    DesktopGamePadSource(const DesktopGamePadSource&) = delete;
    DesktopGamePadSource& operator=(const DesktopGamePadSource&) = delete;

    GamePadState ReadPad(int32_t padIndex) override;
    bool SetPadVibration(int32_t padIndex, const GamePadVibration& vibration) override;

private:
    _SDL_GameController* Acquire(int32_t padIndex);

    std::array<_SDL_GameController*, GamePad::kMaxPads> m_Pads{};
    bool m_bStarted = false;
};
} // namespace input
