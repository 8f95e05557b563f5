// The effects page frame over hand-built cards: the collapsed, full and EQ
// layouts, rows of cards, the plus badges and the outline.

#include "ui/effects/EffectsPageFrame.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
// Builds effect cards from real widgets and compares the frame's layout, visibility, colours and
// outline with exact numbers. The layout tests go through makeCard, then reparentEffectCard, then
// layoutEffectCard for one card or layoutEffectCards for a list, and read the results back from
// the widgets and from the rectangles the card keeps. The colour test and the empty outline test
// need neither a parent nor a layout pass.
const juce::Colour accent (0xff349aba);

ParamKnob makeKnob (const juce::String& caption)
{
    ParamKnob k;
    k.caption = std::make_unique<juce::Label> ("", caption);
    k.knob = std::make_unique<juce::Slider> ();
    k.badge = std::make_unique<ThreeStateModButton> ();
    // On by default, so a grey knob in a test comes from the card's state unless the test turns
    // this badge off itself.
    k.badge->modulationOn = true;
    return k;
}

// A card as the effect chain page builds it: selectors, buttons and knobs.
std::unique_ptr<EffectGroup> makeCard (int knobCount, bool withExpand = true, int type = 1)
{
    auto card = std::make_unique<EffectGroup> ();
    card->type = type;
    if (withExpand)
        card->expandButton = std::make_unique<MinimalCaretButton> (false, accent);
    card->title = std::make_unique<juce::Label> ("", "PRESET");
    card->categorySelector = std::make_unique<EffectSelectorControl> ("TIME", accent);
    card->effectSelector = std::make_unique<EffectSelectorControl> ("Delay", accent);
    card->deviceSelector = std::make_unique<EffectSelectorControl> ("Tape", accent);
    card->presetSelector = std::make_unique<EffectSelectorControl> ("PRESET", accent);
    card->removeButton = std::make_unique<MinimalCloseButton> (accent);
    card->selectorCard = std::make_unique<EffectSelectorCard> ("DELAY", accent);
    card->moveEarlierButton = std::make_unique<MinimalCaretButton> (true, accent);
    card->moveLaterButton = std::make_unique<MinimalCaretButton> (false, accent);
    card->insertAfterButton = std::make_unique<MinimalAddButton> (accent);
    card->insertBeforeButton = std::make_unique<MinimalAddButton> (accent);
    card->infoButton = std::make_unique<CardInfoButton> (accent);
    for (int i = 0; i < knobCount; ++i)
    {
        // Each knob gets an info button at the same index, so knobInfoButtons[i] belongs to
        // knobs[i].
        card->knobs.push_back (makeKnob (i == 0 ? "Mix" : "K" + juce::String (i)));
        card->knobInfoButtons.push_back (std::make_unique<CardInfoButton> (accent));
    }
    // Only type 14 carries a curve display; for other types eqDisplay stays null.
    if (type == 14)
        card->eqDisplay = std::make_unique<GraphicEqDisplay> (accent);
    return card;
}

::testing::AssertionResult at (const juce::Component* c, int x, int y, int w = 14, int h = 14)
{
    // A part the card was built without fails the expectation here instead of crashing on
    // getBounds.
    if (c == nullptr)
        return ::testing::AssertionFailure () << "missing";
    if (c->getBounds () == juce::Rectangle<int> (x, y, w, h))
        return ::testing::AssertionSuccess ();
    return ::testing::AssertionFailure () << c->getBounds ().toString ().toStdString () << " expected " << x << " "
                                          << y << " " << w << " " << h;
}

class EffectsPageFrame : public ::testing::Test
{
protected:
    juce::Component parent;
    KnobCardList cards;
};

TEST_F (EffectsPageFrame, CollapsedCardGeometry)
{
    auto card = makeCard (3);
    reparentEffectCard (*card, parent);
    // The returned 135 is where the card's space ends, 14 below the bottom edge of its rectangle
    // at 6 + 115 = 121.
    EXPECT_EQ (layoutEffectCard (*card, 30, 16, 698, cards), 16 + 119);
    auto& k = card->knobs[0];
    // The rectangle starts 4 left of and 10 above the position passed in: 30 - 4 = 26 and 16 - 10
    // = 6.
    EXPECT_EQ (k.card, juce::Rectangle<int> (26, 6, 114, 115));
    EXPECT_TRUE (at (k.knob.get (), 30, 34, 106, 61));
    EXPECT_TRUE (at (card->presetSelector.get (), 30, 8, 106, 10));
    EXPECT_TRUE (at (card->effectSelector.get (), 30, 18, 106, 16));
    // The corner buttons overhang the card by 3: this one starts at 26 - 3 and 6 - 3, and the plus
    // badge on the right ends at 129 + 14 = 143 against the card's right edge of 140.
    EXPECT_TRUE (at (card->removeButton.get (), 23, 3));
    // The caret stands 2 right of the card and is centred on its height: 26 + 114 + 2 = 142 and 6
    // + 115 / 2 - 7 = 56, with integer division.
    EXPECT_TRUE (at (card->expandButton.get (), 142, 56));
    EXPECT_TRUE (at (card->moveEarlierButton.get (), 10, 48));
    EXPECT_TRUE (at (card->moveLaterButton.get (), 10, 64));
    EXPECT_TRUE (at (card->insertAfterButton.get (), 129, 110));
    EXPECT_TRUE (at (card->insertBeforeButton.get (), 23, 110));
    EXPECT_TRUE (card->expandButton->pointsRight);
    // isVisible reads the component's own flag, not that of its parents, so these checks work
    // although the parent is never put on screen.
    EXPECT_FALSE (k.caption->isVisible ());
    EXPECT_TRUE (k.knob->isVisible ());
    EXPECT_FALSE (card->knobs[1].knob->isVisible ()) << "only the first knob shows";
    EXPECT_TRUE (card->insertAfterButton->isVisible ());
    // The bounds also take in the caret outside the card, so they reach x = 156 and not just 140.
    EXPECT_EQ (card->cardBounds, juce::Rectangle<int> (26, 6, 114, 115).getUnion ({142, 56, 14, 14}));
}

TEST_F (EffectsPageFrame, FourCollapsedCardsARowAndTheNextRow131Lower)
{
    std::vector<std::unique_ptr<EffectGroup>> list;
    for (int i = 0; i < 6; ++i)
        list.push_back (makeCard (2));
    for (auto& card : list)
        reparentEffectCard (*card, parent);
    layoutEffectCards (list, 0, 698, cards);
    // Cards stand 146 apart, so the fourth is at 30 + 3 * 146 = 468 and the fifth goes back to 30.
    const int xs[] = {30, 176, 322, 468, 30, 176};
    for (int i = 0; i < 6; ++i)
    {
        const auto& knob = list[(size_t)i]->knobs[0];
        EXPECT_EQ (knob.knob->getX (), xs[i]) << i;
        EXPECT_EQ (knob.knob->getY (), (i < 4 ? 16 : 16 + 131) + 18) << i;
        // An assertion, because the next line reads element 0 and must not run on an empty list.
        ASSERT_EQ (list[(size_t)i]->outlineRects.size (), 1u);
        EXPECT_EQ (list[(size_t)i]->outlineRects[0], knob.card);
    }
}

TEST_F (EffectsPageFrame, ExpandedCardOfSevenKnobsTakesTwoRowsAndStartsItsOwnRow)
{
    std::vector<std::unique_ptr<EffectGroup>> list;
    list.push_back (makeCard (2));
    list.push_back (makeCard (7));
    list.push_back (makeCard (2));
    list[1]->expanded = true;
    for (auto& card : list)
        reparentEffectCard (*card, parent);
    const int bottom = layoutEffectCards (list, 16, 698, cards);
    auto& expanded = *list[1];
    // The expanded card starts a new row below the first collapsed one.
    EXPECT_EQ (expanded.knobs[0].card.getY (), 147 - 10);
    // The last row of cards ends at 137 + 121 + 115 = 373 and the result is 387, the same 14 below
    // as for a collapsed card.
    EXPECT_EQ (layoutEffectCard (expanded, 30, 147, 698, cards), 147 + 216 + 24);
    EXPECT_EQ (expanded.cardBounds.getY (), 137);
    // The seventh knob opens the second row; the caret sits beside it.
    const auto seventh = expanded.knobs[6].card;
    // Six knobs fill a row, and the next row is one card height plus a gap of 6 lower: 115 + 6 =
    // 121.
    EXPECT_EQ (seventh, juce::Rectangle<int> (26, 137 + 121, 114, 115));
    EXPECT_TRUE (at (expanded.expandButton.get (), seventh.getRight () + 2, seventh.getY () + 115 / 2 - 7));
    EXPECT_TRUE (expanded.expandButton->pointsLeft);
    // And the next collapsed card starts another row.
    EXPECT_EQ (list[2]->knobs[0].knob->getX (), 30);
    EXPECT_GT (list[2]->knobs[0].card.getY (), seventh.getBottom ());
    EXPECT_GT (bottom, list[2]->knobs[0].card.getBottom ());

    // The outline steps in at the middle of the 6-unit gap between the rows.
    layoutEffectCards (list, 16, 698, cards);
    const auto outline = makeEffectCardOutline (expanded);
    EXPECT_FALSE (outline.isEmpty ());
    const auto box = outline.getBounds ();
    // The outline runs 4 outside the cards on every side, from 133 at the top to 377 at the
    // bottom.
    EXPECT_FLOAT_EQ (box.getY (), 137.0f - 4.0f);
    EXPECT_FLOAT_EQ (box.getBottom (), 137.0f + 121.0f + 115.0f + 4.0f);
    // Right of the first row's sixth card, above and below the step.
    const float step = (137.0f + 115.0f + 4.0f + 137.0f + 121.0f - 4.0f) / 2.0f;
    // The step is at (256 + 254) / 2 = 255, midway between the first row's bottom at 252 and the
    // second row's top at 258. At x = 646 the second row has no card, so y = 235 is inside the
    // outline and y = 275 outside.
    EXPECT_TRUE (outline.contains (26.0f + 5 * 114.0f + 50.0f, step - 20.0f));
    EXPECT_FALSE (outline.contains (26.0f + 5 * 114.0f + 50.0f, step + 20.0f));
}

TEST_F (EffectsPageFrame, ParametricEqCardPutsItsDisplayBesideTheSelectors)
{
    auto card = makeCard (5, false, 14);
    reparentEffectCard (*card, parent);
    EXPECT_EQ (layoutEffectCard (*card, 30, 16, 698, cards), 16 + 284);
    // Column width 698 / 6 = 116; the display ends where the 698 wide page
    // that starts 16 left of the card ends: at 14 + 698.
    EXPECT_TRUE (at (card->eqDisplay.get (), 30 + 108, 16, 14 + 698 - (30 + 108), 260));
    // The selector card takes the whole column of 116, while the selectors inside it lose 4 on
    // each side and are 108 wide.
    EXPECT_TRUE (at (card->selectorCard.get (), 26, 6, 116, 115));
    EXPECT_TRUE (at (card->categorySelector.get (), 30, 35, 108, 13));
    EXPECT_TRUE (at (card->presetSelector.get (), 30, 35 + 45, 108, 13));
    // These bounds start at the position passed in and span the full width, unlike a collapsed
    // card's, which start 4 left of and 10 above it.
    EXPECT_EQ (card->cardBounds, juce::Rectangle<int> (30, 16, 698, 260));
}

TEST_F (EffectsPageFrame, NoPlusBadgesWhenTheChainIsFull)
{
    for (bool expanded : {false, true})
    {
        auto card = makeCard (3);
        card->canInsert = false;
        card->expanded = expanded;
        reparentEffectCard (*card, parent);
        // Showing the whole card must not bring the badges back. They are checked again after the
        // layout, since either call could set their visibility.
        setEffectCardVisible (*card, true);
        EXPECT_FALSE (card->insertAfterButton->isVisible ()) << expanded;
        EXPECT_FALSE (card->insertBeforeButton->isVisible ()) << expanded;
        layoutEffectCard (*card, 30, 16, 698, cards);
        EXPECT_FALSE (card->insertAfterButton->isVisible ()) << expanded;
        EXPECT_FALSE (card->insertBeforeButton->isVisible ()) << expanded;
    }
}

TEST_F (EffectsPageFrame, OffCardIsGreyAndOwnBadgeOffStaysGrey)
{
    auto card = makeCard (2);
    card->knobs[1].badge->modulationOn = false;
    const AccentColours colours (accent, juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
    const juce::Colour grey (0xff6a6e76);
    // The second argument is the state of the chain; with it off, the card turns grey although the
    // card itself is still enabled.
    applyEffectCardState (*card, false, colours);
    EXPECT_EQ (card->title->findColour (juce::Label::textColourId), grey);
    EXPECT_EQ (card->deviceSelector->labelTextColour, grey);
    EXPECT_EQ (card->removeButton->colour, grey);
    EXPECT_EQ (card->selectorCard->colour, grey);
    EXPECT_EQ (card->knobInfoButtons[0]->colour, grey);
    // The same card is coloured again, which shows that grey is not permanent. Knob 1 keeps its
    // grey because its own badge is off.
    applyEffectCardState (*card, true, colours);
    EXPECT_EQ (card->title->findColour (juce::Label::textColourId), colours.secondary);
    EXPECT_EQ (card->removeButton->colour, colours.primary);
    EXPECT_EQ (card->knobs[0].caption->findColour (juce::Label::textColourId), colours.primary);
    EXPECT_EQ (card->knobs[1].caption->findColour (juce::Label::textColourId), grey);
    EXPECT_EQ (card->knobs[1].knob->findColour (juce::Slider::textBoxTextColourId), disabledAccentColours ().light);
    // A card of its own switched off is grey inside an enabled chain.
    card->enabled = false;
    applyEffectCardState (*card, true, colours);
    EXPECT_EQ (card->removeButton->colour, grey);
}

TEST_F (EffectsPageFrame, EmptyRectanglesGiveNoOutline)
{
    EffectGroup card;
    EXPECT_TRUE (makeEffectCardOutline (card).isEmpty ());
    // One rectangle has no width and the other no height; either counts as empty and adds nothing
    // to the outline.
    card.outlineRects = {{10, 10, 0, 50}, {10, 10, 40, 0}};
    EXPECT_TRUE (makeEffectCardOutline (card).isEmpty ());
    // The image starts fully transparent, so any alpha at (10, 10), the corner both rectangles
    // share, would come from the stroke.
    juce::Image image (juce::Image::ARGB, 50, 50, true);
    juce::Graphics g (image);
    strokeEffectCardOutline (g, card, {}, AccentColours (accent, accent, accent));
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha (), 0);
}
} // namespace
} // namespace kelvo
