#pragma once
// The character one of the two players steers: it walks on the ground relative to the main camera,
// turns toward its aim, dashes, holds or waits for the shared weapon, takes hits on the team health
// the game manager keeps, and on death fades the screen and the music out into the game-over world.
// The entity named "Player" is the first player's, "Player1" the second's; the names choose the models.
#include <string>

#include <glm/vec3.hpp>

#include "ai/IFiniteManager.h"
#include "humanoids/Humanoid.h"

class AimPrefab;
class GameManager;
class InputHandler;
class RecallPrefab;
class Weapon;

class Player : public Humanoid, public IFiniteManager<Player>
{
public:
    static constexpr float kForcedMovementSpeed = 200.0f;
    static constexpr int32_t kForcedThrowAnimationFps = 33;
    static constexpr float kForcedThrowAnimationTime = 0.12f;
    static constexpr float kPauseFadeSeconds = 0.2f;
    static constexpr float kMusicVolumeAfterGameOver = 0.75f;

    explicit Player(World* pWorld);
    ~Player() override;

    void Awake() override;
    void Start() override;
    void Tick(float deltaSeconds) override;
    void FixedTick(const GameTimer& timer) override;
    bool TakeDamage(float fDamage, const glm::vec3& direction, float fKnockback) override;
    void Die() override;
    bool IsAlive() const override;

    void OnDashAction();
    void OnPauseAction();
    void OnCameraDestroyed();
    void StopRumble();

    // Turns the entity about the vertical axis toward the direction on the ground plane; a direction
    // without a horizontal part leaves the rotation as it is.
    void Face(const glm::vec3& direction);
    // Sets the animator's frame rate and plays the path; an empty path leaves the animator alone.
    void PlayStateAnimation(const std::string& sPath, int32_t iFramesPerSecond);
    // Plays the sound on the character's AudioSource; the source's looping is left as it is.
    void PlaySound(const std::string& sPath);
    // The same with looping switched off.
    void PlaySoundOnce(const std::string& sPath);

    float GetMovementSpeed() const { return m_fMovementSpeed; }
    void SetMovementSpeed(float fSpeed) { m_fMovementSpeed = fSpeed; }
    bool IsDashing() const { return IsInState("Dashing"); }
    bool IsShadow() const { return m_pShadowTarget != nullptr; }

    float m_fJumpForce = 100.0f;
    float m_fDashSpeed = 700.0f;
    float m_fDashDuration = 0.19f;
    float m_fDashCooldown = 0.7f;
    float m_fPerfectCatchMargin = 1.0f;
    float m_fBulletReturnSpeed = 300.0f;
    std::string m_sIdleAnimation;
    int32_t m_iIdleAnimationFps = 10;
    std::string m_sMovingAnimation;
    int32_t m_iMovingAnimationFps = 15;
    std::string m_sDashAnimation;
    int32_t m_iDashAnimationFps = 63;
    std::string m_sThrowAnimation;
    int32_t m_iThrowAnimationFps = 30;
    float m_fThrowAnimationTime = 0.2f;

    bool m_bDashing = false;
    Entity* m_pCameraEntity = nullptr;
    InputHandler* m_pInputHandler = nullptr;
    float m_fMoveRight = 0.0f;
    float m_fMoveForward = 0.0f;
    float m_fRotateRight = 0.0f;
    float m_fRotateUp = 0.0f;
    bool m_bReceiver = false;
    AimPrefab* m_pAimMarker = nullptr;
    RecallPrefab* m_pRecallMarker = nullptr;
    Weapon* m_pWeapon = nullptr;
    float m_fRumbleDuration = 0.25f;
    float m_fRumbleTimer = 0.25f;
    float m_fPerfectCatchWindow = 0.0f;
    float m_fDashCooldownTimer = 0.0f;
    bool m_bRumbleRequested = false;
    bool m_bRumbleRunning = false;
    Entity* m_pShadowTarget = nullptr;
    float m_fSavedMusicVolume = 1.0f;
    bool m_bGameOver = false;
    bool m_bMale = false;
    bool m_bPauseRequested = false;
    Player* m_pPartner = nullptr;

    RTTR_ENABLE(Humanoid)
    RTTR_REGISTRATION_FRIEND

private:
    void SetupComponents();
    void FindMarkers();
    void ForceTunedValues();
    void ChooseModels();
    void AssignWeaponRoles();
    void BindActions();
    void BecomeShadowInSoloPlay();
    // Fades the music with the screen, then opens the game-over world once the screen is black.
    void RunGameOver();
    void OpenPauseWorldWhenFaded();
    // The axes turned by the camera onto the ground plane; false when there is no camera or the turned
    // vector has no horizontal part.
    bool TurnByCamera(float fRight, float fForward, glm::vec3& outDirection) const;
    void RunRumble(float fStepSeconds);

    float m_fMovementSpeed = 250.0f;
    bool m_bGameOverWorldRequested = false;
};
