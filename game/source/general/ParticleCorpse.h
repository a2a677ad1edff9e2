#pragma once
// What a dying character or a destroyed object leaves behind: its voxel model burst into particles
// once, at the first tick that has the model, and the entity gone when the particles stop or after
// "Particle Life Time" seconds. Creators set the model file and the burst before its first pre-tick.
#include <string>

#include <glm/glm.hpp>

#include "core/ecs/Entity.h"

class ParticleSystem;
class VoxRenderer;

class ParticleCorpse : public Entity
{
public:
    explicit ParticleCorpse(World* pWorld);
    ~ParticleCorpse() override = default;

    void Awake() override;
    void Tick(float deltaSeconds) override;

    const std::string& GetVoxModelFile() const { return m_sVoxModelFile; }
    void SetVoxModelFile(const std::string& sPath) { m_sVoxModelFile = sPath; }
    float GetParticleLifeTime() const { return m_fParticleLifeTime; }
    void SetParticleLifeTime(float fSeconds) { m_fParticleLifeTime = fSeconds; }
    // Velocity bounds of the particles, the direction their cone opens around and its angle.
    void SetBurst(const glm::vec3& minVelocity, const glm::vec3& maxVelocity, const glm::vec3& direction,
                  float fConeAngle);
    const glm::vec3& GetMinVelocity() const { return m_vMinVelocity; }
    const glm::vec3& GetMaxVelocity() const { return m_vMaxVelocity; }
    const glm::vec3& GetDirection() const { return m_vDirection; }
    float GetConeAngle() const { return m_fConeAngle; }
    bool HasEmitted() const { return m_bEmitted; }

    RTTR_ENABLE(Entity)
    RTTR_REGISTRATION_FRIEND

private:
    // The renderer and particle system, found or added, and the burst installed once.
    void SetUpBurst(VoxRenderer* pRenderer);

    std::string m_sVoxModelFile;
    float m_fParticleLifeTime = 5.0f;
    glm::vec3 m_vMinVelocity{0.0f};
    glm::vec3 m_vMaxVelocity{0.0f};
    glm::vec3 m_vDirection{0.0f};
    float m_fConeAngle = 45.0f;
    float m_fAge = 0.0f;
    bool m_bEmitted = false;
    bool m_bSetUp = false;
};
