/*
 * Checks where ThreeStateModButton puts its chips, value labels and captions, first with no knob
 * linked and then over a knob in the same parent. Expected rectangles are in the badge's own
 * coordinates. The fixture links the two components and lays the badge out again; its tests then
 * change the knob, the text formatter or the badge's state. Where label text grows,
 * updateValueLabels() comes before layoutLabels(), because the width follows the text already set.
 * Colours are read with findColour() or from pixels of a rendered snapshot.
 */
#include "ui/widgets/RangeArcKnob.h"
#include "ui/widgets/ThemePalette.h"
#include "ui/widgets/ThreeStateModButton.h"

#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
using Chip = ThreeStateModButton::Chip;
const juce::Colour accent (0xff349aba);

juce::Rectangle<float> chip (float x, float y) { return { x, y, 26.0f, 13.0f }; }

TEST (ThreeStateModButtonLayout, ChipsSitInTwoColumnsOfFourRows)
{
    ThreeStateModButton badge;
    badge.setSize (120, 100);
    // First row at H / 2 - 29, rows 15 apart; columns at 4 and W - 30.
    EXPECT_EQ (badge.chipRectangle (Chip::at), chip (4, 21));
    EXPECT_EQ (badge.chipRectangle (Chip::wheel), chip (4, 36));
    EXPECT_EQ (badge.chipRectangle (Chip::expression), chip (4, 51));
    EXPECT_EQ (badge.chipRectangle (Chip::slide), chip (4, 66));
    EXPECT_EQ (badge.chipRectangle (Chip::velocity), chip (90, 21));
    EXPECT_EQ (badge.chipRectangle (Chip::lfo), chip (90, 36));
    EXPECT_EQ (badge.chipRectangle (Chip::swell), chip (90, 51));
    EXPECT_EQ (badge.chipRectangle (Chip::learn), chip (90, 66));
    // Without a knob the value row is (W / 2 - 30, H - 20, 60, 16); INV ends level with it.
    EXPECT_EQ (badge.valueLabelRectangle(), juce::Rectangle<float> (30, 80, 60, 16));
    // y = 83 comes from the bottom of the value row: 80 + 16 - 13 = 83. It does not follow the 15
    // px row pitch, which would give 81.
    EXPECT_EQ (badge.chipRectangle (Chip::invert), chip (90, 83));
    // The knob square is the badge itself, and both value labels are hidden.
    EXPECT_EQ (badge.knobSquare(), juce::Rectangle<float> (0, 0, 120, 100));
    badge.updateValueLabels();
    EXPECT_FALSE (badge.valueLabel.isVisible());
    EXPECT_FALSE (badge.minValueLabel.isVisible());
    EXPECT_FALSE (badge.minCaption.isVisible());
}

// A 120 x 100 badge with a 60 x 60 knob at badge (30, 20).
class BadgeWithKnob : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parent.setSize (300, 200);
        parent.addAndMakeVisible (knob);
        parent.addAndMakeVisible (badge);
        knob.setRange (0.0, 1.0);
        // valueText is read at call time, so a test can change the shown text without replacing
        // this function. While it is empty, the value is printed with one decimal.
        knob.textFromValueFunction = [this] (double v) { return valueText.isNotEmpty() ? valueText : juce::String (v, 1); };
        knob.setValue (0.6, juce::dontSendNotification);
        badge.setBounds (20, 10, 120, 100);
        // The badge starts at (20, 10) in the parent, so in badge coordinates the knob starts at
        // (50 - 20, 30 - 10) = (30, 20) and its centre is (60, 50).
        knob.setBounds (50, 30, 60, 60);
        badge.linkedKnob = &knob;
        badge.rangeDisplay = &knob;
        badge.setAccentColour (accent);
        badge.setLiveModulation (0.2f, 0.6f);
        // setBounds() above ran while no knob was linked, so the layout from that call knows
        // nothing of the knob. This explicit call repeats it with the link in place.
        badge.resized();
    }

    // Brings the badge into a state in which the Min row appears: modulation on, a source active
    // and Min available. atActive is a plain field, so the closing updateValueLabels() call is
    // what makes the labels catch up with it.
    void showMinRow()
    {
        badge.setModulationOn (true);
        badge.atActive = true;
        badge.setMinAvailable (true);
        badge.updateValueLabels();
    }

    juce::Component parent;
    // Declared before the badge, so C++ destroys it after the badge that is linked to it.
    RangeArcKnob knob;
    ThreeStateModButton badge;
    juce::String valueText;
};

TEST_F (BadgeWithKnob, ValueLabelSpansTheKnobUntilTheMinRowShows)
{
    badge.updateValueLabels();
    EXPECT_FALSE (badge.minRowShown);
    EXPECT_EQ (badge.valueLabel.getBounds(), juce::Rectangle<int> (30, 80, 60, 16));
    EXPECT_TRUE (badge.valueLabel.isVisible());
    EXPECT_FALSE (badge.minValueLabel.isVisible());
    EXPECT_EQ (badge.valueLabel.getText(), "0.6");

    showMinRow();
    EXPECT_TRUE (badge.minRowShown);
    // The value label shrinks to 36 px but keeps its centre, 42 + 18 = 60. The 32 px Min label
    // ends at 38, which leaves a 4 px gap.
    EXPECT_EQ (badge.valueLabel.getBounds(), juce::Rectangle<int> (42, 80, 36, 16));
    EXPECT_EQ (badge.minValueLabel.getBounds(), juce::Rectangle<int> (6, 80, 32, 16));
    EXPECT_EQ (badge.minValueLabel.getText(), "0.2");
    EXPECT_TRUE (badge.minCaption.isVisible());
    // Captions sit under the unfitted rectangles, 8 px high.
    EXPECT_EQ (badge.minCaption.getBounds(), juce::Rectangle<int> (6, 96, 32, 8));
    EXPECT_EQ (badge.maxCaption.getBounds(), juce::Rectangle<int> (42, 96, 36, 8));
    EXPECT_EQ (badge.minCaption.getText(), "MIN");
    EXPECT_EQ (badge.maxCaption.getText(), "MAX");
    EXPECT_EQ (badge.chipRectangle (Chip::invert), chip (90, 83));
}

TEST_F (BadgeWithKnob, WideValueTextWidensItsLabelAroundTheCentre)
{
    valueText = "12345.678 kHz wide";
    badge.updateValueLabels();
    badge.layoutLabels();
    const float needed = badge.valueLabel.getFont().getStringWidthFloat (valueText) + 6.0f;
    // Text width depends on the font in use. If the text fitted the usual 60 px, the label would
    // have no reason to widen and the checks below would prove nothing, so the test stops here.
    ASSERT_GT (needed, 60.0f);
    const auto bounds = badge.valueLabel.getBounds();
    EXPECT_NEAR (bounds.getWidth(), needed, 3.0f);
    EXPECT_NEAR (bounds.getCentreX(), 60.0f, 3.0f);
    EXPECT_EQ (bounds.getY(), 80);
    EXPECT_EQ (bounds.getHeight(), 16);
}

TEST_F (BadgeWithKnob, OverlappingLabelsSplitTheOverlapBetweenThem)
{
    showMinRow();
    // A long Min text widens the Min label past its neighbour; the value
    // label's text still fits its 36 px.
    knob.textFromValueFunction = [] (double v) { return v < 0.3 ? juce::String ("-12345.678 dB") : juce::String ("0.6"); };
    // The knob's function formats both labels: Min at 0.2 falls below the 0.3 threshold and gets
    // the long text, the value at 0.6 gets the short one.
    badge.updateValueLabels();
    badge.layoutLabels();
    // Unfitted: Min 6..38, value 42..78; the split point is (38 + 42) / 2 = 40.
    EXPECT_NEAR (badge.minValueLabel.getRight(), 40, 1);
    EXPECT_LT (badge.minValueLabel.getX(), 6);
    // The short text needs no widening, so this label keeps its left edge at 42 and does not move
    // out to the split point at 40.
    EXPECT_EQ (badge.valueLabel.getBounds(), juce::Rectangle<int> (42, 80, 36, 16));

    // With both texts wide, the value label starts at the split point too.
    knob.textFromValueFunction = [] (double) { return juce::String ("-12345.678 dB"); };
    badge.updateValueLabels();
    badge.layoutLabels();
    const float valueNeeded = badge.valueLabel.getFont().getStringWidthFloat ("-12345.678 dB") + 6.0f;
    EXPECT_NEAR (badge.minValueLabel.getRight(), 40, 1);
    EXPECT_NEAR (badge.valueLabel.getX(), 40, 1);
    // The widened label is centred on 60 and loses only its left part at the split, so the right
    // edge still lies half the needed width from the centre.
    EXPECT_NEAR (badge.valueLabel.getRight(), 60.0f + valueNeeded * 0.5f, 3.0f);
}

TEST_F (BadgeWithKnob, KnobSquareAndModeTextFollowTheKnob)
{
    knob.setBounds (40, 30, 80, 60); // wider than high: a 60 px square centred in it
    EXPECT_EQ (badge.knobSquare(), juce::Rectangle<float> (30, 20, 60, 60));
    EXPECT_EQ (badge.modeTextRectangle(), juce::Rectangle<float> (43, 42, 34, 16));
    EXPECT_TRUE (badge.isOnKnobBody ({ 60, 50 }));
    // 29 px below the centre, just inside the 30 px radius. The point (32, 22) is 28 px away on
    // both axes, about 39.6 px in a straight line, and so falls outside.
    EXPECT_TRUE (badge.isOnKnobBody ({ 60, 79 }));
    EXPECT_FALSE (badge.isOnKnobBody ({ 32, 22 })); // the square's corner lies outside the disc

    // A vertical slider: its whole rectangle, and the mode text rides the thumb.
    knob.setSliderStyle (juce::Slider::LinearVertical);
    knob.setValue (0.25, juce::dontSendNotification);
    EXPECT_EQ (badge.knobSquare(), juce::Rectangle<float> (20, 20, 80, 60));
    const auto text = badge.modeTextRectangle();
    EXPECT_FLOAT_EQ (text.getX(), 20 + 40 - 17);
    // At 0.25 the thumb is a quarter of the way up from 80 to 20, at y = 65; half the text height
    // above that gives 57.
    EXPECT_FLOAT_EQ (text.getY(), 0.25f * (20 - 80) + 80 - 8);
    EXPECT_TRUE (badge.isOnKnobBody ({ 21, 21 }));
}

TEST_F (BadgeWithKnob, LearnChipTextsAndSizes)
{
    EXPECT_EQ (badge.learnChipText(), "LRN");
    badge.learnedController = 7;
    EXPECT_EQ (badge.learnChipText(), "C7");
    badge.learnedController = 110;
    EXPECT_EQ (badge.learnChipText(), "C110");
    // Controller 110 is still set, so this shows that a running learn takes precedence over a
    // learned number.
    badge.midiLearnActive = true;
    EXPECT_EQ (badge.learnChipText(), "...");
    EXPECT_FLOAT_EQ (ThreeStateModButton::chipFontHeight ("C7", 13.0f), 13.0f * 0.76f);
    EXPECT_FLOAT_EQ (ThreeStateModButton::chipFontHeight ("LRN", 13.0f), 13.0f * 0.76f);
    EXPECT_FLOAT_EQ (ThreeStateModButton::chipFontHeight ("...", 13.0f), 13.0f * 0.76f);
    // Four characters get a smaller font, 13 x 0.66 = 8.58 instead of 9.88.
    EXPECT_FLOAT_EQ (ThreeStateModButton::chipFontHeight ("C110", 13.0f), 13.0f * 0.66f);
}

TEST_F (BadgeWithKnob, ChipsAreLitInTheAccentAndUnlitInGrey)
{
    badge.setModulationOn (true);
    badge.atActive = true;
    badge.learnedController = 7;
    const auto image = test::snapshotOf (badge);
    // One pixel inside each chip's left edge, at mid height, away from the text.
    auto inChip = [] (juce::Rectangle<float> r) { return juce::Point<int> ((int) r.getX() + 1, (int) r.getCentreY()); };
    const auto prs = inChip (badge.chipRectangle (Chip::at));
    const auto whl = inChip (badge.chipRectangle (Chip::wheel));
    const auto learn = inChip (badge.chipRectangle (Chip::learn));
    EXPECT_TRUE (test::pixelNear (image, prs.x, prs.y, accent, 2));
    EXPECT_TRUE (test::pixelNear (image, whl.x, whl.y, juce::Colour (0xff45484d), 2));
    EXPECT_TRUE (test::pixelNear (image, learn.x, learn.y, accent, 2));

    // Off: sources unlit, an enabled learned controller stays lit.
    badge.setModulationOn (false);
    const auto off = test::snapshotOf (badge);
    EXPECT_TRUE (test::pixelNear (off, prs.x, prs.y, juce::Colour (0xff45484d), 2));
    EXPECT_TRUE (test::pixelNear (off, learn.x, learn.y, accent, 2));
    // An unavailable source draws no chip.
    badge.setAftertouchAvailable (false);
    const auto none = test::snapshotOf (badge);
    // Alpha 0 also shows that the badge paints no background of its own at this spot.
    EXPECT_EQ (none.getPixelAt (prs.x, prs.y).getAlpha(), 0);
}

TEST_F (BadgeWithKnob, LabelColoursFollowOnAndMinEdit)
{
    const auto shades = makeColourShades (accent);
    auto text = [] (juce::Label& l) { return l.findColour (juce::Label::textColourId); };
    EXPECT_EQ (text (badge.valueLabel), disabledAccentColours().base);
    EXPECT_EQ (text (badge.minValueLabel), shades.darker);
    badge.setModulationOn (true);
    EXPECT_EQ (text (badge.valueLabel), shades.light);
    showMinRow();
    badge.minValueLabel.onClick();
    ASSERT_TRUE (badge.minEditActive);
    EXPECT_EQ (text (badge.minValueLabel), shades.light);
    EXPECT_EQ (text (badge.valueLabel), shades.darker);
    EXPECT_EQ (badge.valueLabel.findColour (juce::TextEditor::highlightColourId), shades.light.withAlpha ((juce::uint8) 0x40));
    EXPECT_EQ (badge.minCaption.findColour (juce::Label::textColourId), darkenColour (accent, 0.35f));
}

TEST (ThreeStateModButtonLayout, ValueLabelsAreStyledForTyping)
{
    ThreeStateModButton badge;
    for (auto* label : { &badge.minValueLabel, &badge.valueLabel })
    {
        // A single click must not open the text editor, because the Min label uses its click to
        // start Min editing. Typing takes a double click.
        EXPECT_FALSE (label->isEditableOnSingleClick());
        EXPECT_TRUE (label->isEditableOnDoubleClick());
        EXPECT_TRUE (label->isPaintingUnclipped());
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);
        EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
        EXPECT_EQ (label->findColour (juce::Label::backgroundColourId), juce::Colour (0x00000000));
    }
    EXPECT_FLOAT_EQ (badge.minCaption.getFont().getHeight(), 8.0f);
    EXPECT_TRUE (badge.minCaption.getFont().isBold());
}
} // namespace
} // namespace kelvo
