/*
 * Runs the game one frame at a time and feeds it input. Press, Hold, Release and Tilt only change
 * the state held by the script; the game gets to see it when RunFrame moves the counter, ticks the
 * frame timer and pulls the matching length of sound. Input must therefore be set before the frame
 * that should react to it. The queries at the end read the application as the last frame left it.
 */
#include "game/harness/GameHarness.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "core/ecs/WorldManager.h"
#include "core/platform/GameTimer.h"
#include "core/platform/input/GamePadController.h"
#include "core/platform/input/InputContextNew.h"
#include "core/platform/input/KeyboardController.h"
#include "core/platform/input/PlayerController.h"
#include "core/platform/rendering/RenderContext.h"
#include "core/platform/window/WINWindowContext.h"
#include "resources/VoxBlockWriter.h"

namespace
{
bool IsKeyboardKey(E_KeyCode key)
{
    // Both ends count as keys. The test relies on the order of the enum, so keyboard codes must
    // stay between these two.
    return key >= KC_BACKSPACE && key <= KC_KEYBOARD_LAST;
}

bool IsMouseButton(E_KeyCode key)
{
    return key >= KC_MOUSE_LEFT && key <= KC_MOUSE_EXTRA2;
}

input::MouseButton MouseButtonOf(E_KeyCode key)
{
    switch (key)
    {
    case KC_MOUSE_MIDDLE:
        return input::MouseButton::Middle;
    case KC_MOUSE_RIGHT:
        return input::MouseButton::Right;
    case KC_MOUSE_EXTRA1:
        return input::MouseButton::Extra1;
    case KC_MOUSE_EXTRA2:
        return input::MouseButton::Extra2;
    default:
        // Any other code also gives Left, so callers check IsMouseButton first, as SetKey does.
        return input::MouseButton::Left;
    }
}

// The pad state field of a pad button code; null for codes that are not pad buttons.
bool* PadButton(input::GamePadState& state, E_KeyCode key)
{
    switch (key)
    {
    case KC_PAD_Y:
        return &state.m_bY;
    case KC_PAD_B:
        return &state.m_bB;
    case KC_PAD_A:
        return &state.m_bA;
    case KC_PAD_X:
        return &state.m_bX;
    case KC_PAD_UP:
        return &state.m_bDPadUp;
    case KC_PAD_RIGHT:
        return &state.m_bDPadRight;
    case KC_PAD_DOWN:
        return &state.m_bDPadDown;
    case KC_PAD_LEFT:
        return &state.m_bDPadLeft;
    case KC_PAD_RIGHT_STICK:
        return &state.m_bRightStick;
    case KC_PAD_RIGHT_SHOULDER:
        return &state.m_bRightShoulder;
    case KC_PAD_LEFT_STICK:
        return &state.m_bLeftStick;
    case KC_PAD_LEFT_SHOULDER:
        return &state.m_bLeftShoulder;
    case KC_PAD_START:
        return &state.m_bStart;
    case KC_PAD_BACK:
        return &state.m_bBack;
    default:
        return nullptr;
    }
}

// The pad state field of a stick or trigger axis code; the trigger buttons move their trigger fully.
float* PadAxis(input::GamePadState& state, E_KeyCode key)
{
    switch (key)
    {
    case KC_PAD_RIGHT_STICK_X:
        return &state.m_fRightStickX;
    case KC_PAD_RIGHT_STICK_Y:
        return &state.m_fRightStickY;
    case KC_PAD_LEFT_STICK_X:
        return &state.m_fLeftStickX;
    case KC_PAD_LEFT_STICK_Y:
        return &state.m_fLeftStickY;
    // Button and axis codes share one field: a Tilt after a Hold of the same trigger overwrites
    // the held value, and the reverse.
    case KC_PAD_RIGHT_TRIGGER:
    case KC_PAD_RIGHT_TRIGGER_BUTTON:
        return &state.m_fRightTrigger;
    case KC_PAD_LEFT_TRIGGER:
    case KC_PAD_LEFT_TRIGGER_BUTTON:
        return &state.m_fLeftTrigger;
    default:
        return nullptr;
    }
}

input::GamePadState ConnectedPad()
{
    input::GamePadState state;
    state.m_bConnected = true;
    return state;
}
} // namespace

GameHarness::GameHarness(uint32_t uiSeed)
{
    // Set before StartUp, so counter reads made while starting already come from the manual
    // counter.
    win32::SetPerformanceCounterSource(&m_Counter);
    std::filesystem::create_directories(m_Directory.GetPath() / "Content");
    if (!m_Application.StartUp())
    {
        ADD_FAILURE() << "the game did not start";
        // m_pScript is still null here; input calls need a start that succeeded.
        return;
    }
    // Has to follow StartUp, because it deletes the audio context that exists by then and puts the
    // recording one in its place.
    m_Application.UseAudioSink(m_Sink);
    auto* pWindow = static_cast<WINWindowContext*>(m_Application.GetWindowContext());
    m_pScript = std::make_unique<input::ScriptedInput>(pWindow ? pWindow->GetWindowHandle() : nullptr);
    for (int32_t pad = 0; pad < input::GamePad::kMaxPads; ++pad)
        m_pScript->SetPad(pad, ConnectedPad());
    m_Application.GetEditor().m_eState = EPS_PLAYING;
    // Seeded last, so random numbers drawn during start-up do not shift the sequence a test sees.
    std::srand(uiSeed);
}

GameHarness::~GameHarness()
{
    m_pScript.reset();
    m_Application.ShutDown();
    // The counter is a member and dies after this body, so the global source must let go of it
    // here, once the shutdown no longer needs it.
    win32::SetPerformanceCounterSource(nullptr);
}

void GameHarness::WriteTextFile(const std::string& sPath, const std::string& sText) const
{
    const std::filesystem::path path = m_Directory.GetPath() / sPath;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps line endings exactly as given. The temporary stream closes at the end of
    // the statement, so the file is complete on return.
    std::ofstream(path, std::ios::binary) << sText;
}

void GameHarness::WriteVoxBlock(const std::string& sPath, const glm::uvec3& size)
{
    std::filesystem::create_directories((m_Directory.GetPath() / sPath).parent_path());
    EXPECT_TRUE(WriteVoxBlockFile(m_Application.GetFileSystem(), sPath, size)) << sPath;
}

void GameHarness::WriteSound(const std::string& sPath) const
{
    const std::filesystem::path path = m_Directory.GetPath() / sPath;
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::copy_file(std::filesystem::path(KM_SOURCE_DIR) / "tests/standins/audio/tone.ogg", path,
                               std::filesystem::copy_options::overwrite_existing);
}

World* GameHarness::StartLevel(const std::function<void(World&)>& populate)
{
    auto* pWorld = new World(&m_Application);
    // The callback runs before the world is put on the stack; GetTopWorld called inside it still
    // gives the previous world.
    if (populate)
        populate(*pWorld);
    m_Application.GetWorldManager().ReplaceWorld(pWorld);
    RunFrames(1);
    // Fails when the first frame itself has put another world on top.
    EXPECT_EQ(GetTopWorld(), pWorld);
    return pWorld;
}

void GameHarness::RunFrame(double dSeconds)
{
    // Ticks are placed from the run's total time, so frames of 1/60 s stay on the 60 Hz grid.
    m_dSeconds += dSeconds;
    // At 1/60 s the targets are 166,667, 333,333 and 500,000, so the steps are 166,667, 166,666
    // and 166,667 ticks and rounding errors never add up. A frame of zero length still moves the
    // counter by one tick.
    const int64_t iTarget = static_cast<int64_t>(std::llround(m_dSeconds * kCounterFrequency));
    const int64_t iTicks = std::max<int64_t>(iTarget - m_iCounterTicks, 1);
    m_iCounterTicks += iTicks;
    m_Counter.Advance(iTicks);
    m_Application.GetFrameTimer()->Tick([this]() { m_Application.Frame(); });
    ++m_iFrames;
    // Pulled after the tick, so sounds started in this frame already advance with it. The length
    // comes from the ticks really moved, not from dSeconds.
    m_Sink.Pull(static_cast<uint32_t>(std::llround(static_cast<double>(iTicks) * FMODContext::SAMPLE_RATE /
                                                   static_cast<double>(kCounterFrequency))));
    // Released only after the frame has run, so exactly one frame sees the key down, even within a
    // longer RunFrames.
    for (const auto& [iPlayer, key] : m_vReleaseAfterFrame)
        SetKey(iPlayer, key, false);
    m_vReleaseAfterFrame.clear();
}

void GameHarness::RunFrames(int iCount, double dSeconds)
{
    for (int frame = 0; frame < iCount; ++frame)
        RunFrame(dSeconds);
}

void GameHarness::RunSeconds(double dSeconds)
{
    // The small margin keeps a quotient such as 3.0000000000000004 at 3 frames instead of 4. A
    // time of 0.04 s gives 2.4 and so 3 frames; zero runs none.
    RunFrames(static_cast<int>(std::ceil(dSeconds / kFrameSeconds - 1e-9)));
}

double GameHarness::GetElapsedSeconds() const
{
    return static_cast<double>(m_iCounterTicks) / static_cast<double>(kCounterFrequency);
}

void GameHarness::Press(int32_t iPlayer, E_KeyCode key)
{
    SetKey(iPlayer, key, true);
    m_vReleaseAfterFrame.emplace_back(iPlayer, key);
}

void GameHarness::Hold(int32_t iPlayer, E_KeyCode key)
{
    SetKey(iPlayer, key, true);
}

void GameHarness::Release(int32_t iPlayer, E_KeyCode key)
{
    SetKey(iPlayer, key, false);
}

void GameHarness::SetKey(int32_t iPlayer, E_KeyCode key, bool bDown)
{
    if (IsKeyboardKey(key) || IsMouseButton(key))
    {
        // Another player's key is reported and dropped, leaving player 1's devices untouched.
        if (iPlayer != 1)
        {
            ADD_FAILURE() << "only player 1 has the keyboard and the mouse (key " << key << ")";
            return;
        }
        // The script takes keyboard keys as virtual key codes, hence the controller's own mapping
        // below.
        if (IsMouseButton(key))
            m_pScript->SetMouseButton(MouseButtonOf(key), bDown);
        else if (bDown)
            m_pScript->PressKey(KeyboardController::VirtualKeyOf(key));
        else
            m_pScript->ReleaseKey(KeyboardController::VirtualKeyOf(key));
        return;
    }
    SetPadButton(iPlayer, key, bDown);
}

void GameHarness::SetPadButton(int32_t iPlayer, E_KeyCode key, bool bDown)
{
    const int32_t iPad = PadOf(iPlayer);
    if (iPad < 0)
        return;
    // SetPad takes a whole state, so the current one is read and a single field changed; other
    // held buttons, tilted sticks and the connected flag survive.
    input::GamePadState state = m_pScript->ReadPad(iPad);
    // Trigger buttons have no bool field and fall through to the axis, set to 1 or 0. Stick axes
    // have a field too but are refused here; they belong to Tilt.
    if (bool* pButton = PadButton(state, key))
        *pButton = bDown;
    else if (float* pTrigger = PadAxis(state, key); pTrigger && (key == KC_PAD_LEFT_TRIGGER_BUTTON ||
                                                                  key == KC_PAD_RIGHT_TRIGGER_BUTTON))
        *pTrigger = bDown ? 1.0f : 0.0f;
    else
    {
        ADD_FAILURE() << "key " << key << " is no key or button of a player";
        return;
    }
    m_pScript->SetPad(iPad, state);
}

void GameHarness::Tilt(int32_t iPlayer, E_KeyCode axis, float fValue)
{
    const int32_t iPad = PadOf(iPlayer);
    if (iPad < 0)
        return;
    input::GamePadState state = m_pScript->ReadPad(iPad);
    float* pAxis = PadAxis(state, axis);
    // Trigger button codes pass as well, since PadAxis maps them. The value is stored unclamped,
    // so the caller keeps it in range.
    if (!pAxis)
    {
        ADD_FAILURE() << "code " << axis << " is no stick or trigger axis";
        return;
    }
    *pAxis = fValue;
    m_pScript->SetPad(iPad, state);
}

// Asks the player's controller for its index instead of deriving it from the player number. A
// missing link records the failure and gives -1, on which callers just return.
int32_t GameHarness::PadOf(int32_t iPlayer) const
{
    InputContextNew* pInput = m_Application.GetInputContext();
    PlayerController* pPlayer = pInput ? pInput->FindPlayer(iPlayer) : nullptr;
    GamePadController* pPad = pPlayer ? pPlayer->GetGamePadController() : nullptr;
    if (!pPad)
    {
        ADD_FAILURE() << "player " << iPlayer << " has no pad";
        return -1;
    }
    return pPad->GetPadIndex();
}

World* GameHarness::GetTopWorld()
{
    return m_Application.GetWorldManager().GetCurrentWorld();
}

std::vector<std::string> GameHarness::GetLogMessages(const std::string& sCategory)
{
    std::vector<std::string> vMessages;
    // Messages are copied, so the result does not change as later frames log more. The category
    // must match exactly.
    for (const auto& pEntry : m_Application.GetLogger().GetEntries())
        if (sCategory.empty() || pEntry->m_sCategory == sCategory)
            vMessages.push_back(pEntry->m_sMessage);
    return vMessages;
}

const std::vector<PlayedSound>& GameHarness::GetPlayedSounds() const
{
    // The list is a live reference that grows as frames run; the recorder exists only after
    // UseAudioSink.
    return m_Application.GetRecordingAudio()->GetPlayedSounds();
}

PlayerPrefs& GameHarness::GetPreferences()
{
    return m_Application.GetPlayerPrefs();
}

float GameHarness::GetFade() const
{
    const RenderContext* pRender = m_Application.GetRenderContext();
    return pRender ? pRender->GetFade() : 0.0f;
}
