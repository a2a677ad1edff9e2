#pragma once
// The random numbers of one particle system: uniform draws between two bounds from a seedable
// generator, so that emission repeats in tests.
#include <cstdint>
#include <random>

#include <glm/glm.hpp>

class ParticleRandom
{
public:
    void Seed(uint32_t uiSeed) { m_Generator.seed(uiSeed); }

    // Uniform from a towards b; the bounds may come in either order.
    float Between(float a, float b) { return a + (b - a) * m_Unit(m_Generator); }
    glm::vec3 Between(const glm::vec3& a, const glm::vec3& b) { return {Between(a.x, b.x), Between(a.y, b.y), Between(a.z, b.z)}; }

private:
    std::mt19937 m_Generator{0x9a27c1e5u};
    std::uniform_real_distribution<float> m_Unit{0.0f, 1.0f};
};
