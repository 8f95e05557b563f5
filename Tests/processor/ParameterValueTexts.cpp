// The value-text formats, on their own and through the real parameters.
#include <gtest/gtest.h>

#include "engine/ParameterValueText.h"
#include "processor/ArpeggiatorParameters.h"
#include "processor/FMProcessor.h"
#include "processor/SequencerParameters.h"
#include "processor/TempoAndModulationSources.h"

namespace
{
// Checks how parameter values turn into text and typed text back into values. The format and parse
// functions are first called directly, then the same formats are read through the processor's
// parameters, which shows that each ID tested is wired to the right one. textOf links the two
// levels by taking a plain value, normalising it and asking the parameter for its text. The last
// tests cover the choice lists and the tables that map an index to a tempo division. Nothing here
// sets a parameter, so the shared processor stays at its defaults.
const juce::String times (juce::CharPointer_UTF8 ("\xc3\x97"));

kelvo::FMProcessor& sharedProcessor ()
{
    static kelvo::FMProcessor processor;
    return processor;
}

// The text a parameter shows for a plain value.
juce::String textOf (const juce::String& id, float plainValue)
{
    auto* p = sharedProcessor ().getParameter (id);
    // An unknown ID yields a marker text, so the comparison fails with the ID in its message
    // instead of the test crashing on a null pointer.
    if (p == nullptr)
        return "<missing " + id + ">";
    // getText expects a normalised value, so the plain one is converted first; 100 is the longest
    // text allowed.
    return p->getText (p->convertTo0to1 (plainValue), 100);
}

struct TextCase
{
    float value;
    const char* text;
};
} // namespace

TEST (ParameterValueTexts, OneDecimalNeverShowsNegativeZero)
{
    // -0.04 rounds to zero and must lose its minus sign, while -0.06 rounds to -0.1 and keeps it.
    const TextCase cases[] = {{0.04f, "0.0"}, {-0.04f, "0.0"},   {-0.06f, "-0.1"}, {12.345f, "12.3"},
                              {0.0f, "0.0"},  {100.0f, "100.0"}, {-24.0f, "-24.0"}};
    // The second argument is the maximum length; the full texts expected here show that 0 does not
    // shorten them.
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::oneDecimalText (c.value, 0), c.text) << c.value;
}

TEST (ParameterValueTexts, TwoDecimalSnapsTinyMagnitudesToZero)
{
    // The same sign rule one digit further down: -0.004 gives 0.00, -0.006 gives -0.01.
    const TextCase cases[] = {{0.004f, "0.00"}, {-0.004f, "0.00"}, {-0.006f, "-0.01"}, {2.5f, "2.50"}, {0.25f, "0.25"}};
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::twoDecimalText (c.value, 0), c.text) << c.value;
}

TEST (ParameterValueTexts, IntegerRoundsHalvesToEven)
{
    // 2.5 and 3.5 are both exact ties and go to the even neighbours 2 and 4. -0.4 also shows no
    // minus sign.
    const TextCase cases[] = {{2.5f, "2"}, {3.5f, "4"}, {60.4f, "60"}, {-0.4f, "0"}, {499.6f, "500"}};
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::integerText (c.value, 0), c.text) << c.value;
}

TEST (ParameterValueTexts, PlainFormatsDoNotSnap)
{
    // oneDecimalText gives 0.0 for the same input, so the two formats are not interchangeable for
    // values just below zero.
    EXPECT_EQ (kelvo::plainOneDecimalText (-0.04f, 0), "-0.0");
    EXPECT_EQ (kelvo::plainOneDecimalText (120.0f, 0), "120.0");
    EXPECT_EQ (kelvo::plainTwoDecimalText (1.0f, 0), "1.00");
    EXPECT_EQ (kelvo::plainTwoDecimalText (0.125f, 0), "0.12"); // 0.125 in binary rounds down
}

TEST (ParameterValueTexts, EnvelopeScaleShowsThePowerOfTwo)
{
    // The shown factor is 2 to the power of the value: 3.3 gives 9.849, shown as 9.85, and -4
    // gives 0.0625, shown as 0.06. The larger 16.0 has one decimal instead of two.
    const TextCase cases[] = {{0.0f, "1.00"}, {3.3f, "9.85"}, {4.0f, "16.0"}, {-1.0f, "0.50"}, {-4.0f, "0.06"}};
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::envelopeScaleText (c.value, 0), times + c.text) << c.value;

    // Parsing is the inverse, a base-2 logarithm: 16 gives 4 and 0.5 gives -1. The leading sign
    // may be the real one, a plain x or absent.
    EXPECT_FLOAT_EQ (kelvo::envelopeScaleFromText (times + "2.00"), 1.0f);
    EXPECT_FLOAT_EQ (kelvo::envelopeScaleFromText ("x16.0"), 4.0f);
    EXPECT_FLOAT_EQ (kelvo::envelopeScaleFromText ("0.5"), -1.0f);
    // Zero has no finite logarithm and abc holds no number; both fall back to 0, which is a factor
    // of 1.
    EXPECT_FLOAT_EQ (kelvo::envelopeScaleFromText ("0"), 0.0f);
    EXPECT_FLOAT_EQ (kelvo::envelopeScaleFromText ("abc"), 0.0f);
}

TEST (ParameterValueTexts, VelocityRangeReadsOffAndPercent)
{
    // Only zero and below read Off. 0.004 is 0.4 percent and rounds to 0%, so a tiny active amount
    // still differs from Off.
    const TextCase cases[] = {{0.0f, "Off"}, {-0.1f, "Off"}, {1.0f, "100%"}, {0.004f, "0%"}, {0.5f, "50%"}};
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::velocityRangeText (c.value, 0), c.text) << c.value;

    // Spaces and case do not matter for Off. Numbers are percentages: 75 gives 0.75, 150 is
    // limited to 1, and text without a number gives 0.
    EXPECT_FLOAT_EQ (kelvo::velocityRangeFromText (" off "), 0.0f);
    EXPECT_FLOAT_EQ (kelvo::velocityRangeFromText ("OFF"), 0.0f);
    EXPECT_FLOAT_EQ (kelvo::velocityRangeFromText ("75 %"), 0.75f);
    EXPECT_FLOAT_EQ (kelvo::velocityRangeFromText ("150"), 1.0f);
    EXPECT_FLOAT_EQ (kelvo::velocityRangeFromText ("none"), 0.0f);
}

TEST (ParameterValueTexts, RealParametersShowTheirFormats)
{
    EXPECT_EQ (textOf ("attackTime", 0.0f), times + "1.00");
    EXPECT_EQ (textOf ("decayTime", 4.0f), times + "16.0");
    EXPECT_EQ (textOf ("releaseTime", -1.0f), times + "0.50");
    EXPECT_EQ (textOf ("velocitySensitivity", 0.0f), "Off");
    EXPECT_EQ (textOf ("velocitySensitivity", 1.0f), "100%");
    EXPECT_EQ (textOf ("reverbDecay", 2.5f), "2.50");
    EXPECT_EQ (textOf ("flangerRate", 0.25f), "0.25");
    EXPECT_EQ (textOf ("op1Ratio", 1.0f), "1.00");
    EXPECT_EQ (textOf ("op1Detune", 12.34f), "12.3");
    EXPECT_EQ (textOf ("glideMs", 60.0f), "60");
    EXPECT_EQ (textOf ("volumeDb", -0.04f), "0.0");
    EXPECT_EQ (textOf ("standaloneTempoBpm", 120.0f), "120.0");
    // The sixOperator parameters show more digits than their counterparts: three decimals here
    // against two for op1Ratio.
    EXPECT_EQ (textOf ("sixOperatorOp1Ratio", 1.0f), "1.000");
    EXPECT_EQ (textOf ("sixOperatorOp1Detune", 0.0f), "0.00");
    EXPECT_EQ (textOf ("sixOperatorOutputGain", 0.13f), "0.1300");

    // The unit is kept apart from the value text, so reverbDecay gives 2.50 and s separately.
    // attackTime has an empty label because its text already carries the sign.
    auto label = [] (const char* id) { return sharedProcessor ().getParameter (id)->getLabel (); };
    EXPECT_EQ (label ("reverbDecay"), "s");
    EXPECT_EQ (label ("op1Ratio"), "x");
    EXPECT_EQ (label ("op1Detune"), "ct");
    EXPECT_EQ (label ("volumeDb"), "dB");
    EXPECT_EQ (label ("attackTime"), "");
    EXPECT_EQ (label ("echoTimeMs"), "ms");
    EXPECT_EQ (label ("effectSlot1Mix"), "%");
}

TEST (ParameterValueTexts, TypedTextGoesThroughTheParsers)
{
    auto* attack = sharedProcessor ().getParameter ("attackTime");
    ASSERT_NE (attack, nullptr);
    // getValueForText returns a normalised value, so it is converted back to plain: a factor of
    // 2.00 becomes 1.
    EXPECT_FLOAT_EQ (attack->convertFrom0to1 (attack->getValueForText (times + "2.00")), 1.0f);

    auto* velocity = sharedProcessor ().getParameter ("velocitySensitivity");
    ASSERT_NE (velocity, nullptr);
    // The small tolerance allows for rounding on the way through the normalised value.
    EXPECT_NEAR (velocity->convertFrom0to1 (velocity->getValueForText ("75 %")), 0.75f, 1.0e-6f);
    EXPECT_FLOAT_EQ (velocity->convertFrom0to1 (velocity->getValueForText ("Off")), 0.0f);
}

TEST (ParameterValueTexts, ChoiceTextsOfTheInputAndLfoControls)
{
    auto* channel = sharedProcessor ().getParameter ("midiChannel");
    ASSERT_NE (channel, nullptr);
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (channel);
    ASSERT_NE (choice, nullptr);
    // Off, All and sixteen channels. This has to hold before the loop below reads up to index 17.
    ASSERT_EQ (choice->choices.size (), 18);
    EXPECT_EQ (choice->choices[0], "Off");
    EXPECT_EQ (choice->choices[1], "All");
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ (choice->choices[k + 1], juce::String (k));
    EXPECT_EQ (textOf ("midiChannel", 0.0f), "Off");
    EXPECT_EQ (textOf ("midiChannel", 1.0f), "All");
    EXPECT_EQ (textOf ("midiChannel", 17.0f), "16");

    // The LFO rate names its division: value / 10, halves to even.
    const TextCase rates[] = {{100.0f, "1 bar"}, {130.0f, "4 bars"}, {0.0f, "1/16T"}, {70.0f, "1/4"}};
    for (const auto& c : rates)
        EXPECT_EQ (textOf ("lfoRatePercent", c.value), c.text) << c.value;
    // The value is an index one below the number of bars, so 15 reads 16 bars.
    EXPECT_EQ (textOf ("swellBars", 15.0f), "16 bars");
    EXPECT_EQ (textOf ("seqRateDivisionIndex", 0.0f), "1/32");
    EXPECT_EQ (textOf ("arpMode", 8.0f), "Pattern");
    EXPECT_EQ (textOf ("effectSlot1Type", 22.0f), "Doppler Orbit");
}

TEST (ParameterValueTexts, DivisionTablesOfTheTempoControls)
{
    struct IndexCase
    {
        float value;
        int index;
    };
    // value / 10 rounded with halves to even, within 0..13.
    const IndexCase cases[] = {{0.0f, 0},    {15.0f, 2},   {25.0f, 2}, {35.0f, 4},
                               {100.0f, 10}, {130.0f, 13}, {-5.0f, 0}, {400.0f, 13}};
    // 25 becomes 2.5 and gives 2, where rounding halves up would give 3. 400 becomes 40 and is
    // limited to 13, the last division.
    for (const auto& c : cases)
        EXPECT_EQ (kelvo::lfoRateDivisionIndex (c.value), c.index) << c.value;

    // Names and beat lengths are separate tables matched by index, so a change to one needs the
    // same change in the other.
    ASSERT_EQ (kelvo::lfoRateDivisionNames ().size (), kelvo::numLfoRateDivisions);
    EXPECT_EQ (kelvo::lfoRateDivisionNames ()[10], "1 bar");
    // Lengths count quarter notes: one bar is 4, and the 1/16T at index 0 is a quarter beat times
    // two thirds, or 1/6.
    EXPECT_FLOAT_EQ (kelvo::lfoRateDivisionBeats[10], 4.0f);
    EXPECT_FLOAT_EQ (kelvo::lfoRateDivisionBeats[0], 1.0f / 6.0f);
    EXPECT_FLOAT_EQ (kelvo::lfoRateDivisionBeats[13], 16.0f);

    ASSERT_EQ (kelvo::sequencerRateNames ().size (), kelvo::numSequencerRates);
    EXPECT_EQ (kelvo::sequencerRateNames ()[5], "1/8");
    EXPECT_FLOAT_EQ (kelvo::sequencerRateBeats[0], 0.125f);
    EXPECT_FLOAT_EQ (kelvo::sequencerRateBeats[11], 4.0f);
    EXPECT_EQ (kelvo::arpModeNames ().size (), 9);
    EXPECT_EQ (kelvo::swellDurationNames ().size (), 16);
    EXPECT_EQ (kelvo::swellDurationNames ()[1], "2 bars");
}
