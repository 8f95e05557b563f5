/*
 * Checks where the parts of a knob cell are placed and how a knob's 0 to 100 travel maps to the
 * words shown for it. The layout tests pass a record and a card list and compare the bounds and
 * cards left in them. The text tests attach a conversion to a slider and then ask that slider for
 * texts and values, so attaching has to come first. The choice tests also call the callbacks
 * placed on the badge, which move the knob by whole choices.
 */
#include "ui/widgets/KnobCells.h"

#include "ui/widgets/KnobTestSupport.h"
#include "ui/widgets/WidgetTestSupport.h"

namespace kelvo
{
namespace
{
TEST (KnobCellsAndValueTexts, ParamKnobCellPlacesCaptionKnobCardAndBadge)
{
    juce::Component parent;
    ParamKnob record;
    record.caption = makeBoldCentredLabel ("Cutoff");
    record.knob = std::make_unique<RangeArcKnob>();
    record.badge = std::make_unique<ThreeStateModButton>();
    KnobCardList cards;
    cards.add ({ 1, 2, 3, 4 });
    // For the cell at (20, 40) the caption starts 2 below the top, at 42, and is 16 high, so the
    // knob follows at 58. The card reaches 4 past the sides and 10 above the top: 20 - 4 = 16, 40
    // - 10 = 30, and 106 + 8 = 114 wide.
    layoutParamKnobCell (record, 20, 40, cards);
    EXPECT_EQ (record.caption->getBounds(), juce::Rectangle<int> (20, 42, 106, 16));
    EXPECT_EQ (record.knob->getBounds(), juce::Rectangle<int> (20, 58, 106, 61));
    EXPECT_EQ (record.card, juce::Rectangle<int> (16, 30, 114, 115));
    EXPECT_EQ (record.badge->getBounds(), juce::Rectangle<int> (16, 30, 114, 115));
    // The card is appended, so the one already in the list keeps index 0.
    ASSERT_EQ (cards.size(), 2);
    EXPECT_EQ (cards[1], record.card);
}

TEST (KnobCellsAndValueTexts, KnobCellTrimsTheControlAndNeverGivesANegativeCard)
{
    LabelledControl record;
    record.caption = makeBoldCentredLabel ("Rate");
    record.control = std::make_unique<RangeArcKnob>();
    KnobCardList cards;
    // The 10 shortens the control only, to 67 here; the card keeps its height of 115.
    layoutKnobCell (record, 5, 12, 80, 10, cards);
    EXPECT_EQ (record.caption->getBounds(), juce::Rectangle<int> (5, 14, 80, 16));
    EXPECT_EQ (record.control->getBounds(), juce::Rectangle<int> (5, 30, 80, 67));
    EXPECT_EQ (record.card, juce::Rectangle<int> (1, 2, 88, 115));
    // A width of -10 + 8 would give a card -2 wide. It stops at 0, and the empty card is still
    // appended.
    layoutKnobCell (record, 5, 12, -10, 0, cards);
    EXPECT_EQ (record.card.getWidth(), 0);
    EXPECT_EQ (cards.size(), 2);

    // A record without components still gets its card.
    LabelledControl empty;
    layoutKnobCell (empty, 0, 10, 50, 0, cards);
    EXPECT_EQ (empty.card, juce::Rectangle<int> (-4, 0, 58, 115));
}


TEST (KnobCellsAndValueTexts, TempoDivisionKnobShowsAndReadsDivisionNames)
{
    juce::Slider knob;
    knob.setRange (0.0, 100.0);
    // The names sit 10 apart on 0 to 100, and a value in between takes the nearest: 4 shows the
    // name at 0, 6 the name at 10.
    attachTempoDivisionText (knob);
    const std::pair<double, const char*> shown[] = { { 0, "1/16T" }, { 10, "1/16" }, { 50, "1/8." }, { 90, "1/2" },
                                                     { 100, "1 bar" }, { 4, "1/16T" }, { 6, "1/16" } };
    for (const auto& [value, text] : shown)
        EXPECT_EQ (knob.getTextFromValue (value), juce::String (text)) << value;

    EXPECT_DOUBLE_EQ (knob.getValueFromText ("1/8"), 40.0);
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("1 bar"), 100.0);
    // Exact names only: anything else reads as the first division.
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("1/8 "), 0.0);
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("free"), 0.0);
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("Free"), 0.0);
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("1 BAR"), 0.0);
    // It stops on the eleven divisions.
    EXPECT_DOUBLE_EQ (knob.getInterval(), 10.0);
    EXPECT_DOUBLE_EQ (knob.getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 100.0);
    // The interval set together with the texts makes the slider itself snap, so 43 lands on 40.
    knob.setValue (43.0);
    EXPECT_DOUBLE_EQ (knob.getValue(), 40.0);
}

// Unlike the slider's own reading above, this function trims the text, ignores case and hands back
// the caller's fallback when nothing matches, instead of the first division.
TEST (KnobCellsAndValueTexts, TempoDivisionFromTypedTextIgnoresCaseAndBlanks)
{
    // 17 lies on no division, so a returned fallback can't be mistaken for a match.
    const float fallback = 17.0f;
    EXPECT_FLOAT_EQ (tempoDivisionValueFromText (" 1/8 ", fallback), 40.0f);
    EXPECT_FLOAT_EQ (tempoDivisionValueFromText ("1/16T", fallback), 0.0f);
    EXPECT_FLOAT_EQ (tempoDivisionValueFromText ("1 BAR", fallback), 100.0f);
    EXPECT_FLOAT_EQ (tempoDivisionValueFromText ("1/4t", fallback), 60.0f);
    EXPECT_FLOAT_EQ (tempoDivisionValueFromText ("Free", fallback), fallback);
    EXPECT_FLOAT_EQ (tempoDivisionValueFromText ("", fallback), fallback);
    EXPECT_FLOAT_EQ (tempoDivisionValueFromText ("1/3", fallback), fallback);
}

TEST (KnobCellsAndValueTexts, SemitoneKnobsShowAndReadTwelveSemitones)
{
    LabelledControl up, down;
    up.control = std::make_unique<juce::Slider>();
    down.control = std::make_unique<juce::Slider>();
    up.control->setRange (0.0, 100.0);
    down.control->setRange (0.0, 100.0);
    // The travel of 100 covers 12 semitones, 0.12 for each unit, so 50 shows 6.0 and 150 is held
    // at 12.0. The down knob adds a minus sign, but not at zero: it shows "0.0", not "-0.0".
    attachSemitonesUpText (up);
    attachSemitonesDownText (down);
    EXPECT_EQ (up.control->getTextFromValue (50.0), "6.0");
    EXPECT_EQ (down.control->getTextFromValue (50.0), "-6.0");
    EXPECT_EQ (up.control->getTextFromValue (100.0), "12.0");
    EXPECT_EQ (up.control->getTextFromValue (150.0), "12.0");
    EXPECT_EQ (down.control->getTextFromValue (0.0), "0.0");

    // Reading goes the other way: the sign is dropped and 7 / 0.12 gives 58.33.
    EXPECT_NEAR (down.control->getValueFromText ("-7"), 7.0 / 0.12, 1.0e-9);
    EXPECT_NEAR (down.control->getValueFromText ("-7"), 58.33, 0.01);
    EXPECT_DOUBLE_EQ (down.control->getValueFromText ("7"), 0.0); // up is no direction of the down knob
    EXPECT_NEAR (up.control->getValueFromText ("7 st"), 7.0 / 0.12, 1.0e-9);
    // 20 / 0.12 is about 166.7, past the end of the range, so it is held at 100. Text without a
    // number reads as 0.
    EXPECT_DOUBLE_EQ (up.control->getValueFromText ("20"), 100.0);
    EXPECT_DOUBLE_EQ (up.control->getValueFromText ("none"), 0.0);

    ParamKnob record;
    record.knob = std::make_unique<juce::Slider>();
    record.knob->setRange (0.0, 100.0);
    attachSemitonesDownText (record);
    EXPECT_EQ (record.knob->getTextFromValue (25.0), "-3.0");
}

// The badge keeps a raw pointer to the knob. Returning the record by value doesn't break it,
// because the knob stays at its heap address while its unique_ptr moves.
ParamKnob choiceKnob()
{
    ParamKnob record;
    record.knob = std::make_unique<RangeArcKnob>();
    record.knob->setRange (0.0, 100.0);
    record.badge = std::make_unique<ThreeStateModButton>();
    record.badge->linkedKnob = record.knob.get();
    return record;
}

TEST (KnobCellsAndValueTexts, ChoiceKnobShowsNamesAndTheBadgeStepsThroughThem)
{
    auto record = choiceKnob();
    // Three names lie at 0, 50 and 100 with borders halfway, at 25 and 75. That is why 24 is still
    // Sine and 26 already Triangle.
    ParamKnob::setChoiceTexts (record, { "Sine", "Triangle", "Saw" });
    auto& knob = *record.knob;
    const std::pair<double, const char*> shown[] = { { 0, "Sine" }, { 50, "Triangle" }, { 100, "Saw" },
                                                     { 24, "Sine" }, { 26, "Triangle" }, { 76, "Saw" } };
    for (const auto& [value, text] : shown)
        EXPECT_EQ (knob.getTextFromValue (value), juce::String (text)) << value;
    EXPECT_DOUBLE_EQ (knob.getValueFromText (" triangle "), 50.0);
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("SAW"), 100.0);
    // Text that matches no name is read as a plain number.
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("75"), 75.0);

    int gestures = 0;
    // Counts drag starts, because the values alone wouldn't show whether a step was wrapped in a
    // gesture.
    struct DragCounter : juce::Slider::Listener
    {
        int& count;
        explicit DragCounter (int& c) : count (c) {}
        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragStarted (juce::Slider*) override { ++count; }
    } counter (gestures);
    knob.addListener (&counter);
    // Starts on the last name, so the first step has to wrap to 0; the next two go on to 50 and
    // 100.
    knob.setValue (100.0, juce::dontSendNotification);
    record.badge->onBodyClick();
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.0);
    record.badge->onValueLabelClick();
    EXPECT_DOUBLE_EQ (knob.getValue(), 50.0);
    record.badge->onBodyClick();
    EXPECT_DOUBLE_EQ (knob.getValue(), 100.0);
    EXPECT_EQ (gestures, 3); // each step is one host gesture
    // The counter has to leave before the knob is destroyed below; the reference knob dangles from
    // then on.
    knob.removeListener (&counter);

    // The step holds the knob weakly: once it is gone the tap does nothing.
    auto step = record.badge->onBodyClick;
    // The callback was copied out first, because resetting the badge destroys the badge's own
    // copy.
    record.badge.reset();
    record.knob.reset();
    step();
}

TEST (KnobCellsAndValueTexts, SingleOrNoChoiceKeepsTheKnob)
{
    auto record = choiceKnob();
    ParamKnob::setChoiceTexts (record, { "Only" });
    record.knob->setValue (30.0, juce::dontSendNotification);
    EXPECT_EQ (record.knob->getTextFromValue (30.0), "Only");
    EXPECT_DOUBLE_EQ (record.knob->getValueFromText ("only"), 0.0);
    // With one name the step is installed but has nowhere to go, so the knob stays at 30 and is
    // not pulled to 0.
    record.badge->onBodyClick();
    EXPECT_DOUBLE_EQ (record.knob->getValue(), 30.0);

    auto untouched = choiceKnob();
    // An empty list installs no step at all, and a record with neither knob nor badge is accepted
    // too.
    ParamKnob::setChoiceTexts (untouched, {});
    EXPECT_FALSE (static_cast<bool> (untouched.badge->onBodyClick));
    ParamKnob noKnob;
    ParamKnob::setChoiceTexts (noKnob, { "A", "B" });
}

TEST (KnobCellsAndValueTexts, EffectRateRangesOfTheExponentialRateKnobs)
{
    struct RateCase
    {
        InstrumentEffectType type;
        float minimum, ratio, maximum;
    };
    const RateCase cases[] = {
        { InstrumentEffectType::Tremolo, 0.05f, 300.0f, 15.0f },    { InstrumentEffectType::Vibrato, 0.05f, 240.0f, 12.0f },
        { InstrumentEffectType::Scanner, 0.05f, 160.0f, 8.0f },     { InstrumentEffectType::DopplerOrbit, 0.02f, 200.0f, 4.0f },
        { InstrumentEffectType::PhaseModulator, 0.03f, 400.0f, 12.0f }, { InstrumentEffectType::Panner, 0.03f, 266.667f, 8.0f },
        { InstrumentEffectType::Delay, 1.0f, 1.0f, 1.0f },          { InstrumentEffectType::None, 1.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        // The second number is the ratio of the highest to the lowest rate, not the highest rate
        // itself: for Tremolo 0.05 * 300 = 15. Types without such a range, here Delay and None,
        // give 1 and 1.
        const auto [minimum, ratio] = effectRateRange (c.type);
        EXPECT_FLOAT_EQ (minimum, c.minimum) << static_cast<int> (c.type);
        EXPECT_NEAR (ratio, c.ratio, 0.001f) << static_cast<int> (c.type);
        EXPECT_NEAR (minimum * ratio, c.maximum, 1.0e-4f) << static_cast<int> (c.type);
    }
}
} // namespace
} // namespace kelvo
