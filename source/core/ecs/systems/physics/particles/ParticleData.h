#pragma once
// The particles of one system as parallel arrays sized once. The living particles always fill the
// front of the arrays: emission appends at the alive count and removal swaps with the last living
// one, so every loop runs over 0 to alive count - 1 only.
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

class ParticleData
{
public:
    // Sizes every array to the capacity; colours start at 0, the others are left as they come.
    void Allocate(uint32_t uiCapacity);
    // Exchanges two particles in every array.
    void Swap(uint32_t a, uint32_t b);
    // The end of an emission of count particles from the alive count: at most capacity - 1 particles
    // are ever alive, and a system without arrays gets an empty range.
    uint32_t EmissionEnd(uint32_t uiCount) const;
    // Marks the filled slots [first, last) alive, while there is room, and packs them after the
    // living ones.
    void Activate(uint32_t uiFirst, uint32_t uiLast);
    // Kills slot i by moving the last living particle into it.
    void Kill(uint32_t i);

    uint32_t GetCapacity() const { return m_uiCapacity; }
    uint32_t GetAliveCount() const { return m_uiAliveCount; }

    std::vector<glm::vec3> m_vPosition;
    // Set to the spawn position at emission; the collision module keeps the grid cell the particle
    // was last seen in.
    std::vector<glm::vec3> m_vLastCell;
    std::vector<glm::vec3> m_vVelocity;
    std::vector<uint32_t> m_vColor;
    std::vector<float> m_vLifetime;
    std::vector<uint8_t> m_vAlive;

private:
    uint32_t m_uiCapacity = 0;
    uint32_t m_uiAliveCount = 0;
};
