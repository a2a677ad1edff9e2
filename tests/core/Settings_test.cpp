/*
 * Checks the settings object both through RTTR reflection and through direct access. Writes by
 * reflection go through the setters, which limit values and notify listeners, whereas a plain
 * field write does neither. The window size has its own clamping call, which works on the stored
 * field.
 */
#include <gtest/gtest.h>

#include <vector>

#include <rttr/type>

#include "core/Settings.h"

TEST(Settings, ReflectedPropertiesAreTheFileKeysInOrder)
{
    std::vector<std::string> names;
    for (const rttr::property& property : rttr::type::get<Settings>().get_properties())
        names.push_back(property.get_name().to_string());
    // The names and their order are compared as one list, so renaming, adding or moving a
    // registered property fails here.
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "WorldFileExtension", "EngineAssetsPath", "FontPath", "PlatformType",
                                               "RenderApiType", "AudioApiType", "FixedTimeStep", "FrameLimit", "EnableVSync",
                                               "FXAAEnabled", "ShadowsEnabled", "ResolutionScale", "Fullscreen",
                                               "InitialWindowSize"}));
    EXPECT_EQ(rttr::type::get<RenderingAPI>().get_name(), "E_RenderingAPI");
    EXPECT_EQ(rttr::type::get<RenderingAPI>().get_enumeration().value_to_name(RA_OPENGLES), "RA_OPENGLES");
}

TEST(Settings, ResolutionScaleStaysWithinWhatTheRenderTargetsTake)
{
    const struct
    {
        float m_fGiven;
        float m_fStored;
    } cases[] = {
        {0.05f, 0.1f},
        {std::numeric_limits<float>::quiet_NaN(), 0.1f},
        {0.5f, 0.5f},
        {2.0f, 2.0f},
        {1000.0f, 2.0f},
        {std::numeric_limits<float>::infinity(), 2.0f},
        {-std::numeric_limits<float>::infinity(), 0.1f},
    };
    // The accepted range is 0.1 to 2.0, and NaN ends at the lower bound. A bare std::clamp would
    // hand NaN back, because both of its comparisons are false for it.
    for (const auto& row : cases)
    {
        Settings settings;
        rttr::type::get<Settings>().get_property("ResolutionScale").set_value(settings, row.m_fGiven);
        EXPECT_FLOAT_EQ(settings.GetResolutionScale(), row.m_fStored) << row.m_fGiven;
    }
}

TEST(Settings, FullscreenThroughReflectionTellsTheListenersButTheFieldDoesNot)
{
    Settings settings;
    std::vector<bool> heard;
    settings.m_OnFullscreenChanged.push_back([&](bool bOn) { heard.push_back(bOn); });
    rttr::type::get<Settings>().get_property("Fullscreen").set_value(settings, true);
    // Writing the field directly calls no listener, so only the earlier true is heard.
    settings.m_bFullscreen = false;
    EXPECT_EQ(heard, std::vector<bool>{true});
}

TEST(Settings, InitialWindowSizeIsKeptWithinWhatTheWindowAndRendererCanTake)
{
    struct Case
    {
        glm::uvec2 stored;
        glm::uvec2 kept;
    };
    // Each axis is limited on its own, to 320 through 8192 across and 200 through 8192 down: 100 x
    // 5000 becomes 320 x 5000, without keeping the aspect ratio.
    for (const Case& testCase : {Case{{1280, 720}, {1280, 720}}, Case{{0, 0}, {320, 200}}, Case{{100000, 100000}, {8192, 8192}},
                                 Case{{100, 5000}, {320, 5000}}})
    {
        Settings settings;
        settings.m_InitialWindowSize = testCase.stored;
        settings.ClampInitialWindowSize();
        EXPECT_EQ(settings.m_InitialWindowSize, testCase.kept) << testCase.stored.x << " x " << testCase.stored.y;
    }
}
