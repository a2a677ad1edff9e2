/*
 * Runs a match: it pairs the players, provides the end entities, keeps the health and combo
 * numbers and hands each frame to the state object that the game state selects. Awake fills the
 * players and end positions, Start finds the HUD and enters the state, and Tick lowers the timers
 * around the state's update. The combo methods change the numbers first and then push them to
 * whichever HUD elements were found.
 */
#include "core/serialization/TypedAccess.h"
#include "general/managers/GameManager.h"

#include <limits>
#include <string>

#include <rttr/registration>

#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/platform/input/InputHandler.h"
#include "core/platform/rendering/RenderContext.h"
#include "general/SaturatingTruncate.h"
#include "general/managers/ComboLevels.h"
#include "humanoids/Player.h"
#include "ui/ComboIcon.h"
#include "ui/ComboSliderUI.h"
#include "ui/ComboUI.h"
#include "ui/HealthUI.h"
#include "ui/LoadOut.h"
#include "ui/UIButton.h"
#include "ui/states/GM_LoadOutState.h"
#include "ui/states/MenuState.h"

namespace
{
const char* const kEndTag = "End";
const glm::vec3 kEndGizmoSize{15.0f, 15.0f, 15.0f};
} // namespace

GameManager::GameManager(World* pWorld) : Entity(pWorld), IFiniteManager<GameManager>(this)
{
    SetName("GameManager");
    // EnterStateOf selects the states by these exact names, so a rename has to be made in both
    // places.
    AddState("LoadOutCustomization", new GM_LoadOutState(), true);
    AddState("Playing", new MenuState());
}

void GameManager::Awake()
{
    PairPlayers();
    FillEndPositions();
    // The state's Awake comes last, so it can already use the players and the end positions.
    if (FSMState<GameManager>* pState = GetCurrentState())
        pState->Awake(this);
}

void GameManager::PairPlayers()
{
    // One filled slot is enough to skip the search, which keeps players assigned beforehand, for
    // example through the registered property.
    if (m_aPlayers[0] || m_aPlayers[1])
        return;
    const std::vector<Player*> vPlayers = m_pWorld->FindEntitiesOfType<Player>();
    // A lone player takes slot 0 and the method then leaves at the next test, without a partner
    // link. Code that reads slot 1 must accept null.
    if (vPlayers.size() == 1)
        m_aPlayers[0] = vPlayers[0];
    if (vPlayers.size() != 2)
        return;
    m_aPlayers = {vPlayers[0], vPlayers[1]};
    m_aPlayers[0]->m_pPartner = m_aPlayers[1];
    m_aPlayers[1]->m_pPartner = m_aPlayers[0];
    // Replaces each player's own speed with the manager's. This happens once, at pairing, so a
    // later change of the manager's value does not reach the players from here.
    for (Player* pPlayer : m_aPlayers)
        pPlayer->m_fBulletReturnSpeed = m_fBulletReturnSpeed;
}

// Leaves no end slot null. Slots that are already set are kept, the rest take tagged children when
// there are any, and new entities make up what is still missing.
void GameManager::FillEndPositions()
{
    const std::vector<Entity*> vChildren = GetChildren();
    if (vChildren.empty())
    {
        // Counts the entities made, not the slots: if slot 0 was already set, the one made for
        // slot 1 is named "EndEntity 0".
        int32_t iMade = 0;
        for (Entity*& pSlot : m_aPlayerEndPositions)
        {
            if (pSlot)
                continue;
            pSlot = CreateEndEntity();
            pSlot->SetName("EndEntity " + std::to_string(iMade++));
        }
        return;
    }
    for (Entity* pChild : vChildren)
    {
        if (!pChild->HasTag(kEndTag))
            continue;
        // The first empty slot takes the child and the break stops it from filling the second one
        // too. Once both slots are full, further tagged children change nothing.
        for (Entity*& pSlot : m_aPlayerEndPositions)
        {
            if (!pSlot)
            {
                pSlot = pChild;
                break;
            }
        }
    }
    // Covers too few tagged children: with one such child and both slots empty at first, the child
    // sits in slot 0 and a new entity goes into slot 1.
    for (Entity*& pSlot : m_aPlayerEndPositions)
    {
        if (!pSlot)
            pSlot = CreateEndEntity();
    }
}

// The new entity stands where the manager stands, with the same rotation and unit scale. Its tag
// and parent are what FillEndPositions looks for among the children, so both must stay set.
Entity* GameManager::CreateEndEntity()
{
    auto* pEnd = new Entity(m_pWorld);
    m_pWorld->AddEntity(pEnd);
    pEnd->AddTag(kEndTag);
    pEnd->SetParent(this);
    // Placed once parented: the new entity's matrices are not built yet, so parenting could not keep
    // a world transform set before.
    Transform* pTransform = pEnd->GetTransform();
    pTransform->SetPosition(m_pTransform->GetWorldPosition(), false);
    pTransform->SetRotation(m_pTransform->GetWorldRotation(), false);
    pTransform->SetScale(glm::vec3(1.0f), false);
    return pEnd;
}

void GameManager::Start()
{
    Entity::Start();
    SetPersistent(true);

    // A dynamic_cast of a null pointer gives null, so a missing entity and one of another class
    // end the same way. The combo methods test each pointer before they use it.
    m_pHealthUI = dynamic_cast<HealthUI*>(m_pWorld->FindEntity("HealthUI"));
    m_pComboUI = dynamic_cast<ComboUI*>(m_pWorld->FindEntity("ComboUI"));
    m_pComboSliderUI = dynamic_cast<ComboSliderUI*>(m_pWorld->FindEntity("ComboSliderUI"));
    m_pComboIcon = dynamic_cast<ComboIcon*>(m_pWorld->FindEntity("ComboIcon"));

    AddComponent<AudioSource>();
    AddComponent<LoadOut>();
    // Called directly because SetGameState returns early when the value equals the stored one, so
    // the initial state would not be entered through it.
    EnterStateOf(m_eGameState);

    // A refused add means the manager already has a handler, active or still pending.
    m_pInputHandler = AddComponent<InputHandler>();
    if (!m_pInputHandler)
        m_pInputHandler = FindComponent<InputHandler>();

    for (Player* pPlayer : m_aPlayers)
    {
        if (pPlayer)
            pPlayer->SetPersistent(true);
    }
    m_bIsPlaying = true;
}

void GameManager::Tick(float deltaSeconds)
{
    Entity::Tick(deltaSeconds);
    // The hit timer drops before the state's update and the combo timer after it. A state that
    // sets the combo timer to 5.0 in a frame of 0.016 seconds therefore leaves it at 4.984. Both
    // timers can come to rest slightly below zero, so they should be tested with > 0 and not
    // against 0 exactly.
    if (m_fHitTimer > 0.0f)
        m_fHitTimer -= deltaSeconds;
    if (FSMState<GameManager>* pState = GetCurrentState())
        pState->Update(this, deltaSeconds);
    if (m_fComboTimer > 0.0f)
        m_fComboTimer -= deltaSeconds;
}

void GameManager::OnDrawGizmos(float)
{
    RenderSystem* pRenderSystem = m_pWorld->GetRenderSystem();
    if (!pRenderSystem)
        return;
    RenderContext* pContext = pRenderSystem->GetRenderContext();
    for (Entity* pEnd : m_aPlayerEndPositions)
    {
        // An empty slot is drawn at the world origin.
        const glm::vec3 center = pEnd ? pEnd->GetTransform()->GetWorldPosition() : glm::vec3(0.0f);
        DrawDebugSphere(&pContext, center, kEndGizmoSize, kEndGizmoColor);
    }
}

void GameManager::SetGameState(EGameState eState)
{
    if (eState == m_eGameState)
        return;
    // Stored before the state is entered, so that code run on entry already reads the new value.
    m_eGameState = eState;
    EnterStateOf(eState);
}

// GS_END has no branch: the value is stored, but the state entered before it stays current.
void GameManager::EnterStateOf(EGameState eState)
{
    if (eState == GS_START)
        SetState("LoadOutCustomization", true);
    else if (eState == GS_PLAY)
        SetState("Playing", true);
}

void GameManager::SetHealth(float fHealth)
{
    // The current health is passed as the fallback, which is how a value that is not a number
    // changes nothing; 2.9 becomes 2.
    m_iHealth = SaturatingTruncate(fHealth, m_iHealth);
}

void GameManager::RemoveHealth(float fDamage)
{
    // The subtraction is done in 64 bits because damage can be negative: 3 minus -2147483648 is
    // 2147483651, which does not fit in 32 bits and is held at 2147483647. Damage that is not a
    // number counts as 0. The result may fall below zero, as 3 minus 5 gives -2.
    const int64_t iLeft = static_cast<int64_t>(m_iHealth) - SaturatingTruncate(fDamage, 0);
    if (iLeft < std::numeric_limits<int32_t>::min())
        m_iHealth = std::numeric_limits<int32_t>::min();
    else if (iLeft > std::numeric_limits<int32_t>::max())
        m_iHealth = std::numeric_limits<int32_t>::max();
    else
        m_iHealth = static_cast<int32_t>(iLeft);
}

// Refreshes only the count text; the slider and icon follow at the next AddComboScore.
void GameManager::AddCombo(int32_t iAmount)
{
    m_iComboCount += iAmount;
    ShowComboCount();
}

void GameManager::AddComboScore(int32_t iAmount)
{
    m_iThrowScore += iAmount;
    // The combo count picks the level and the throw score only fills the slider. With thresholds
    // 2, 4 and 6, a count of 3 and a score of 5 show level 1 with the slider at 5 of 4. A count of
    // exactly 4 gives no level, so the HUD keeps what it showed; when several levels match, the
    // last one stays visible.
    for (const ComboLevel& level :
         SelectComboLevels(m_iComboCount, m_iComboThreshold1, m_iComboThreshold2, m_iComboThreshold3))
        ShowComboLevel(level.m_iSliderMaximum, level.m_iLevel);
}

// Clears the count and the display but leaves m_iThrowScore as it is, so the next AddComboScore
// adds to the old score.
void GameManager::ResetCombo()
{
    m_iComboCount = 0;
    ShowComboCount();
    if (m_pComboSliderUI)
        m_pComboSliderUI->SetValue(0, 0);
    if (m_pComboIcon)
        m_pComboIcon->ShowComboLevel(0);
}

void GameManager::ShowComboCount()
{
    if (m_pComboUI)
        m_pComboUI->SetComboText(std::to_string(m_iComboCount));
}

// Reads m_iThrowScore itself, so the score has to be updated before the call.
void GameManager::ShowComboLevel(int32_t iSliderMaximum, int32_t iLevel)
{
    if (m_pComboSliderUI)
        m_pComboSliderUI->SetValue(m_iThrowScore, iSliderMaximum);
    if (m_pComboIcon)
        m_pComboIcon->ShowComboLevel(iLevel);
}

// State and Health are registered through their accessors, so a write enters the state or
// truncates the number; the other properties write their fields directly. The strings are the
// names that reflection looks properties up by, so whatever refers to one must follow a rename.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<EGameState>("GameState")(value("Start", GS_START), value("Play", GS_PLAY),
                                                       value("End", GS_END));

    registration::class_<GameManager>("GameManager")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Is Playing", (&GameManager::m_bIsPlaying))
        .property("State", &GameManager::GetGameState, &GameManager::SetGameState)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Players", &GameManager::m_aPlayers)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Min Voxel Explosion Range", (&GameManager::m_fMinVoxelExplosionRange),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Max Voxel Explosion Range", (&GameManager::m_fMaxVoxelExplosionRange),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Bullet Return Speed", (&GameManager::m_fBulletReturnSpeed),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Health", (&GameManager::GetHealth, &GameManager::SetHealth),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Max Health", (&GameManager::m_fMaxHealth), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Invincibility Hit Delay", (&GameManager::m_fInvincibilityHitDelay),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .property("Player End Positions", &GameManager::m_aPlayerEndPositions)(metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("ComboTimer Starting Time", (&GameManager::m_fComboTimerStartingTime),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Time Based Bonus 1", (&GameManager::m_iTimeBasedBonus1),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Bonus 1 Time held", (&GameManager::m_fBonus1TimeHeld),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Time Based Bonus 2", (&GameManager::m_iTimeBasedBonus2),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Bonus 2 Time held", (&GameManager::m_fBonus2TimeHeld),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Hitting Geometry Bonus", (&GameManager::m_iHittingGeometryBonus),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Hitting Enemy Bonus", (&GameManager::m_iHittingEnemyBonus),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Combo Threshold 1", (&GameManager::m_iComboThreshold1),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Combo Threshold 2", (&GameManager::m_iComboThreshold2),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Combo Threshold 3", (&GameManager::m_iComboThreshold3),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Speed Combo Multiplier 1", (&GameManager::m_fSpeedComboMultiplier1),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Speed Combo Multiplier 2", (&GameManager::m_fSpeedComboMultiplier2),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .KM_PROPERTY("Speed Combo Multiplier 3", (&GameManager::m_fSpeedComboMultiplier3),
                     metadata("RttrAccessModifier", RAM_VISIBLE), metadata("Category", std::string("ComboSystem")))
        .property("UI buttons", &GameManager::m_vUIButtons)(metadata("RttrAccessModifier", RAM_VISIBLE));
}
