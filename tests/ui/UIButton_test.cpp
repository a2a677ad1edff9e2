/*
 * Checks a button inside a working canvas: which of its state entities are enabled, which events
 * it raises and in what order, which sound plays, and which properties its type registers for
 * storage. The two buttons are linked up and down, so Down takes the focus away from the tested
 * one and Up brings it back. States are compared as four-letter strings and events as a list, both
 * read after the frame that caused them or straight after a direct call.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include <rttr/type>

#include "UITestSupport.h"
#include "core/ecs/components/AudioSource.h"
#include "resources/FMODSoundReference.h"
#include "ui/UIButton.h"

namespace
{
using win32::VK_DOWN;
using win32::VK_RETURN;
using win32::VK_UP;

// Two buttons in a canvas, the first with its four state entities.
class UIButtonTest : public MenuTest
{
protected:
    // The tested button is added first and so gets the focus in the first frame. The other one has
    // no subscriptions: m_vHeard holds the events of the first alone.
    void SetUp() override
    {
        m_pCanvas = AddCanvas();
        m_pButton = AddItem<UIButton>(m_pCanvas);
        m_pOther = AddItem<UIButton>(m_pCanvas);
        m_pButton->m_pNavigationDown = m_pOther;
        m_pOther->m_pNavigationUp = m_pButton;
        for (Entity*& pState : m_aStates)
            pState = AddEntity(m_pButton->GetOwner());
        // The order of m_aStates has to match the letters in Shown, which looks the entities up by
        // index.
        m_pButton->m_pNormalObject = m_aStates[0];
        m_pButton->m_pFocusedObject = m_aStates[1];
        m_pButton->m_pPressedObject = m_aStates[2];
        m_pButton->m_pDisabledObject = m_aStates[3];
        m_pButton->m_OnFocused.Subscribe({[this](UIButton*) { m_vHeard.push_back("focused"); }, this});
        m_pButton->m_OnFocusLost.Subscribe({[this](UIButton*) { m_vHeard.push_back("focus lost"); }, this});
        m_pButton->m_OnPressed.Subscribe({[this](UIButton*) { m_vHeard.push_back("pressed"); }, this});
        m_pButton->m_OnReleased.Subscribe({[this](UIButton*) { m_vHeard.push_back("released"); }, this});
        m_pButton->m_OnClicked.Subscribe({[this](UIButton*) { m_vHeard.push_back("clicked"); }, this});
    }

    // "NFPD": which of normal, focused, pressed and disabled are enabled.
    std::string Shown() const
    {
        // Each entity keeps its place, so "-F--" means that the focused object alone is enabled,
        // and two enabled at once would show as two letters.
        std::string shown;
        for (size_t index = 0; index < m_aStates.size(); ++index)
            shown += m_aStates[index]->IsEnabled() ? "NFPD"[index] : '-';
        return shown;
    }

    // The sound the button's source plays now, by path; empty when none plays.
    std::string Playing()
    {
        // A button without a source, a source without a slot and a slot whose channel has stopped
        // all give the empty string. The null checks come first because the later calls go through
        // these pointers.
        AudioSource* pSource = m_pButton->GetAudioSource();
        AudioSource::ChannelSlot* pSlot = pSource ? pSource->GetCurrentSlot() : nullptr;
        if (!pSlot || !Audio().IsPlaying(pSlot->m_Channel))
            return {};
        return pSource->GetCurrentSound()->GetPath();
    }

    float SinkEnergy()
    {
        // Samples swing around zero and would cancel out in a plain sum, so their absolute values
        // are added. Silence gives 0.
        float energy = 0.0f;
        for (float sample : m_Sink.Pull(4410))
            energy += std::abs(sample);
        return energy;
    }

    Canvas* m_pCanvas = nullptr;
    UIButton* m_pButton = nullptr;
    UIButton* m_pOther = nullptr;
    std::array<Entity*, 4> m_aStates{};
    std::vector<std::string> m_vHeard;
};

TEST_F(UIButtonTest, EachStateShowsItsOwnObjectAndTheSoundsPlayThroughTheMixer)
{
    EXPECT_EQ(Shown(), "NFPD") << "awaking leaves the designer's flags alone";
    // All four entities start enabled; the first frame focuses the button, which then turns the
    // other three off.
    Frame();
    EXPECT_EQ(Shown(), "-F--");
    ASSERT_NE(m_pButton->GetAudioSource(), nullptr);
    EXPECT_FALSE(m_pButton->GetAudioSource()->Get3DAudio());
    Tap(VK_DOWN);
    EXPECT_EQ(Shown(), "N---");
    Tap(VK_UP);
    EXPECT_EQ(Shown(), "-F--");
    EXPECT_EQ(Playing(), UIButton::kNavigationSound);
    EXPECT_FALSE(m_pButton->GetAudioSource()->GetLooping());
    EXPECT_GT(SinkEnergy(), 1.0f);

    Press(VK_RETURN);
    EXPECT_EQ(Shown(), "--P-");
    EXPECT_EQ(Playing(), UIButton::kClickSound);
    EXPECT_GT(SinkEnergy(), 1.0f);
    // The focus has not moved since the press, so the release is followed by a click, in that
    // order.
    Release(VK_RETURN);
    EXPECT_EQ(Shown(), "-F--");
    EXPECT_EQ(m_vHeard,
              (std::vector<std::string>{"focused", "focus lost", "focused", "pressed", "released", "clicked"}));
}

TEST_F(UIButtonTest, AnUnfocusableButtonShowsDisabledAndChangesNothingAfterwards)
{
    Frame();
    Frame();
    // Drops the "focused" event of the first frame, so that the list can be checked for being
    // empty below.
    m_vHeard.clear();
    m_pButton->SetFocusable(false);
    EXPECT_EQ(Shown(), "---D");
    EXPECT_EQ(m_pCanvas->GetUIComponents(), (std::vector<UIComponent*>{m_pOther}));
    EXPECT_EQ(m_pCanvas->GetFocus(), m_pButton) << "the canvas keeps its focus";

    // The canvas still has this button as its focus, so calls can go on reaching it; direct calls
    // and a real key must both leave it as it is.
    m_pButton->OnFocus();
    m_pButton->OnPressed();
    m_pButton->OnReleased();
    m_pButton->OnClick();
    Tap(VK_RETURN);
    EXPECT_EQ(Shown(), "---D");
    EXPECT_TRUE(m_vHeard.empty());

    m_pButton->SetFocusable(true);
    EXPECT_EQ(Shown(), "N---");
    // Becoming focusable registers the button again at the end of the list, behind the other one,
    // although it was first before.
    EXPECT_EQ(m_pCanvas->GetUIComponents(), (std::vector<UIComponent*>{m_pOther, m_pButton}));
}

TEST_F(UIButtonTest, ButtonsAreStoredWithTheirLinksAndStateObjects)
{
    const rttr::type type = rttr::type::get<UIButton>();
    std::vector<std::string> labels;
    for (const rttr::property& property : type.get_properties())
        labels.push_back(property.get_name().to_string());
    // Properties registered ahead of these twelve are left out of the comparison. The subtraction
    // needs at least twelve labels.
    const std::vector<std::string> tail(labels.end() - 12, labels.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Is Focusable", "Default Focus", "Navigation Next", "Navigation Previous",
                                              "Navigation Up", "Navigation Down", "Navigation Left", "Navigation Right",
                                              "Normal Object", "Focused Object", "Pressed Object", "Disabled Object"}));
    // No frame has run, so all four objects are still enabled; "---D" can come only from the
    // setter acting at once.
    type.get_property("Is Focusable").set_value(*m_pButton, false);
    EXPECT_EQ(Shown(), "---D") << "the stored flag goes through the button's own setter";
}
} // namespace
