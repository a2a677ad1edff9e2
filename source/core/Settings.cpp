/*
 * Applies the rules for settings whose values need more than plain storage, and registers the
 * record with RTTR so that it can be loaded and saved by property name. Properties registered with
 * a getter and setter pass through the setter, so a loaded resolution scale is bounded at once.
 * Those registered as fields are written directly, which is why Application::StartUp calls
 * ClampInitialWindowSize after loading.
 */
#include "core/Settings.h"
#include "core/serialization/TypedAccess.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <glm/common.hpp>

#include <rttr/registration>

void Settings::SetFullscreen(bool bFullscreen)
{
    // The flag is stored first, so a listener that calls IsFullscreen sees the new value. Setting
    // the same value again still notifies. A listener must not add or remove listeners here,
    // because changing the vector can invalidate the running loop.
    m_bFullscreen = bFullscreen;
    for (const auto& listener : m_OnFullscreenChanged)
        listener(bFullscreen);
}

namespace
{
// Bounds the initial window and also sets the largest resolution scale: doubling it to 16384 would
// lower that scale from 2 to 1.
constexpr uint32_t kLargestWindowSide = 8192;
// The largest side of a texture the graphics device must be able to create.
constexpr uint32_t kLargestRenderTargetSide = 16384;
} // namespace

void Settings::ClampInitialWindowSize()
{
    constexpr glm::uvec2 kSmallest{320, 200};
    constexpr glm::uvec2 kLargest{kLargestWindowSide, kLargestWindowSide};
    // Each side is clamped separately, so the proportions may change: 100 x 9000 becomes 320 x
    // 8192.
    m_InitialWindowSize = glm::clamp(m_InitialWindowSize, kSmallest, kLargest);
}

void Settings::SetResolutionScale(float fScale)
{
    // The passes rendered at this fraction of the window stay within a render target's largest side
    // even for the largest window.
    constexpr float kLargestScale = static_cast<float>(kLargestRenderTargetSide) / kLargestWindowSide;
    // The largest scale is 16384 / 8192 = 2. NaN is tested first because its comparisons are false
    // and std::clamp would return it unchanged; infinities clamp normally, to 2 or 0.1.
    m_fResolutionScale = std::isnan(fScale) ? 0.1f : std::clamp(fScale, 0.1f, kLargestScale);
}

// RTTR runs this during static initialisation. The strings are the names reflection looks up, so
// renaming one stops existing files from matching it.
RTTR_REGISTRATION
{
    using namespace rttr;
    registration::enumeration<PlatformType>("E_PlatformType")(
        value("PT_WINDOWS", PT_WINDOWS), value("PT_SWITCH", PT_SWITCH), value("PT_ORBIS", PT_ORBIS),
        value("PT_ANDROID", PT_ANDROID));
    registration::enumeration<RenderingAPI>("E_RenderingAPI")(
        value("RA_DIRECTX12", RA_DIRECTX12), value("RA_OPENGL", RA_OPENGL), value("RA_OPENGLES", RA_OPENGLES),
        value("RA_VULKAN", RA_VULKAN), value("RA_ORBIS", RA_ORBIS));
    registration::enumeration<AudioAPI>("E_AudioAPI")(value("AA_FMOD", AA_FMOD), value("AA_OPENAL", AA_OPENAL));

    // The order of the properties is the order of the keys in the file.
    registration::class_<Settings>("Settings")
        .constructor<>()
        .KM_PROPERTY("Title", (&Settings::m_sTitle))
        .KM_PROPERTY("WorldFileExtension", (&Settings::m_sWorldFileExtension))
        .KM_PROPERTY("EngineAssetsPath", (&Settings::m_sEngineAssetsPath))
        .KM_PROPERTY("FontPath", (&Settings::m_sFontPath))
        .property("PlatformType", &Settings::m_PlatformType)
        .property("RenderApiType", &Settings::m_RenderApiType)
        .property("AudioApiType", &Settings::m_AudioApiType)
        .KM_PROPERTY("FixedTimeStep", (&Settings::m_dFixedTimeStep))
        .KM_PROPERTY("FrameLimit", (&Settings::m_dFrameLimit))
        .KM_PROPERTY("EnableVSync", (&Settings::IsVSyncEnabled, &Settings::SetVSyncEnabled))
        .KM_PROPERTY("FXAAEnabled", (&Settings::IsFXAAEnabled, &Settings::SetFXAAEnabled))
        .KM_PROPERTY("ShadowsEnabled", (&Settings::IsShadowsEnabled, &Settings::SetShadowsEnabled))
        .KM_PROPERTY("ResolutionScale", (&Settings::GetResolutionScale, &Settings::SetResolutionScale))
        .KM_PROPERTY("Fullscreen", (&Settings::IsFullscreen, &Settings::SetFullscreen))
        .KM_PROPERTY("InitialWindowSize", (&Settings::m_InitialWindowSize));
}
