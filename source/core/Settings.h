#pragma once
// The engine's configuration record, stored in "Settings.kms".
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <rttr/type>

enum PlatformType : int32_t
{
    PT_WINDOWS = 0,
    PT_SWITCH = 1,
    PT_ORBIS = 2,
    PT_ANDROID = 3,
};

enum RenderingAPI : int32_t
{
    RA_DIRECTX12 = 0,
    RA_OPENGL = 1,
    RA_OPENGLES = 2,
    RA_VULKAN = 3,
    RA_ORBIS = 4,
};

enum AudioAPI : int32_t
{
    AA_FMOD = 0,
    AA_OPENAL = 1,
};

class Settings
{
    RTTR_ENABLE()
public:
    Settings() = default;
    virtual ~Settings() = default;
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;

    bool IsFullscreen() const { return m_bFullscreen; }
    // Stores the flag and tells every listener, in the order they were added.
    void SetFullscreen(bool bFullscreen);
    float GetResolutionScale() const { return m_fResolutionScale; }
    // At least 0.1; a value that is not a number stores 0.1.
    // Kept between 0.1 and the scale at which the largest window still fits a render target.
    void SetResolutionScale(float fScale);
    bool IsShadowsEnabled() const { return m_bShadowsEnabled; }
    void SetShadowsEnabled(bool bEnabled) { m_bShadowsEnabled = bEnabled; }
    bool IsFXAAEnabled() const { return m_bFXAAEnabled; }
    void SetFXAAEnabled(bool bEnabled) { m_bFXAAEnabled = bEnabled; }
    bool IsVSyncEnabled() const { return m_bVSync; }
    // A window size read from a file is kept between the smallest size the window can be dragged to
    // and the largest render target the renderer can create, so a broken file cannot stop start-up.
    void ClampInitialWindowSize();
    void SetVSyncEnabled(bool bEnabled) { m_bVSync = bEnabled; }

    glm::uvec2 m_InitialWindowSize{1280, 720};
    std::vector<std::function<void(bool)>> m_OnFullscreenChanged;
    std::string m_sTitle = "Kestamor";
    std::wstring m_sAdapterName = L"Unknown";
    std::string m_sWorldFileExtension = "wld";
    std::string m_sPrefabFileExtension = "prefab";
    std::string m_sEngineAssetsPath = "Engine/Assets";
    std::string m_sFontPath = "Engine/Assets/Fonts/PressStart.spritefont";
    PlatformType m_PlatformType = PT_WINDOWS;
    RenderingAPI m_RenderApiType = RA_DIRECTX12;
    AudioAPI m_AudioApiType = AA_FMOD;
    double m_dFixedTimeStep = 1.0 / 60.0;
    double m_dFrameLimit = 0.005;
    bool m_bVSync = false;
    bool m_bAllowTearing = true;
    bool m_bFXAAEnabled = true;
    bool m_bShadowsEnabled = true;
    float m_fResolutionScale = 1.0f;
    bool m_bFullscreen = false;
};
