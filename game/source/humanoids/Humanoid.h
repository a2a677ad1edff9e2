#pragma once
// The base of every character that can be hurt: its health, the damage and knock-back rule with two
// windows after a landed hit, the burst it leaves at death and the components every character uses.
// Subclasses add their states through IFiniteManager.
#include <glm/glm.hpp>

#include "core/ecs/Entity.h"

class AudioPlaylist;
class AudioSource;
class BoxCollider;
class FlashBehavior;
class GameManager;
class ParticleCorpse;
class PhysicsBody;
class VoxAnimator;
class VoxRenderer;

class Humanoid : public Entity
{
public:
    explicit Humanoid(World* pWorld);

    // Takes the character's components, adding each one it lacks.
    void Awake() override;
    // Runs the invulnerability window on dt and the knock-back cool-down on the world's frame delta.
    void Tick(float deltaSeconds) override;

    // Kept empty so that the operations after it keep their places.
    virtual void OnHumanoidReserved() {}
    // Whether the hit landed. Inside the cool-down nothing happens; inside the invulnerability window
    // the character only flashes. A direction without length knocks straight up.
    virtual bool TakeDamage(float fDamage, const glm::vec3& direction, float fKnockback);
    // Once only: leaves a particle corpse of the model and removes the character.
    virtual void Die();
    virtual bool IsAlive() const { return m_fHealth > 0.0f; }

    float GetHealth() const { return m_fHealth; }
    void SetHealth(float fHealth) { m_fHealth = fHealth; }
    float GetMaxHealth() const { return m_fMaxHealth; }
    void SetMaxHealth(float fMaxHealth) { m_fMaxHealth = fMaxHealth; }
    bool IsDead() const { return m_bDead; }

    const glm::vec3& GetLastHitDirection() const { return m_vLastHitDirection; }
    void SetLastHitDirection(const glm::vec3& direction) { m_vLastHitDirection = direction; }
    const glm::vec3& GetLookDirection() const { return m_vLookDirection; }
    void SetLookDirection(const glm::vec3& direction) { m_vLookDirection = direction; }
    const glm::vec3& GetMovementVelocity() const { return m_vMovementVelocity; }
    void SetMovementVelocity(const glm::vec3& velocity) { m_vMovementVelocity = velocity; }
    const glm::vec3& GetDamageOffset() const { return m_vDamageOffset; }
    float GetDamageTimer() const { return m_fDamageTimer; }
    bool IsInCoolDown() const { return m_bCoolDown; }
    float GetCoolDownTimer() const { return m_fCoolDownTimer; }
    float GetKnockbackForce() const { return m_fKnockbackForce; }
    bool IsImmortal() const { return m_bImmortal; }
    void SetImmortal(bool bImmortal) { m_bImmortal = bImmortal; }
    float GetInvincibilityTime() const { return m_fInvincibilityTime; }
    void SetInvincibilityTime(float fSeconds) { m_fInvincibilityTime = fSeconds; }

    PhysicsBody* GetPhysicsBody() const { return m_pPhysicsBody; }
    BoxCollider* GetBoxCollider() const { return m_pBoxCollider; }
    VoxRenderer* GetVoxRenderer() const { return m_pVoxRenderer; }
    VoxAnimator* GetVoxAnimator() const { return m_pVoxAnimator; }
    AudioSource* GetAudioSource() const { return m_pAudioSource; }
    AudioPlaylist* GetAudioPlaylist() const { return m_pAudioPlaylist; }
    FlashBehavior* GetFlashBehavior() const { return m_pFlashBehavior; }

    RTTR_ENABLE(Entity)
    RTTR_REGISTRATION_FRIEND

protected:
    // Stores the knock-back of a hit as the damage offset and gives it to the body: along the hit's
    // normalised direction, always upward by the knockback; a direction without length knocks straight up.
    void ApplyKnockback(const glm::vec3& direction, float fKnockback);
    // A particle corpse of the character's model where the character stands, added to the world; its
    // burst is the caller's to set.
    ParticleCorpse* SpawnCorpse();

    glm::vec3 m_vLastHitDirection{0.0f};
    glm::vec3 m_vMinParticleForce{5.0f, 1.0f, 5.0f};
    glm::vec3 m_vMaxParticleForce{15.0f, 1.0f, 15.0f};
    VoxRenderer* m_pVoxRenderer = nullptr;
    VoxAnimator* m_pVoxAnimator = nullptr;
    PhysicsBody* m_pPhysicsBody = nullptr;
    BoxCollider* m_pBoxCollider = nullptr;
    glm::vec3 m_vLookDirection{0.0f};
    glm::vec3 m_vMovementVelocity{0.0f};
    bool m_bDead = false;
    float m_fHealth = 1.0f;
    float m_fMaxHealth = 1.0f;
    // Seconds since the character appeared; only monsters advance and read it.
    float m_fSpawnClock = 0.0f;
    glm::vec3 m_vDamageOffset{0.0f};
    float m_fDamageTimer = 0.0f;
    float m_fInvincibilityTime = 0.8f;
    // The knock-back this character deals to others.
    float m_fKnockbackForce = 150.0f;
    bool m_bCoolDown = false;
    float m_fCoolDownResetTime = 0.3f;
    float m_fCoolDownTimer = 0.3f;
    // Tuning that subclasses read; the base never does.
    glm::vec3 m_vAttackOffset{0.0f};
    bool m_bAttacking = false;
    float m_fAttackTimer = 0.0f;
    float m_fMaxAttackTimer = 0.2f;
    bool m_bImmortal = false;
    AudioSource* m_pAudioSource = nullptr;
    AudioPlaylist* m_pAudioPlaylist = nullptr;
    FlashBehavior* m_pFlashBehavior = nullptr;
    // The match's manager, which the player finds when it starts.
    GameManager* m_pGameManager = nullptr;
};
