// Page buttons: which page and which button they mark, the Effects button's
// second click and its pin, the help overlay and the shared Operators page.

#include "EditorTestSupport.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Clicks are made by calling the buttons' onClick or onPowerClick handlers directly, and the
// outcome is read from the editor's page number, its visibility flags and the marks on the
// buttons. Each test starts with a new editor on page 1. The page and the overlays are state of
// the editor, while pins and parameters belong to the processor and so outlast an editor.
class EditorPageNavigation : public ::testing::Test
{
protected:
    void SetUp () override
    {
        processor = makeProcessor (false);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
    }

    // The buttons of the bar that are marked selected.
    std::vector<PageNavButton*> marked () const
    {
        std::vector<PageNavButton*> result;
        // Null entries in the bar order are skipped, so a test can compare the size of the result
        // with the number of lit buttons.
        for (auto* b : editor->navBar.buttonsInBarOrder ())
            if (b != nullptr && b->selected)
                result.push_back (b);
        return result;
    }

    // Members are destroyed in reverse order: the editor goes before the processor it was opened
    // on, and the home directory goes last.
    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

// Keeps each reported value in order, so a test can tell no write from one write. Gestures are
// ignored, but the listener interface requires the override. A spy must be removed from its
// parameter before it goes out of scope, because the processor lives longer.
struct ParameterSpy : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};

TEST_F (EditorPageNavigation, ButtonsShowTheirPagesAndMarkOnlyThemselves)
{
    auto& b = editor->navBar;
    struct Case
    {
        PageNavButton* button;
        int page;
    };
    // Operators and Routing share page 3, so the page number can't tell them apart; the marked
    // button does. Routing comes last because the check after the loop relies on its view being
    // the one left open.
    const Case cases[] = {{b.browseButton.get (), 0},    {b.keyboardButton.get (), 5}, {b.arpButton.get (), 7},
                          {b.sequencerButton.get (), 8}, {b.mainButton.get (), 1},     {b.operatorsButton.get (), 3},
                          {b.routingButton.get (), 3}};
    for (const auto& c : cases)
    {
        ASSERT_NE (c.button, nullptr);
        c.button->onClick ();
        EXPECT_EQ (editor->currentPage, c.page);
        const auto selected = marked ();
        ASSERT_EQ (selected.size (), 1u) << "page " << c.page;
        EXPECT_EQ (selected[0], c.button);
    }
    EXPECT_TRUE (editor->routingView);
    // The page stays 3 here; only the view within it changes.
    b.operatorsButton->onClick ();
    EXPECT_FALSE (editor->routingView);

    // The header's gear opens Settings and is lit there alone.
    editor->header.settingsButton->onClick ();
    EXPECT_EQ (editor->currentPage, 12);
    EXPECT_TRUE (editor->header.settingsButton->selected);
    // Settings has no button in the bar, so opening it must clear the bar's mark.
    EXPECT_TRUE (marked ().empty ());
    EXPECT_TRUE (editor->settingsViewport.isVisible ());
    EXPECT_FALSE (editor->instrumentViewport.isVisible ());
    // marked() looks at the bar only, so the gear's own mark is checked separately after leaving
    // Settings.
    b.mainButton->onClick ();
    EXPECT_FALSE (editor->header.settingsButton->selected);
}

TEST_F (EditorPageNavigation, EffectsSecondClickFlipsTheChainAndStays)
{
    auto* enabled = processor->getParameter ("effectsEnabled");
    ASSERT_NE (enabled, nullptr);
    // Reading the state first lets the test hold for either default: if the chain was on, the
    // second click must report a value below 0.5, otherwise one of at least 0.5.
    const bool before = enabled->getValue () >= 0.5f;
    ParameterSpy spy;
    enabled->addListener (&spy);

    editor->navBar.effectsButton->onClick ();
    EXPECT_EQ (editor->currentPage, 4);
    EXPECT_TRUE (spy.values.empty ()) << "the first click only switches the page";

    editor->navBar.effectsButton->onClick ();
    EXPECT_EQ (editor->currentPage, 4);
    ASSERT_EQ (spy.values.size (), 1u);
    EXPECT_EQ (spy.values[0] >= 0.5f, !before);

    // With help open the button opens the page instead of flipping.
    editor->navBar.helpButton->onClick ();
    editor->navBar.effectsButton->onClick ();
    // The count is still 1, so this click wrote nothing even though page 4 was already the current
    // page.
    EXPECT_EQ (spy.values.size (), 1u);
    EXPECT_FALSE (editor->helpVisible);
    // The spy is a local object and the parameter would otherwise keep a pointer to it.
    enabled->removeListener (&spy);
}

TEST_F (EditorPageNavigation, PinsFlipTheProcessorWithoutChangingThePage)
{
    auto& b = editor->navBar;
    ASSERT_TRUE (b.effectsButton->hasPowerToggle);
    ASSERT_TRUE (b.sequencerButton->hasPowerToggle);
    const bool effectsPin = processor->isEffectsPinned ();
    b.effectsButton->onPowerClick ();
    EXPECT_EQ (processor->isEffectsPinned (), !effectsPin);
    EXPECT_EQ (b.effectsButton->powerOn, !effectsPin);
    // Page 1 is where the editor started, so a click on the pin must not act as a click on the
    // button around it.
    EXPECT_EQ (editor->currentPage, 1);

    const bool sequencerPin = processor->isSequencerPinned ();
    b.sequencerButton->onPowerClick ();
    EXPECT_EQ (processor->isSequencerPinned (), !sequencerPin);
    EXPECT_EQ (b.sequencerButton->powerOn, !sequencerPin);
    EXPECT_EQ (editor->currentPage, 1);

    // The pins live in the processor: a new editor shows them again.
    editor.reset ();
    // The old editor is destroyed first, so nothing it held can reach the new one. Both saved
    // values date from before the clicks, hence the negation.
    editor = openEditor (*processor);
    EXPECT_EQ (editor->navBar.effectsButton->powerOn, !effectsPin);
    EXPECT_EQ (editor->navBar.sequencerButton->powerOn, !sequencerPin);
}

TEST_F (EditorPageNavigation, HelpIsAnOverlayThatMainCloses)
{
    // Starting from page 7 rather than the initial page 1 shows that help keeps the current page
    // and that Main really changes it.
    editor->navBar.arpButton->onClick ();
    editor->navBar.helpButton->onClick ();
    EXPECT_TRUE (editor->helpVisible);
    EXPECT_TRUE (editor->helpView->isVisible ());
    EXPECT_EQ (editor->currentPage, 7) << "help leaves the page as it was";
    const auto selected = marked ();
    ASSERT_EQ (selected.size (), 1u);
    // Help takes the mark from the arp button although the page number is still 7, so the mark
    // doesn't follow the page number alone.
    EXPECT_EQ (selected[0], editor->navBar.helpButton.get ());
    EXPECT_FALSE (editor->instrumentViewport.isVisible ());

    editor->navBar.mainButton->onClick ();
    EXPECT_FALSE (editor->helpVisible);
    EXPECT_FALSE (editor->helpView->isVisible ());
    EXPECT_EQ (editor->currentPage, 1);
    EXPECT_TRUE (editor->navBar.mainButton->selected);
    EXPECT_FALSE (editor->navBar.helpButton->selected);
}

TEST_F (EditorPageNavigation, ShortcutListTogglesAndAPageSwitchClosesIt)
{
    editor->toggleShortcutList ();
    EXPECT_TRUE (editor->shortcutOverlay.isVisible ());
    EXPECT_FALSE (editor->instrumentViewport.isVisible ());
    editor->toggleShortcutList ();
    EXPECT_FALSE (editor->shortcutOverlay.isVisible ());
    EXPECT_TRUE (editor->instrumentViewport.isVisible ());

    // The list is opened again so that the page switch, not a second toggle, has to close it.
    editor->toggleShortcutList ();
    editor->navBar.browseButton->onClick ();
    EXPECT_FALSE (editor->shortcutsVisible);
    EXPECT_TRUE (editor->browsePage.isVisible ());
}

TEST_F (EditorPageNavigation, PowerButtonFollowsAndFlipsPower)
{
    auto* power = processor->getParameter ("power");
    ASSERT_NE (power, nullptr);
    // Sets a known starting state for the two flips below. No message loop runs before the check,
    // so the button has to light during the write itself.
    power->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (editor->header.powerButton->lit);
    editor->header.powerButton->onClick ();
    EXPECT_LT (power->getValue (), 0.5f);
    EXPECT_FALSE (editor->header.powerButton->lit);
    editor->header.powerButton->onClick ();
    EXPECT_GE (power->getValue (), 0.5f);
}
} // namespace
} // namespace kelvo
