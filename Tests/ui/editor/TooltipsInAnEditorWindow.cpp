// Tooltips as a musician meets them: the pointer rests on a control of an
// editor in a window and the control's tooltip appears, drawn as one of the
// editor's cards; controls of pages that are not shown never answer.

#include "EditorTestSupport.h"

#include "ui/effects/EffectCardKnobs.h"
#include "ui/effects/editor/EffectsPageMembers.h"
#include "ui/widgets/ThemePalette.h"

#include <cstdlib>
#include <functional>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

class TooltipsInAnEditorWindow : public EffectsPageEditorTest
{
protected:
    void SetUp () override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display with a window manager (TooltipWindowTestsUnderXvfb)";
        EffectsPageEditorTest::SetUp ();
        if (HasFatalFailure ())
            return;
        if (editor->effectGroups.empty ())
            editor->appendEffect (InstrumentEffectType::Reverb);
        ASSERT_FALSE (editor->effectGroups.empty ());
        editor->setTopLeftPosition (40, 40);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        editor->toFront (true);
        runMessageLoop (200);
        ASSERT_NE (editor->getPeer (), nullptr);
        ASSERT_NE (editor->tooltipWindow, nullptr);
    }
    void TearDown () override
    {
        if (editor != nullptr && editor->isOnDesktop ())
            editor->removeFromDesktop ();
        EffectsPageEditorTest::TearDown ();
    }

    // Rests the pointer on the middle of the control and waits, on the
    // message loop, until a tooltip shows or well past the tooltip's delay.
    juce::String hover (juce::Component& control)
    {
        auto& tip = *editor->tooltipWindow;
        tip.hideTip ();
        // Off the editor first, so that the control is newly entered.
        moveMouse (editor->getScreenBounds ().getBottomRight () + juce::Point<int> (60, 60));
        runMessageLoop (300);
        const auto centre = pointOn (control);
        moveMouse (centre);
        pointer = editor->getLocalPoint (nullptr, centre);
        const int limit = 6 * EditorTooltipWindow::delayMilliseconds;
        for (int waited = 0; waited < limit && tip.shownTip ().isEmpty (); waited += 50)
            runMessageLoop (50);
        return tip.shownTip ();
    }

    // A point of the screen where the control itself, or a part of it, is
    // what the editor finds: its middle unless something sits over it there.
    juce::Point<int> pointOn (juce::Component& control)
    {
        const auto area = control.getScreenBounds ();
        auto hits = [&] (juce::Point<int> screen)
        {
            auto* found = editor->getComponentAt (editor->getLocalPoint (nullptr, screen));
            return found != nullptr && (found == &control || control.isParentOf (found));
        };
        if (hits (area.getCentre ()))
            return area.getCentre ();
        for (int y = area.getY () + 1; y < area.getBottom (); y += 2)
            for (int x = area.getX () + 1; x < area.getRight (); x += 2)
                if (hits ({x, y}))
                    return {x, y};
        ADD_FAILURE () << "nothing of the control can be pointed at";
        return area.getCentre ();
    }

    // As a pointing device moves it: the X server's test extension.
    static void moveMouse (juce::Point<int> screen)
    {
        const auto command = "xdotool mousemove " + juce::String (screen.x) + " " + juce::String (screen.y);
        ASSERT_EQ (std::system (command.toRawUTF8 ()), 0);
    }

    juce::Point<int> pointer;
};

// The first knob of the first card that the effects page shows (a collapsed
// card shows only some of its knobs).
size_t shownKnobIndex (FMEditor& editor)
{
    const auto& knobs = editor.effectGroups.front ()->knobs;
    for (size_t i = 0; i < knobs.size (); ++i)
        if (knobs[i].knob != nullptr && knobs[i].knob->isShowing ())
            return i;
    return 0;
}

juce::Component& effectKnob (FMEditor& editor)
{
    return *editor.effectGroups.front ()->knobs[shownKnobIndex (editor)].knob;
}

TEST_F (TooltipsInAnEditorWindow, RestingOnAControlShowsItsTooltipAsAnEditorCard)
{
    auto& card = *editor->effectGroups.front ();
    const auto knobHelp = effectKnobHelpText (card, shownKnobIndex (*editor)).second;
    ASSERT_TRUE (knobHelp.isNotEmpty ());

    struct Case
    {
        const char* what;
        std::function<juce::Component&()> control;
        juce::String tip;
    };
    const std::vector<Case> cases{
        {"dice", [this] () -> juce::Component& { return *editor->header.randomSoundButton; }, "New random sound"},
        {"page button", [this] () -> juce::Component& { return *editor->navBar.mainButton; }, "Main"},
        // The knob's face, which its modulation badge covers and answers for.
        {"effect card knob",
         [this] () -> juce::Component&
         { return *editor->effectGroups.front ()->knobs[shownKnobIndex (*editor)].badge; },
         knobHelp},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& control = c.control ();
        ASSERT_TRUE (control.isShowing ());
        const auto shown = hover (control);
        EXPECT_EQ (shown, c.tip);

        auto& tip = *editor->tooltipWindow;
        ASSERT_TRUE (tip.isVisible ());
        EXPECT_EQ (tip.getParentComponent (), editor.get ()) << "a child of the editor, not a desktop window";
        EXPECT_FALSE (tip.isOnDesktop ());
        // The card is the size the look-and-feel gives exactly this text at
        // this pointer position, inside the editor.
        EXPECT_EQ (tip.getBounds (), editor->lookAndFeel.getTooltipBounds (c.tip, pointer, editor->getLocalBounds ()));
        EXPECT_TRUE (editor->getLocalBounds ().contains (tip.getBounds ()));

        // Drawn with the toast card's fill inside its rounded outline.
        const auto image = tip.createComponentSnapshot (tip.getLocalBounds ());
        EXPECT_EQ (image.getPixelAt (4, tip.getHeight () / 2).withAlpha ((juce::uint8)255), themePalette ().cardFill);
        EXPECT_EQ (image.getPixelAt (tip.getWidth () / 2, 0).withAlpha ((juce::uint8)255),
                   editor->lookAndFeel.findColour (juce::TooltipWindow::outlineColourId));
    }
}

TEST_F (TooltipsInAnEditorWindow, ControlsOfHiddenPagesNeverAnswer)
{
    auto& knob = effectKnob (*editor);
    auto& tip = *editor->tooltipWindow;
    editor->showPage (mainPageIndex);
    runMessageLoop (50);
    ASSERT_FALSE (knob.isShowing ());

    // Wherever a control of the hidden page lies, what the window finds under
    // the pointer there never answers with that control's text (a control
    // shown there may have the same words: the header's power switch and the
    // visualization's are one function).
    const auto answering = [] (juce::Component* c) -> juce::Component*
    {
        for (; c != nullptr; c = c->getParentComponent ())
            if (auto* client = dynamic_cast<juce::TooltipClient*> (c);
                client != nullptr && client->getTooltip ().isNotEmpty ())
                return c;
        return nullptr;
    };
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            if (!c.isShowing () && client->getTooltip ().isNotEmpty () && c.getParentComponent () != nullptr &&
                !c.getScreenBounds ().isEmpty ())
            {
                const auto at = editor->getLocalPoint (nullptr, c.getScreenBounds ().getCentre ());
                if (auto* found = editor->getComponentAt (at))
                {
                    auto* answers = answering (found);
                    EXPECT_FALSE (answers == &c ||
                                  (answers == nullptr && tip.getTipFor (*found) == client->getTooltip ()))
                        << c.getName () << " at " << at.toString () << " answers through " << found->getName ();
                }
            }
        for (auto* child : c.getChildren ())
            visit (*child);
    };
    visit (*editor);
}

TEST_F (TooltipsInAnEditorWindow, APartOfAControlShowsTheControlsTooltip)
{
    // A part that takes the mouse for itself, as a knob's value box or a
    // menu button's label does, has no tooltip of its own.
    auto& dice = *editor->header.randomSoundButton;
    juce::Label part;
    dice.addAndMakeVisible (part);
    part.setBounds (dice.getLocalBounds ().reduced (2));
    auto& tip = *editor->tooltipWindow;
    EXPECT_EQ (tip.getTipFor (part), "New random sound");
    EXPECT_EQ (hover (part), "New random sound");
    // A label of the page itself has none, and none is made up for it.
    EXPECT_EQ (tip.getTipFor (editor->makerLabel), juce::String ());
    dice.removeChildComponent (&part);
}
} // namespace
} // namespace kelvo
