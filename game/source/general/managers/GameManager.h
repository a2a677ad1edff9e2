#pragma once
// The match object of a level: the team health the two players share with its hit delay, the combo
// count and per-throw score with their thresholds and bonuses, the pairing of the two players, the two
// end positions, the HUD it drives and the match states (load-out, then playing).
#include <array>
#include <cstdint>
#include <vector>

#include "ai/IFiniteManager.h"
#include "core/ecs/Entity.h"

class ComboIcon;
class ComboSliderUI;
class ComboUI;
class HealthUI;
class InputHandler;
class Player;
class UIButton;

enum EGameState : int32_t
{
    GS_START = 0,
    GS_PLAY = 1,
    GS_END = 2,
};

class GameManager : public Entity, public IFiniteManager<GameManager>
{
public:
    static constexpr uint32_t kEndGizmoColor = 0xff32cd9au;

    explicit GameManager(World* pWorld);

    void Awake() override;
    void Start() override;
    void Tick(float deltaSeconds) override;
    void OnDrawGizmos(float deltaSeconds) override;

    EGameState GetGameState() const { return m_eGameState; }
    // Enters the state the new value names, only when it differs from the current one.
    void SetGameState(EGameState eState);
    float GetHealth() const { return static_cast<float>(m_iHealth); }
    // Truncates toward zero; a value that is not a number keeps the health, one beyond the integer
    // range is held at its end.
    void SetHealth(float fHealth);
    // Lowers the health by a hit's damage truncated toward zero, never past the integer range.
    void RemoveHealth(float fDamage);

    void AddCombo(int32_t iAmount);
    void AddComboScore(int32_t iAmount);
    void ResetCombo();

    bool m_bIsPlaying = false;
    std::array<Player*, 2> m_aPlayers{};
    float m_fMinVoxelExplosionRange = 30.0f;
    float m_fMaxVoxelExplosionRange = 80.0f;
    float m_fBulletReturnSpeed = 320.0f;
    float m_fMaxHealth = 5.0f;
    float m_fInvincibilityHitDelay = 1.0f;
    std::array<Entity*, 2> m_aPlayerEndPositions{};

    float m_fComboTimerStartingTime = 5.0f;
    int32_t m_iTimeBasedBonus1 = 2;
    float m_fBonus1TimeHeld = 1.0f;
    int32_t m_iTimeBasedBonus2 = 1;
    float m_fBonus2TimeHeld = 2.0f;
    int32_t m_iHittingGeometryBonus = 1;
    int32_t m_iHittingEnemyBonus = 2;
    int32_t m_iComboThreshold1 = 2;
    int32_t m_iComboThreshold2 = 4;
    int32_t m_iComboThreshold3 = 6;
    float m_fSpeedComboMultiplier1 = 1.2f;
    float m_fSpeedComboMultiplier2 = 1.4f;
    float m_fSpeedComboMultiplier3 = 1.6f;
    std::vector<UIButton*> m_vUIButtons;

    float m_fComboTimer = 0.0f;
    int32_t m_iComboCount = 0;
    int32_t m_iThrowScore = 0;
    int32_t m_iPreviousThrowScore = 0;
    float m_fHitTimer = 0.0f;

    // The HUD, found by name at Start; each stays null when the level has none of that class.
    HealthUI* m_pHealthUI = nullptr;
    ComboUI* m_pComboUI = nullptr;
    ComboSliderUI* m_pComboSliderUI = nullptr;
    ComboIcon* m_pComboIcon = nullptr;
    InputHandler* m_pInputHandler = nullptr;

    RTTR_ENABLE(Entity)
    RTTR_REGISTRATION_FRIEND

private:
    void PairPlayers();
    void FillEndPositions();
    Entity* CreateEndEntity();
    void EnterStateOf(EGameState eState);
    void ShowComboCount();
    void ShowComboLevel(int32_t iSliderMaximum, int32_t iLevel);

    EGameState m_eGameState = GS_START;
    int32_t m_iHealth = 3;
};
