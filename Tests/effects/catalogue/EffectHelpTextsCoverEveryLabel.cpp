/*
 * Checks the help sentence looked up from an effect type and a knob label. Most cases compare
 * exact wording, so editing a help text means editing it here as well. Three labels change their
 * text with the effect type, some groups of labels share one text, and labels that are not known
 * give an empty result. The last test walks the published label list against the whole range of
 * type numbers to find gaps.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectParameterHelpText.h"

using namespace kelvo;

namespace
{
// Casts without a range check, which lets the loops below pass numbers just outside the range,
// such as -1 and 47.
InstrumentEffectType typeOf (int value)
{
    return static_cast<InstrumentEffectType> (value);
}
} // namespace

TEST (EffectHelpTexts, TypeDependentLabels)
{
    // Neighbouring string literals are joined by the compiler, so the space before a closing quote
    // is part of the expected text.
    const juce::String delayTime = "Delay time: how long each repeat waits before sounding. Click the knob to switch "
                                   "between tempo-synced note steps and free milliseconds.";
    const juce::String genericTime = "How long the effect's time-based stage lasts.";
    const juce::String delayFeedback = "How much of each repeat is fed back in to make the next one. Low values give a "
                                       "single slap, high values a long trail.";
    const juce::String genericFeedback =
        "How much of the effect's output is fed back into its own input. Higher values "
        "ring and resonate more strongly.";
    const juce::String modulationDepth = "How far the modulation sweeps: low values give a gentle shimmer, high values "
                                         "a deep, obvious wobble.";
    const juce::String genericDepth = "How strongly the effect is applied.";

    EXPECT_EQ (effectParameterHelpText (InstrumentEffectType::Delay, "Time"), delayTime);
    EXPECT_EQ (effectParameterHelpText (InstrumentEffectType::Delay, "Feedback"), delayFeedback);
    // Starts one below and ends one above the 0 to 46 range used in the last test, so numbers at
    // either edge must also fall back to the general wording.
    for (int type = -1; type <= 47; ++type)
    {
        // Delay is the one type with its own Time and Feedback texts, already checked above.
        if (type == toInt (InstrumentEffectType::Delay))
            continue;
        EXPECT_EQ (effectParameterHelpText (typeOf (type), "Time"), genericTime) << type;
        EXPECT_EQ (effectParameterHelpText (typeOf (type), "Feedback"), genericFeedback) << type;
    }
    for (int type = -1; type <= 47; ++type)
    {
        using T = InstrumentEffectType;
        // Five types use the sweep wording for Depth. Every other number in the loop, Delay
        // included, must get the general one.
        const bool modulation = type == toInt (T::Phaser) || type == toInt (T::Flanger) || type == toInt (T::Chorus) ||
                                type == toInt (T::Tremolo) || type == toInt (T::Vibrato);
        // The type number is added to the message because the same line runs 49 times.
        EXPECT_EQ (effectParameterHelpText (typeOf (type), "Depth"), modulation ? modulationDepth : genericDepth)
            << type;
    }
}

TEST (EffectHelpTexts, GivenTextsWordForWord)
{
    struct Case
    {
        const char* label;
        const char* text;
    };
    // Each label is looked up for a single type, Reverb, even where the label would hardly appear
    // on a reverb: the lookup does not depend on the effect really having that knob.
    const Case cases[] = {
        {"Step", "Delay time as a note division of the tempo, so repeats lock to the beat. Click the knob to switch "
                 "back to free milliseconds."},
        {"Rate", "Speed of the effect's modulation sweep, from a slow drift to a fast flutter."},
        {"Sync", "Locks the effect's timing to the host tempo instead of running freely."},
        {"Plugin", "Selects which variation of the effect is running. Each one has its own tonal character."},
        {"Out Comp", "Final output level of this effect, for matching its loudness to the unprocessed signal."},
        {"Smoothing", "How smoothly the level detector follows the signal. More smoothing reacts gently, less "
                      "smoothing tracks every transient."},
        {"Pre Filter", "A high-pass filter on the detector's own input only, so low frequencies do not dominate how "
                       "much the effect reacts. The audio itself is unaffected."},
        {"Spread", "How wide the effect sits in the stereo field, from centred and mono to fully spread."},
        {"Stereo Phase", "Offsets the right channel against the left so the effect moves differently on each side, "
                         "widening the image."},
        {"Freq", "The frequency the effect is centred on."},
        {"Motion", "How fast the effect's movement evolves over time."},
        {"Irregularity", "Random instability in the effect's timing, imitating worn tape or an unstable transport."},
        {"Reference", "Sets the musical context pitch correction snaps notes to."},
        {"Pitch Window", "The size of the chunk of audio the effect processes at a time. Shorter windows react "
                         "faster, longer ones sound smoother."},
        {"Bit Depth", "Resolution the signal is requantised to. Fewer bits add the gritty noise floor of early "
                      "digital gear."},
        {"Damping", "How quickly high frequencies are absorbed in the tail, the way soft surfaces dull a real room."},
    };
    for (const auto& c : cases)
        EXPECT_EQ (effectParameterHelpText (InstrumentEffectType::Reverb, c.label), juce::String (c.text)) << c.label;
}

TEST (EffectHelpTexts, LabelsOfOneGroupShareTheirText)
{
    // Labels in a row are synonyms and must return identical text. The first entry is the
    // reference, so adding a synonym only means appending it to its row.
    const std::vector<std::vector<const char*>> groups = {
        {"Release", "Recovery"},
        {"Bandwidth", "Q Behavior"},
        {"Output", "Output Trim", "Out Comp", "Output Comp"},
        {"Mode", "Algorithm", "Plugin", "Character"},
        {"Amount", "Motion Amount", "Strength"},
        {"Fine Shift", "Fine", "Fine Detune"},
        {"Low", "Bass"},
        {"High", "Treble"},
        {"Noise", "Hiss"},
    };
    for (const auto& group : groups)
        for (const char* label : group)
            EXPECT_EQ (effectParameterHelpText (InstrumentEffectType::Compressor, label),
                       effectParameterHelpText (InstrumentEffectType::Compressor, group.front ()))
                << label;
    // Guards the comparisons above: a lookup that returned the same text, or nothing, for every
    // label would pass all of them but fail here.
    EXPECT_NE (effectParameterHelpText (InstrumentEffectType::Compressor, "Release"),
               effectParameterHelpText (InstrumentEffectType::Compressor, "Attack"));
}

TEST (EffectHelpTexts, UnknownLabelsHaveNoText)
{
    // Matching is exact, including case and spaces: "release" and "Time " find nothing although
    // "Release" and "Time" are known.
    for (const char* label : {"release", "Mix", "", "Time ", "A", "Age", "Wow/Flutter"})
        EXPECT_TRUE (effectParameterHelpText (InstrumentEffectType::Delay, label).isEmpty ()) << label;
}

TEST (EffectHelpTexts, EveryKnownLabelHasATextForEveryType)
{
    const auto labels = effectParameterHelpLabels ();
    // Adding or removing a label means updating this count.
    EXPECT_EQ (labels.size (), 105);
    // Works on a copy, because removeDuplicates changes the array it is called on. Passing false
    // makes it case-sensitive, so labels that differ only in case count as different.
    juce::StringArray distinct (labels);
    distinct.removeDuplicates (false);
    EXPECT_EQ (distinct.size (), labels.size ());
    // The first and last entries are pinned, so new labels belong somewhere between them.
    EXPECT_EQ (labels[0], "Time");
    EXPECT_EQ (labels[labels.size () - 1], "Pitch Window");

    // 47 types times 105 labels make 4935 lookups. Each must give a non-empty text ending in a
    // full stop, whether or not that effect has such a knob.
    for (int type = 0; type <= 46; ++type)
        for (const auto& label : labels)
        {
            const auto text = effectParameterHelpText (typeOf (type), label);
            EXPECT_TRUE (text.isNotEmpty ()) << type << " " << label;
            EXPECT_TRUE (text.endsWithChar ('.')) << label;
        }
}
