// The tutorial's demo effect card: remove hides and restores, the Mix
// badge switches the card off and on, the other badges do not, the preset
// arrows wrap, and the move and insert buttons change nothing.

#include "ui/editor/HelpEffectCard.h"

#include "../widgets/KnobTestSupport.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
// The switching test calls this again for its expected colours, so the card and the expectation
// come from the same values.
AccentColours testColours ()
{
    return AccentColours (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
}

// Setting the bounds in the constructor lays the card out at its design size, so each test starts
// from a finished layout without a window or a message loop.
struct DemoCard
{
    DemoCard () : card (testColours ()) { card.setBounds (0, 0, HelpEffectCard::designWidth, HelpEffectCard::designHeight); }
    HelpEffectCard card;
};

// The centre of the knob body of a badge, in the badge's coordinates.
juce::Point<float> knobBody (ThreeStateModButton& badge)
{
    return badge.knobSquare ().getCentre ();
}

TEST (HelpEffectCard, IsAChorusWithMixRateAndDepth)
{
    DemoCard d;
    auto& g = d.card.group;
    EXPECT_EQ (g.type, 5);
    EXPECT_EQ (g.slot, 1);
    EXPECT_EQ (g.name, "Chorus");
    EXPECT_TRUE (g.expanded);
    ASSERT_EQ (g.knobs.size (), 3u);
    const char* captions[] = {"CHORUS", "RATE", "DEPTH"};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (g.knobs[i].caption->getText (), captions[i]);
        EXPECT_DOUBLE_EQ (g.knobs[i].knob->getValue (), 50.0);
        EXPECT_TRUE (g.knobs[i].badge->modulationOn);
        // The knobs carry no parameter id, so the demo names no processor parameter that it could
        // change.
        EXPECT_TRUE (g.knobs[i].parameterId.isEmpty ());
        // True for the first badge alone, the one captioned CHORUS, which is the badge that
        // switches the card.
        EXPECT_EQ (g.knobs[i].badge->clickTogglesOn, i == 0);
    }
    EXPECT_EQ (g.effectSelector->text, "CHORUS");
    EXPECT_EQ (g.presetSelector->text, "WIDE");
    EXPECT_NE (g.presetSelector->previousButton, nullptr);
    EXPECT_FALSE (d.card.cardRects.isEmpty ());
}

TEST (HelpEffectCard, RemoveHidesTheCardButItselfAndASecondPressRestoresIt)
{
    DemoCard d;
    auto& g = d.card.group;
    // Counts a knob and its badge separately, so three knobs give 6 when all are shown and 0 when
    // all are hidden. It reads each component's own visible flag, which works although the card is
    // not on screen.
    auto shownKnobParts = [&g]
    {
        int shown = 0;
        for (auto& k : g.knobs)
            shown += (int)k.knob->isVisible () + (int)k.badge->isVisible ();
        return shown;
    };
    ASSERT_EQ (shownKnobParts (), 6);
    ASSERT_TRUE (g.presetSelector->isVisible ());

    g.removeButton->onClick ();
    EXPECT_TRUE (d.card.removed);
    EXPECT_EQ (shownKnobParts (), 0);
    EXPECT_FALSE (g.effectSelector->isVisible ());
    EXPECT_FALSE (g.presetSelector->isVisible ());
    EXPECT_FALSE (g.expandButton->isVisible ());
    EXPECT_TRUE (g.removeButton->isVisible ());
    // A relayout keeps it removed.
    d.card.setBounds (0, 0, 418, 151);
    // Setting bounds triggers a layout only when the size changes, so the explicit call makes sure
    // that one runs even if the card already measures 418 x 151.
    d.card.resized ();
    EXPECT_EQ (shownKnobParts (), 0);
    EXPECT_TRUE (g.removeButton->isVisible ());

    // The same button undoes the removal, which is why it had to stay visible while everything
    // else was hidden.
    g.removeButton->onClick ();
    EXPECT_FALSE (d.card.removed);
    EXPECT_EQ (shownKnobParts (), 6);
    EXPECT_TRUE (g.effectSelector->isVisible ());
    EXPECT_TRUE (g.presetSelector->isVisible ());
}

TEST (HelpEffectCard, OnlyTheMixBadgeSwitchesTheCard)
{
    DemoCard d;
    auto& g = d.card.group;
    const auto colours = testColours ();
    const auto grey = disabledAccentColours ().base;
    auto& mix = *g.knobs[0].badge;

    // Switching off has to show in the group's flag, in the badge and in the grey of the buttons.
    // The second tap must bring all of them back.
    test::tap (mix, knobBody (mix));
    EXPECT_FALSE (g.enabled);
    EXPECT_FALSE (mix.modulationOn);
    EXPECT_EQ (g.removeButton->colour, grey);
    EXPECT_EQ (g.expandButton->colour, grey);
    EXPECT_EQ (g.effectSelector->colour, grey);

    test::tap (mix, knobBody (mix));
    EXPECT_TRUE (g.enabled);
    EXPECT_TRUE (mix.modulationOn);
    EXPECT_EQ (g.removeButton->colour, colours.primary);
    EXPECT_EQ (g.effectSelector->colour, colours.primary);

    // Starts at 1 to skip the Mix badge. These badges begin switched on, so a tap that toggled
    // one, or the card, would show up as false.
    for (size_t i = 1; i < 3; ++i)
    {
        auto& badge = *g.knobs[i].badge;
        test::tap (badge, knobBody (badge));
        EXPECT_TRUE (badge.modulationOn) << i;
        EXPECT_TRUE (g.enabled) << i;
        EXPECT_EQ (g.removeButton->colour, colours.primary) << i;
    }
}

TEST (HelpEffectCard, PresetArrowsWrapAndTheMenuChoosesByItemNumber)
{
    DemoCard d;
    auto& selector = *d.card.group.presetSelector;
    // The names run WIDE, SUBTLE, DEEP, VINTAGE from index 0. The card starts on WIDE, so one step
    // back wraps from 0 to 3, and the next step forward wraps from 3 to 0.
    selector.previousButton->onClick ();
    EXPECT_EQ (selector.text, "VINTAGE");
    EXPECT_EQ (d.card.presetNameIndex, 3);
    selector.nextButton->onClick ();
    EXPECT_EQ (selector.text, "WIDE");
    const char* forward[] = {"SUBTLE", "DEEP", "VINTAGE", "WIDE"};
    for (const char* name : forward)
    {
        selector.nextButton->onClick ();
        EXPECT_EQ (selector.text, name);
    }
    // Numbers count from 0 with WIDE, so 2 is DEEP, reached directly rather than by stepping.
    d.card.choosePreset (2);
    EXPECT_EQ (selector.text, "DEEP");
    d.card.chooseEffect (3);
    EXPECT_EQ (d.card.group.effectSelector->text, "PHASER");
    // The effect name has no arrows of its own.
    EXPECT_EQ (d.card.group.effectSelector->previousButton, nullptr);
}

TEST (HelpEffectCard, MoveAndInsertChangeNothing)
{
    DemoCard d;
    auto& g = d.card.group;
    // Copies, not references, so the comparison after the presses is against the layout as it was
    // before them.
    const auto cardsBefore = d.card.cardRects;
    const auto boundsBefore = g.cardBounds;
    for (juce::Button* b : std::initializer_list<juce::Button*>{g.moveEarlierButton.get (), g.moveLaterButton.get (),
                                                                g.insertBeforeButton.get (), g.insertAfterButton.get ()})
    {
        // Calling an empty std::function throws, so a button without a handler is reported as a
        // failed check first. The buttons are there to be pressed, with a handler that leaves the
        // card as it is.
        ASSERT_TRUE (b->onClick);
        b->onClick ();
    }
    EXPECT_EQ (d.card.cardRects, cardsBefore);
    EXPECT_EQ (g.cardBounds, boundsBefore);
    EXPECT_FALSE (d.card.removed);
    EXPECT_TRUE (g.enabled);
    EXPECT_TRUE (g.expanded);
    EXPECT_EQ (g.knobs.size (), 3u);
}

TEST (HelpEffectCard, ExpandTogglesAndANarrowCardStillLaysOutAtFull114)
{
    DemoCard d;
    auto& g = d.card.group;
    g.expandButton->onClick ();
    EXPECT_FALSE (g.expanded);
    // Collapsed: the Mix knob alone.
    EXPECT_EQ (d.card.cardRects.size (), 1);
    g.expandButton->onClick ();
    EXPECT_TRUE (g.expanded);
    EXPECT_EQ (d.card.cardRects.size (), 3);

    const auto fullWidthCards = d.card.cardRects;
    // Three cells of 114 need 342, more than any of these widths, and 0 is the extreme case. The
    // cells are expected to run past the card's edge rather than shrink or wrap.
    for (const int width : {189, 150, 0})
    {
        SCOPED_TRACE (width);
        d.card.setSize (width, 151);
        d.card.resized ();
        // Three cells side by side, each 114 wide, whatever the card's width.
        ASSERT_EQ (d.card.cardRects.size (), 3);
        EXPECT_EQ (d.card.cardRects, fullWidthCards);
        // The comparison with the earlier layout would also hold if both were wrong in the same
        // way, so the spacing is checked against a fixed number too.
        EXPECT_EQ (d.card.cardRects[1].getX () - d.card.cardRects[0].getX (), 114);
    }
}
} // namespace
} // namespace kelvo
