/*
 * Runs a player character on two clocks. Tick updates the current state and reads the stick axes;
 * FixedTick turns those axes by the camera into a look direction and a movement velocity, which
 * the states apply. Awake has to run before Start, because it finds or makes the markers that
 * Start uses without a check. A hit goes through TakeDamage to the GameManager's health when there
 * is one, and Die raises the flag that diverts Tick to the game-over fade.
 */
#include "core/serialization/TypedAccess.h"
#include "humanoids/Player.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <rttr/registration>

#include "core/VColor.h"
#include "core/ecs/Camera.h"
#include "core/ecs/RttrAccessModifier.h"
#include "core/ecs/Transform.h"
#include "core/ecs/World.h"
#include "core/ecs/WorldServices.h"
#include "core/ecs/components/AudioSource.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "core/ecs/components/VoxAnimator.h"
#include "core/ecs/components/VoxRenderer.h"
#include "core/ecs/systems/RenderSystem.h"
#include "core/ecs/systems/physics/BoxCollider.h"
#include "core/ecs/systems/physics/PhysicsBody.h"
#include "core/platform/GameTimer.h"
#include "core/platform/audio/AudioContext.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/input/InputHandler.h"
#include "core/platform/rendering/RenderContext.h"
#include "general/FlashBehavior.h"
#include "general/GameGlobals.h"
#include "general/ParticleCorpse.h"
#include "general/WorldSwitch.h"
#include "general/managers/GameManager.h"
#include "general/prefabs/RecallPrefab.h"
#include "humanoids/GroundDirection.h"
#include "humanoids/states/Hum_DashState.h"
#include "humanoids/states/Hum_IdleState.h"
#include "humanoids/states/Hum_MoveState.h"
#include "humanoids/states/Hum_ThrowState.h"
#include "weapons/AimPrefab.h"
#include "resources/VoxModelFrame.h"
#include "ui/HealthUI.h"
#include "weapons/Weapon.h"

namespace
{
// BecomeShadowInSoloPlay also finds the other player by these names, so the entities in a world
// must carry them exactly.
const char* const kFirstPlayerName = "Player";
const char* const kSecondPlayerName = "Player1";
const char* const kPauseWorld = "Content/Worlds/Menus/Pause_Menu.wld";
const char* const kGameOverWorld = "Content/Worlds/Menus/Game_Over_Screen.wld";
const char* const kMaleHitSound = "Content/SFX/PlayerMaleHit.ogg";
const char* const kFemaleHitSound = "Content/SFX/PlayerFemaleHit.ogg";
const VColor kSecondHandleTint(24, 59, 242, 255);
constexpr float kDeathConeAngle = 180.0f;

struct CharacterModels
{
    const char* m_szIdle;
    const char* m_szMoving;
    const char* m_szDash;
    const char* m_szThrow;
};

const CharacterModels kFemaleModels = {
    "Content/Character_Models/Player/Main_Char_Female_Idle.anim.vox",
    "Content/Character_Models/Player/Main_Char_Female_Walk_FastPaced.anim.vox",
    "Content/Character_Models/Player/Main_Char_Female_Dash.anim.vox",
    "Content/Character_Models/Player/Main_Char_Female_Throw_w_Effect.anim.vox",
};
const CharacterModels kMaleModels = {
    "Content/Character_Models/Player/Main_Char_Male_Idle.anim.vox",
    "Content/Character_Models/Player/Main_Char_Male_Walk_FastPaced.anim.vox",
    "Content/Character_Models/Player/Main_Char_Male_Dash.anim.vox",
    "Content/Character_Models/Player/Main_Char_Male_Throw.anim.vox",
};
} // namespace

// SetState and IsInState use these same strings, so a renamed state must be changed there too, in
// the state classes as well as here.
Player::Player(World* pWorld) : Humanoid(pWorld), IFiniteManager<Player>(this)
{
    AddState("Idle", new Hum_IdleState());
    AddState("Moving", new Hum_MoveState());
    AddState("Dashing", new Hum_DashState());
    AddState("Throw", new Hum_ThrowState());
}

// The subscriptions made in Start capture this, so they are removed here; otherwise the camera or
// the world could call into a destroyed player. The motors are zeroed because no later FixedTick
// would end a running rumble.
Player::~Player()
{
    if (m_pInputHandler)
        m_pInputHandler->SetVibration(0.0f, 0.0f);
    if (m_pCameraEntity)
        m_pCameraEntity->OnDestroy.Unsubscribe(this);
    m_pWorld->OnPause.Unsubscribe(this);
}

void Player::Awake()
{
    Humanoid::Awake();
    AddTag("Player");
    FindMarkers();
    SetupComponents();
    ForceTunedValues();
}

// Takes the markers from the children by name and class and makes those still missing, so both
// pointers are set afterwards. A child with the right name but another class fails the cast and
// counts as missing.
void Player::FindMarkers()
{
    for (Entity* pChild : GetChildren())
    {
        if (m_pAimMarker && m_pRecallMarker)
            break;
        if (!m_pAimMarker && pChild->GetName() == "Aim")
            m_pAimMarker = dynamic_cast<AimPrefab*>(pChild);
        else if (!m_pRecallMarker && pChild->GetName() == "Recall")
            m_pRecallMarker = dynamic_cast<RecallPrefab*>(pChild);
    }
    // A marker made here starts at the player's origin, turned and scaled with it; its Start places it.
    const auto attach = [this](Entity* pMarker) {
        m_pWorld->AddEntity(pMarker);
        pMarker->SetParent(this);
        pMarker->GetTransform()->SetPosition(glm::vec3(0.0f), true);
        pMarker->GetTransform()->SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f), true);
        pMarker->GetTransform()->SetScale(glm::vec3(1.0f), true);
    };
    if (!m_pAimMarker)
    {
        m_pAimMarker = new AimPrefab(m_pWorld);
        attach(m_pAimMarker);
    }
    if (!m_pRecallMarker)
    {
        m_pRecallMarker = new RecallPrefab(m_pWorld);
        attach(m_pRecallMarker);
    }
}

// Runs in Awake and again in Start, so each step has to bear repeating: a component is looked for
// before one is added, and the collider takes the current frame's size again.
void Player::SetupComponents()
{
    m_pInputHandler = FindOrAddComponent<InputHandler>();
    m_pWeapon = FindOrAddComponent<Weapon>();
    // The renderer and the animator are the base's, taken in its Awake.
    if (m_pVoxRenderer && m_pVoxRenderer->GetModelFrame() && m_pBoxCollider)
    {
        const glm::vec3 size = m_pVoxRenderer->GetModelFrame()->m_vSize;
        m_pBoxCollider->SetSize(&size);
    }
}

// Replaces the values of three registered properties, so a "Movement Speed" of 250 still becomes
// 200. The second run, in Start, also discards values set since Awake; later calls to
// SetMovementSpeed do hold.
void Player::ForceTunedValues()
{
    m_fMovementSpeed = kForcedMovementSpeed;
    m_iThrowAnimationFps = kForcedThrowAnimationFps;
    m_fThrowAnimationTime = kForcedThrowAnimationTime;
}

// The order matters. Models are chosen before "Idle" is set, since that state plays the chosen
// path on entering, and the shadow step comes last because it overrides the collider settings made
// here and the handle the tint test reads.
void Player::Start()
{
    Humanoid::Start();
    SetupComponents();
    ForceTunedValues();
    if (m_pBoxCollider)
        m_pBoxCollider->SetTrigger(false);
    // RunRumble ends a vibration only from FixedTick, so a pause silences the motors directly.
    m_pWorld->OnPause.Subscribe(Delegate<World*>([this](World*) { StopRumble(); }, this));
    ChooseModels();
    if (m_pBoxCollider)
    {
        m_pBoxCollider->SetContinuousCollision(true);
        m_pBoxCollider->SetAutoFit(true);
    }
    // Null when no such entity exists or it is of another class; TakeDamage and IsAlive then use
    // the character's own health.
    m_pGameManager = dynamic_cast<GameManager*>(m_pWorld->FindEntity("GameManager"));
    AssignWeaponRoles();
    BindActions();
    if (m_pInputHandler && m_pInputHandler->GetPlayerHandle() == 2)
    {
        if (VoxRenderer* pAimRenderer = m_pAimMarker->GetRenderer())
            pAimRenderer->SetOverrideColor(kSecondHandleTint.ToWord());
        m_pRecallMarker->GetSprite()->m_Color = kSecondHandleTint;
    }
    m_pRecallMarker->SetEnabled(false);
    m_bPauseRequested = false;
    m_pCameraEntity = m_pWorld->GetMainCamera();
    if (m_pCameraEntity)
        m_pCameraEntity->OnDestroy.Subscribe(Delegate<Entity*>([this](Entity*) { OnCameraDestroyed(); }, this));
    SetState("Idle", true);
    BecomeShadowInSoloPlay();
}

// Under any other name the paths, the animator's list and m_bMale stay as they were.
void Player::ChooseModels()
{
    const std::string sName = GetName();
    const CharacterModels* pModels = nullptr;
    if (sName == kFirstPlayerName)
        pModels = &kFemaleModels;
    else if (sName == kSecondPlayerName)
    {
        pModels = &kMaleModels;
        m_bMale = true;
    }
    if (!pModels)
        return;
    m_sIdleAnimation = pModels->m_szIdle;
    m_sMovingAnimation = pModels->m_szMoving;
    m_sDashAnimation = pModels->m_szDash;
    m_sThrowAnimation = pModels->m_szThrow;
    std::vector<std::string> vAnimations;
    for (const std::string* pPath : {&m_sIdleAnimation, &m_sMovingAnimation, &m_sDashAnimation, &m_sThrowAnimation})
    {
        if (!pPath->empty())
            vAnimations.push_back(*pPath);
    }
    if (m_pVoxAnimator)
        m_pVoxAnimator->SetAnimations(vAnimations);
}

// The player without a weapon is the receiver. If this one is armed, it gets m_bReceiver false and
// the partner true; otherwise the reverse. While just one of the two is armed, either order of
// their Starts ends with the same roles.
void Player::AssignWeaponRoles()
{
    const bool bHasWeapon = m_pWeapon && m_pWeapon->HasWeapon();
    m_bReceiver = !bHasWeapon;
    if (m_pPartner)
        m_pPartner->m_bReceiver = bHasWeapon;
    m_pAimMarker->SetEnabled(bHasWeapon);
    m_pRecallMarker->SetEnabled(!bHasWeapon);
}

void Player::BindActions()
{
    if (!m_pInputHandler)
        return;
    m_pInputHandler->BindAction("Dash", [this] { OnDashAction(); });
    m_pInputHandler->BindAction("Pause_Game", [this] { OnPauseAction(); });
}

// With one player joined, the entity of the side that did not join follows the other: if only
// g_bPlayer2Joined is set, "Player" shadows "Player1". If the other entity is not found, this one
// stays an ordinary player.
void Player::BecomeShadowInSoloPlay()
{
    if (g_JoinedPlayerCount != 1)
        return;
    const std::string sName = GetName();
    const bool bFirstEntityShadows = sName == kFirstPlayerName && g_bPlayer2Joined;
    const bool bSecondEntityShadows = sName == kSecondPlayerName && g_bPlayer1Joined;
    if (!bFirstEntityShadows && !bSecondEntityShadows)
        return;
    m_pShadowTarget = m_pWorld->FindEntity(bFirstEntityShadows ? kSecondPlayerName : kFirstPlayerName);
    if (!m_pShadowTarget)
        return;
    if (m_pBoxCollider)
    {
        m_pBoxCollider->SetTrigger(true);
        // FLT_MIN is the smallest normal positive float, not a negative one, so the box shrinks to
        // almost nothing while its size stays above zero.
        m_pBoxCollider->SetBoxSize(glm::vec3(FLT_MIN));
    }
    for (Component* pComponent : std::initializer_list<Component*>{m_pPhysicsBody, m_pVoxRenderer, m_pAudioSource})
    {
        if (pComponent)
            pComponent->SetEnabled(false);
    }
    if (m_pInputHandler)
    {
        // A shadowing first entity takes the player count, capped at 2, as its handle: a count of
        // 1 gives 1, and 3 gives 2. Without an input context the count is taken as 1.
        const InputContextNew* pInput = m_pWorld->GetServices()->GetInputContext();
        const int32_t iPlayerCount = pInput ? pInput->GetPlayerCount() : 1;
        m_pInputHandler->SetPlayerHandle(bFirstEntityShadows ? std::min(iPlayerCount, 2) : 1);
    }
    m_pTransform->SetPosition(m_pShadowTarget->GetTransform()->GetWorldPosition(), false);
}

// The state updates before the axes are read, so it sees the sticks of the previous frame. A
// shadow moves ahead of the game-over return and so follows its target even then.
void Player::Tick(float deltaSeconds)
{
    if (m_pShadowTarget)
        m_pTransform->SetPosition(m_pShadowTarget->GetTransform()->GetWorldPosition(), false);
    if (m_bGameOver)
    {
        RunGameOver();
        return;
    }
    OpenPauseWorldWhenFaded();
    Humanoid::Tick(deltaSeconds);
    if (FSMState<Player>* pState = GetCurrentState())
        pState->Update(this, deltaSeconds);
    if (m_fDashCooldownTimer > 0.0f)
        m_fDashCooldownTimer -= deltaSeconds;
    if (m_pInputHandler)
    {
        m_fMoveRight = m_pInputHandler->GetAxis("MoveRight");
        m_fMoveForward = m_pInputHandler->GetAxis("MoveForward");
        m_fRotateRight = m_pInputHandler->GetAxis("RotateRight");
        m_fRotateUp = m_pInputHandler->GetAxis("RotateUp");
    }
}

// Tick calls this on each frame after Die. The volume is the fade times what Die saved, so a fade
// of 0.5 and a saved 0.8 give 0.4.
void Player::RunGameOver()
{
    WorldServices* pServices = m_pWorld->GetServices();
    AudioContext* pAudio = pServices->GetAudioContext();
    RenderContext* pRender = pServices->GetRenderContext();
    if (pAudio && pRender)
        pAudio->SetBGMVolume(pRender->GetFade() * m_fSavedMusicVolume);
    RenderSystem* pRenderSystem = m_pWorld->GetRenderSystem();
    if (m_bGameOverWorldRequested || !pRenderSystem || !pRenderSystem->IsFadedOut())
        return;
    if (pAudio)
    {
        pAudio->StopBGM();
        pAudio->SetBGMVolume(kMusicVolumeAfterGameOver);
    }
    // Tick can come here again while the screen is still black; the flag keeps the world from
    // being requested twice.
    m_bGameOverWorldRequested = true;
    WorldSwitch::LoadWorld(m_pWorld, kGameOverWorld, false, false);
}

// Holds the request until the fade begun by OnPauseAction is complete. Without a render system the
// request stays pending.
void Player::OpenPauseWorldWhenFaded()
{
    RenderSystem* pRenderSystem = m_pWorld->GetRenderSystem();
    if (!m_bPauseRequested || !pRenderSystem || !pRenderSystem->IsFadedOut())
        return;
    // Both players may have asked in the same fade; one pause world answers both.
    m_bPauseRequested = false;
    if (m_pPartner)
        m_pPartner->m_bPauseRequested = false;
    m_pWorld->OpenWorld(kPauseWorld, false);
}

// The state's FixedUpdate runs before the new velocity is worked out, so it applies the one from
// the previous fixed step.
void Player::FixedTick(const GameTimer& timer)
{
    Entity::FixedTick(timer);
    if (FSMState<Player>* pState = GetCurrentState())
        pState->FixedUpdate(this, timer);
    const float fStep = static_cast<float>(timer.GetElapsedSeconds());
    const bool bMoving = m_fMoveRight != 0.0f || m_fMoveForward != 0.0f;
    const bool bAiming = m_fRotateRight != 0.0f || m_fRotateUp != 0.0f;

    // OnDashAction fills the window as the dash starts, and it stands still while dashing: with
    // the default margin of 1, the full second is left when the dash ends.
    if (m_fPerfectCatchWindow > 0.0f && !IsDashing())
        m_fPerfectCatchWindow -= fStep;

    glm::vec3 direction(0.0f);
    // When no direction results, the velocity becomes zero but the look direction is kept, so the
    // character stops without turning.
    if (bMoving && TurnByCamera(m_fMoveRight, m_fMoveForward, direction))
    {
        m_vLookDirection = direction;
        m_vMovementVelocity = direction * m_fMovementSpeed;
    }
    else
        m_vMovementVelocity = glm::vec3(0.0f);
    // Aim comes after movement so that it wins: the player can walk one way and look another.
    // Without aim input the look follows the walk.
    if (bAiming && TurnByCamera(m_fRotateRight, m_fRotateUp, direction))
        m_vLookDirection = direction;

    RunRumble(fStep);
}

// The axes form a vector with x to the right and z forward. Under a camera turned 90 degrees about
// the vertical axis, a forward push (0, 0, 1) becomes (1, 0, 0).
bool Player::TurnByCamera(float fRight, float fForward, glm::vec3& outDirection) const
{
    if (!m_pCameraEntity)
        return false;
    const glm::vec3 turned = m_pCameraEntity->GetTransform()->GetWorldRotation() * glm::vec3(fRight, 0.0f, fForward);
    return ToGroundDirection(turned, outDirection);
}

// Switches the motors on once per request, counts down in fixed steps and resets the timer for the
// next request. From 0.25 with steps of 0.1 the timer goes 0.15, 0.05, -0.05, so the motors stop
// on the third step.
void Player::RunRumble(float fStepSeconds)
{
    if (!m_bRumbleRequested)
        return;
    if (!m_bRumbleRunning)
    {
        if (m_pInputHandler)
            m_pInputHandler->SetVibration(1.0f, 1.0f);
        m_bRumbleRunning = true;
    }
    m_fRumbleTimer -= fStepSeconds;
    if (m_fRumbleTimer >= 0.0f)
        return;
    StopRumble();
    m_fRumbleTimer = m_fRumbleDuration;
    m_bRumbleRequested = false;
    m_bRumbleRunning = false;
}

// Leaves the flags and the timer to RunRumble, so a rumble cut short by a pause still counts to
// its end without the motors being switched on again.
void Player::StopRumble()
{
    if (m_pInputHandler)
        m_pInputHandler->SetVibration(0.0f, 0.0f);
}

void Player::OnDashAction()
{
    if (m_fDashCooldownTimer > 0.0f || !IsInState("Moving"))
        return;
    SetState("Dashing", true);
    m_fDashCooldownTimer = m_fDashCooldown;
    m_fPerfectCatchWindow = m_fPerfectCatchMargin;
}

void Player::OnPauseAction()
{
    m_bPauseRequested = true;
    if (RenderSystem* pRenderSystem = m_pWorld->GetRenderSystem())
    {
        pRenderSystem->SetFadeDuration(kPauseFadeSeconds);
        pRenderSystem->m_bFadeOut = true;
    }
}

// Cleared so that TurnByCamera reports no direction and the destructor leaves the dead camera
// alone.
void Player::OnCameraDestroyed()
{
    m_pCameraEntity = nullptr;
}

// True means the hit counted. The hit timer belongs to the GameManager, so a hit on one player
// also shields a partner using the same manager until it runs out.
bool Player::TakeDamage(float fDamage, const glm::vec3& direction, float fKnockback)
{
    if (m_bDashing || m_pShadowTarget)
        return false;
    if (!m_pGameManager)
    {
        // Without a team health the character's own health takes the hit.
        if (!Humanoid::TakeDamage(fDamage, direction, fKnockback))
            return false;
        PlaySoundOnce(m_bMale ? kMaleHitSound : kFemaleHitSound);
        return true;
    }
    if (m_pGameManager->m_fHitTimer > 0.0f)
        return false;
    m_pGameManager->RemoveHealth(fDamage);
    if (HealthUI* pHealthUI = m_pGameManager->m_pHealthUI)
        pHealthUI->ShowHealthFraction(m_pGameManager->GetHealth(), m_pGameManager->m_fMaxHealth);
    m_pGameManager->m_fHitTimer = m_pGameManager->m_fInvincibilityHitDelay;
    if (m_pFlashBehavior)
        m_pFlashBehavior->Flash();
    ApplyKnockback(direction, fKnockback);
    if (!IsAlive())
        Die();
    PlaySoundOnce(m_bMale ? kMaleHitSound : kFemaleHitSound);
    return true;
}

// Team health makes both players alive or dead together, even though Die runs only on the one who
// was hit.
bool Player::IsAlive() const
{
    if (!m_pGameManager)
        return Humanoid::IsAlive();
    return m_pGameManager->GetHealth() > 0.0f;
}

void Player::Die()
{
    if (m_bGameOver)
        return;
    ParticleCorpse* pCorpse = SpawnCorpse();
    pCorpse->SetBurst(m_vMaxParticleForce, -m_vMaxParticleForce, glm::vec3(0.0f), kDeathConeAngle);
    if (m_pVoxRenderer)
        m_pVoxRenderer->SetEnabled(false);

    // Saved before the flag goes up, because RunGameOver then changes the volume and scales it
    // from this value.
    if (AudioContext* pAudio = m_pWorld->GetServices()->GetAudioContext())
        m_fSavedMusicVolume = pAudio->GetBGMVolume();
    m_bGameOver = true;
    if (RenderSystem* pRenderSystem = m_pWorld->GetRenderSystem())
        pRenderSystem->m_bFadeOut = true;
}

void Player::Face(const glm::vec3& direction)
{
    glm::vec3 ground;
    if (!ToGroundDirection(direction, ground))
        return;
    // The quaternion takes half the turning angle. Toward (1, 0, 0) the angle is 90 degrees and
    // the half 45, giving about (0.707, 0, 0.707, 0) as w, x, y, z; toward (0, 0, 1) there is no
    // turn.
    const float fHalfAngle = std::atan2(ground.x, ground.z) * 0.5f;
    m_pTransform->SetRotation(glm::quat(std::cos(fHalfAngle), 0.0f, std::sin(fHalfAngle), 0.0f), false);
}

void Player::PlayStateAnimation(const std::string& sPath, int32_t iFramesPerSecond)
{
    if (sPath.empty() || !m_pVoxAnimator)
        return;
    // A negative rate is raised to 0 first, because the cast would turn -1 into 4294967295.
    m_pVoxAnimator->SetFramesPerSecond(static_cast<uint32_t>(std::max(iFramesPerSecond, 0)));
    m_pVoxAnimator->PlayAnimation(sPath);
}

void Player::PlaySound(const std::string& sPath)
{
    if (!m_pAudioSource)
        return;
    m_pAudioSource->SetFile(sPath);
    m_pAudioSource->SetPlay(true);
}

void Player::PlaySoundOnce(const std::string& sPath)
{
    if (m_pAudioSource)
        m_pAudioSource->SetLooping(false);
    PlaySound(sPath);
}

// RTTR finds properties by these exact strings, so changing one, "Throw Animaton" included, breaks
// lookups under the old name. Values given to the speed and the throw's rate and time last only
// until ForceTunedValues runs.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::class_<Player>("Player")
        .constructor<World*>()(policy::ctor::as_raw_ptr)
        .constructor<World*>()(policy::ctor::as_std_shared_ptr)
        .KM_PROPERTY("Movement Speed", (&Player::GetMovementSpeed, &Player::SetMovementSpeed),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Jump Force", (&Player::m_fJumpForce), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Dash Speed", (&Player::m_fDashSpeed), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Dash Duration", (&Player::m_fDashDuration), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Dash Cooldown", (&Player::m_fDashCooldown), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Perfect Catch Margin", (&Player::m_fPerfectCatchMargin),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Bullet Return Speed", (&Player::m_fBulletReturnSpeed), metadata("RttrAccessModifier", RAM_HIDDEN))
        .KM_PROPERTY("Knockback Force", (&Player::m_fKnockbackForce), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Idle Animation", (&Player::m_sIdleAnimation), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Idle Animation FPS", (&Player::m_iIdleAnimationFps), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Moving Animation", (&Player::m_sMovingAnimation), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Moving Animation FPS", (&Player::m_iMovingAnimationFps),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Dash Animation", (&Player::m_sDashAnimation), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Dash Animation FPS", (&Player::m_iDashAnimationFps), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Throw Animaton", (&Player::m_sThrowAnimation), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Throw Animaton FPS", (&Player::m_iThrowAnimationFps), metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Throw Animaton Time", (&Player::m_fThrowAnimationTime),
                     metadata("RttrAccessModifier", RAM_VISIBLE))
        .KM_PROPERTY("Invincibility Time", (&Player::m_fInvincibilityTime), metadata("RttrAccessModifier", RAM_VISIBLE));
}
