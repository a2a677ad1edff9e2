#pragma once
// A handle to one play of a sound. The handle stays meaningful after the play has ended: it carries
// the sound's length, so an ended channel can still report where it stopped (at the end) without the
// mixer keeping anything for it. A default handle is the null channel.
#include <cstdint>

namespace audio
{
class Channel
{
public:
    Channel() = default;

    explicit operator bool() const { return m_uiValue != 0; }
    bool operator==(const Channel& other) const = default;

private:
    friend class Mixer;
    explicit Channel(uint64_t value) : m_uiValue(value) {}

    uint64_t m_uiValue = 0;
};
}
