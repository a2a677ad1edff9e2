/*
 * Checks how a slider turns its value into a bar cut and handle positions, how it takes new
 * values, and how held keys step it. Values are set directly, through registered properties or by
 * keys that pass through the canvas to the focused slider, and m_vChanges collects what the change
 * event reports. Key steps are limited by an interval in milliseconds, so the tests let frames
 * pass between two holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <rttr/type>

#include "UITestSupport.h"
#include "core/ecs/Transform.h"
#include "core/ecs/components/SpriteRenderer.h"
#include "resources/TextureReference.h"
#include "ui/UISlider.h"

namespace
{
using win32::VK_DOWN;
using win32::VK_LEFT;
using win32::VK_RIGHT;
using win32::VK_UP;

// A slider in a canvas, with a 200 x 20 pixel background, a bar and its three handles.
class UISliderTest : public MenuTest
{
protected:
    void SetUp() override
    {
        m_pCanvas = AddCanvas();
        Entity* pEntity = AddEntity(m_pCanvas);
        m_pSlider = pEntity->AddComponent<UISlider>();
        m_pSlider->m_pBackground = AddEntity(pEntity)->AddComponent<SpriteRenderer>();
        m_pSlider->m_pBackground->SetFile("Background.png");
        // The size is written straight into the texture's binding, because the expected handle
        // positions are fractions of 200 and 20 pixels.
        TextureGpuBinding& binding = m_pSlider->m_pBackground->GetTexture()->GetGpuBinding();
        binding.m_uiWidth = 200;
        binding.m_uiHeight = 20;
        m_pSlider->m_pBar = AddEntity(pEntity)->AddComponent<SpriteRenderer>();
        m_pSlider->m_pHandle = AddEntity(pEntity);
        m_pSlider->m_pHandleFocused = AddEntity(pEntity);
        m_pSlider->m_pHandleDisabled = AddEntity(pEntity);
        m_pSlider->m_OnValueChanged.Subscribe({[this](UISlider*, float value) { m_vChanges.push_back(value); }, this});
    }

    // "HFD": which of the plain, focused and disabled handles are enabled.
    std::string Handles() const
    {
        // "-F-" means that the focused handle alone is enabled; the letters follow the order of
        // the array below.
        std::string shown;
        const Entity* handles[] = {m_pSlider->m_pHandle, m_pSlider->m_pHandleFocused, m_pSlider->m_pHandleDisabled};
        for (size_t index = 0; index < 3; ++index)
            shown += handles[index]->IsEnabled() ? "HFD"[index] : '-';
        return shown;
    }

    // Holds the key for the frames after the one it went down in, then lets it go.
    void Hold(int32_t virtualKey, int frames)
    {
        // The frame in which the key goes down takes no step, so a hold of one frame gives one
        // step.
        Press(virtualKey);
        for (int frame = 0; frame < frames; ++frame)
            Frame();
        Release(virtualKey);
    }

    Canvas* m_pCanvas = nullptr;
    UISlider* m_pSlider = nullptr;
    std::vector<float> m_vChanges;
};

TEST_F(UISliderTest, TheLayoutCutsTheBarAndPlacesTheHandlesAtTheValue)
{
    struct Case
    {
        EOrientation m_Orientation;
        bool m_bInverted;
        float m_fBackgroundScale;
        glm::vec3 m_vHandle;
        glm::vec2 m_vCullingStart;
        glm::vec2 m_vCullingEnd;
    };
    // At the value 0.25 the vertical handle sits at 0.25 * 20 = 5, or inverted at 0.75 * 20 = 15;
    // the horizontal one at 50 or 150. A background scaled by 2 doubles 50 to 100, while the bar's
    // cut, being a fraction, stays at 0.25.
    const Case cases[] = {
        {EO_VERTICAL, false, 1.0f, {0.0f, 5.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 0.25f}},
        {EO_VERTICAL, true, 1.0f, {0.0f, 15.0f, 0.0f}, {0.0f, 0.25f}, {1.0f, 1.0f}},
        {EO_HORIZONTAL, false, 1.0f, {50.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 1.0f}},
        {EO_HORIZONTAL, true, 1.0f, {150.0f, 0.0f, 0.0f}, {0.25f, 0.0f}, {1.0f, 1.0f}},
        {EO_HORIZONTAL, false, 2.0f, {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, {0.25f, 1.0f}},
    };
    Frame();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.m_Orientation) + (test.m_bInverted ? " inverted" : "") + " scale " +
                     std::to_string(test.m_fBackgroundScale));
        m_pSlider->m_pBackground->GetTransform()->SetScale(glm::vec3(test.m_fBackgroundScale), false);
        // Setting a value equal to the current one does nothing, so the value goes to 0 first.
        // Setting 0.25 is then a real change in each case, made with the new scale and orientation
        // in place.
        m_pSlider->SetValue(0.0f);
        m_pSlider->SetOrientation(test.m_Orientation);
        m_pSlider->SetInverted(test.m_bInverted);
        m_pSlider->SetValue(0.25f);
        // All three handles are placed, enabled or not, so switching between them later shows no
        // jump.
        for (Entity* pHandle : {m_pSlider->m_pHandle, m_pSlider->m_pHandleFocused, m_pSlider->m_pHandleDisabled})
            EXPECT_EQ(pHandle->GetTransform()->GetLocalPosition(), test.m_vHandle);
        EXPECT_EQ(m_pSlider->m_pBar->m_vCullingStart, test.m_vCullingStart);
        EXPECT_EQ(m_pSlider->m_pBar->m_vCullingEnd, test.m_vCullingEnd);
        EXPECT_EQ(m_pSlider->m_pBackground->m_uiAlignment,
                  test.m_Orientation == EO_HORIZONTAL ? RA_LEFT_CENTER : RA_BOTTOM_CENTER);
    }
}

TEST_F(UISliderTest, SetValueComparesBeforeClampingAndIgnoresNaN)
{
    struct Case
    {
        float m_fStart;
        float m_fSet;
        float m_fStored;
        std::vector<float> m_vEvents;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // In the first case 1.5 differs from the stored 1.0, so the event fires with the clamped 1.0
    // although the value ends up unchanged. Setting the same value or NaN raises no event.
    const Case cases[] = {
        {1.0f, 1.5f, 1.0f, {1.0f}},
        {0.5f, -3.0f, 0.0f, {0.0f}},
        {0.5f, 0.5f, 0.5f, {}},
        {0.5f, nan, 0.5f, {}},
    };
    Frame();
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.m_fSet);
        m_pSlider->SetValue(test.m_fStart);
        // Moving to the start value may raise an event of its own, which is not part of the case.
        m_vChanges.clear();
        m_pSlider->SetValue(test.m_fSet);
        EXPECT_EQ(m_pSlider->GetValue(), test.m_fStored);
        EXPECT_EQ(m_vChanges, test.m_vEvents);
    }
    m_pSlider->SetValue(0.5f);
    m_pSlider->SetValue(nan);
    EXPECT_EQ(m_pSlider->m_pBar->m_vCullingEnd.x, 0.5f) << "the layout keeps the last real value";
}

TEST_F(UISliderTest, TheHeldKeysOfTheOrientationStepTheFocusedSlider)
{
    struct Case
    {
        EOrientation m_Orientation;
        bool m_bInverted;
        int32_t m_iKey;
        float m_fExpected;
    };
    // One step of 0.1 from 0.5 gives 0.6 or 0.4, and inverting swaps the two. Keys across the
    // slider's direction leave 0.5.
    const Case cases[] = {
        {EO_HORIZONTAL, false, VK_RIGHT, 0.6f}, {EO_HORIZONTAL, false, VK_LEFT, 0.4f},
        {EO_HORIZONTAL, false, VK_UP, 0.5f},    {EO_HORIZONTAL, true, VK_RIGHT, 0.4f},
        {EO_VERTICAL, false, VK_UP, 0.6f},      {EO_VERTICAL, false, VK_DOWN, 0.4f},
        {EO_VERTICAL, false, VK_LEFT, 0.5f},    {EO_VERTICAL, true, VK_DOWN, 0.6f},
    };
    m_pSlider->SetStepSize(0.1f);
    Frame();
    // Keys step the slider through the canvas's focus, so without it the cases below would fail
    // for another reason.
    ASSERT_TRUE(m_pSlider->IsFocused());
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.m_Orientation) + (test.m_bInverted ? " inverted, key " : ", key ") +
                     std::to_string(test.m_iKey));
        m_pSlider->SetOrientation(test.m_Orientation);
        m_pSlider->SetInverted(test.m_bInverted);
        m_pSlider->SetValue(0.5f);
        // Two frames of 16 ms make 32 ms, more than the default interval of 30, so the step of the
        // case before cannot hold back this one.
        Frame();
        Frame();
        // One held frame: a single step.
        Hold(test.m_iKey, 1);
        EXPECT_FLOAT_EQ(m_pSlider->GetValue(), test.m_fExpected);
    }
}

TEST_F(UISliderTest, StepSizeAndIntervalBoundTheSteps)
{
    const rttr::type type = rttr::type::get<UISlider>();
    // The step size is clamped to 1. A step from 0.4 would then reach 1.4 and stops at 1.0, and a
    // step back from there ends at 0.0.
    type.get_property("StepSize").set_value(*m_pSlider, 2.0f);
    EXPECT_EQ(m_pSlider->GetStepSize(), 1.0f);
    EXPECT_EQ(type.get_property("Step Interval MS").get_value(*m_pSlider).to_float(), 30.0f);
    Frame();
    m_pSlider->SetValue(0.4f);
    Hold(VK_RIGHT, 1);
    EXPECT_EQ(m_pSlider->GetValue(), 1.0f);
    Frame();
    Frame();
    Hold(VK_LEFT, 1);
    EXPECT_EQ(m_pSlider->GetValue(), 0.0f);

    // Held for a second of 16 ms frames, 100 ms apart at most ten steps are taken.
    type.get_property("StepSize").set_value(*m_pSlider, 0.01f);
    type.get_property("Step Interval MS").set_value(*m_pSlider, 100.0f);
    EXPECT_FLOAT_EQ(type.get_property("Step Interval MS").get_value(*m_pSlider).to_float(), 100.0f);
    m_vChanges.clear();
    // 62 frames of 16 ms are 992 ms. Steps fall on whole frames, and 100 ms takes seven of them,
    // or 112 ms, so fewer than ten may fit. At 0.01 a step the value stays far below 1, so each
    // step is a change and is counted.
    Hold(VK_RIGHT, 62);
    EXPECT_LE(m_vChanges.size(), 10u);
    EXPECT_GE(m_vChanges.size(), 8u);
}

TEST_F(UISliderTest, TheHandlesFollowFocusAndFocusability)
{
    Frame();
    EXPECT_EQ(Handles(), "-F-");
    // The slider loses its focused handle but not its place as the canvas's focus, which is why
    // turning it back on shows "-F-" without any navigation.
    m_pSlider->SetFocusable(false);
    EXPECT_EQ(Handles(), "--D");
    Hold(VK_RIGHT, 4);
    EXPECT_EQ(m_pSlider->GetValue(), 0.0f) << "an unfocusable slider does not step";
    m_pSlider->SetFocusable(true);
    EXPECT_EQ(Handles(), "-F-") << "the canvas kept its focus on the slider";
    // Called on the slider directly, so its handles change without the canvas moving its focus.
    m_pSlider->OnFocusLost();
    EXPECT_EQ(Handles(), "H--");
}

TEST_F(UISliderTest, AProgressBarNeverTakesTheFocusHidesItsHandlesAndStillShowsItsValue)
{
    // Set before the first frame, so the canvas finds nothing focusable when it is enabled.
    m_pSlider->SetProgressBar(true);
    Frame();
    EXPECT_FALSE(m_pSlider->IsFocusable());
    EXPECT_TRUE(m_pCanvas->GetUIComponents().empty());
    EXPECT_EQ(m_pCanvas->GetFocus(), nullptr);
    EXPECT_EQ(Handles(), "---");
    // Even when told that it has the focus, a progress bar must not step.
    m_pSlider->OnFocus();
    Hold(VK_RIGHT, 4);
    EXPECT_EQ(m_pSlider->GetValue(), 0.0f) << "the slider actions are ignored";

    m_pSlider->SetValue(0.6f);
    EXPECT_EQ(m_pSlider->m_pBar->m_vCullingEnd.x, 0.6f);
    // The bar follows the value, but the hidden handles are not placed: at 0.6 of 200 pixels this
    // one would otherwise be at 120.
    EXPECT_EQ(m_pSlider->m_pHandle->GetTransform()->GetLocalPosition(), glm::vec3(0.0f));
}
} // namespace
