#pragma once
// One drawn particle as the particle pass reads it: a world position and a colour word.
#include <cstdint>

struct ParticleRecord
{
    float m_fX = 0.0f;
    float m_fY = 0.0f;
    float m_fZ = 0.0f;
    uint32_t m_uiColor = 0;
};

static_assert(sizeof(ParticleRecord) == 16, "the particle pass reads 16-byte records");
