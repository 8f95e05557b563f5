/*
 * Looks up the help sentence for a knob from its label, and for a few labels from the effect type
 * as well. A single constant table drives both functions: the lookup scans it for an exact label
 * match, and the label listing walks it the same way, so a label added to the table shows up in
 * both at once. The wording for particular types sits outside the table and is only reached after
 * a row has matched. Nothing here changes at run time, so calls need no set-up and no particular
 * order.
 */
#include "effects/catalogue/EffectParameterHelpText.h"

namespace kelvo
{
namespace
{
// Sets the width of every row's label array. Rows such as the one starting with "Output" already
// fill all four places, so a fifth label on a row does not compile until this is raised.
constexpr int maxLabelsPerText = 4;

// Ties one sentence to the labels that share it. It has to stay a plain aggregate of pointers to
// string literals, because the table is constexpr and built with nested braces.
struct HelpRow
{
    // A shorter brace list leaves the rest value-initialised: { "Release", "Recovery" } fills
    // places 0 and 1, and 2 and 3 become null. Both loops over this array must test for null
    // before using an entry.
    const char* labels[maxLabelsPerText]; // unused entries stay null
    // Becomes a juce::String through its const char* constructor, which expects plain ASCII.
    // Typographic quotes or accented letters would need an explicit UTF-8 conversion.
    const char* text;
};

// clang-format off
constexpr const char* delayTimeText = "Delay time: how long each repeat waits before sounding. Click the knob to switch between tempo-synced note steps and free milliseconds.";
// Used for Delay alone; a Flanger's "Feedback" gets the shared row's sentence about ringing and
// resonating, which would not describe separate repeats.
constexpr const char* delayFeedbackText = "How much of each repeat is fed back in to make the next one. Low values give a single slap, high values a long trail.";
// Replaces the general "Depth" sentence for the types accepted by isModulationDepthType.
constexpr const char* modulationDepthText = "How far the modulation sweeps: low values give a gentle shimmer, high values a deep, obvious wobble.";

// One row per text, labels sharing a text on one row, in comparison order.
// "Time", "Feedback" and "Depth" hold their text for the types without a
// text of their own.
constexpr HelpRow helpRows[] = {
    { { "Time" }, "How long the effect's time-based stage lasts." },
    { { "Step" }, "Delay time as a note division of the tempo, so repeats lock to the beat. Click the knob to switch back to free milliseconds." },
    { { "Depth" }, "How strongly the effect is applied." },
    { { "Rate" }, "Speed of the effect's modulation sweep, from a slow drift to a fast flutter." },
    { { "Feedback" }, "How much of the effect's output is fed back into its own input. Higher values ring and resonate more strongly." },
    { { "Drive" }, "How hard the signal is pushed into the effect's saturating stage. Low values add gentle warmth, high values heavy distortion." },
    { { "Tone" }, "The brightness of the effect's output. Lower values sound darker, higher values brighter." },
    { { "Threshold" }, "The level at which the effect starts to act on the signal. Lower thresholds let it respond to quieter material." },
    { { "Ratio" }, "How strongly the level is changed once the signal crosses the threshold. Low ratios act gently, high ratios clamp down hard." },
    { { "Attack" }, "How quickly the effect responds when the signal rises. Short attacks catch every transient, longer ones let the start of each note through." },
    { { "Release", "Recovery" }, "How quickly the effect lets go once the signal falls again. Short releases recover fast, long ones ease back smoothly." },
    { { "Knee", "Soft Knee" }, "How gradually the effect sets in around the threshold. A hard knee acts abruptly, a soft knee eases in." },
    { { "Makeup" }, "Gain added after the processing to make up for the level the effect takes away." },
    { { "Output", "Output Trim", "Out Comp", "Output Comp" }, "Final output level of this effect, for matching its loudness to the unprocessed signal." },
    { { "Ceiling" }, "The highest level the output is allowed to reach. Peaks above it are held down." },
    { { "Input Gain" }, "Level of the signal going into the effect. More input drives the processing harder." },
    { { "Lookahead" }, "How far ahead the detector looks so it can react before a peak arrives, at the cost of a little latency." },
    { { "Hold" }, "How long the effect keeps its current state after the signal drops, before it starts to release." },
    { { "Hysteresis" }, "A gap between the opening and closing thresholds, so a signal hovering near the threshold cannot chatter on and off." },
    { { "Range" }, "The furthest the effect can move the signal. Small ranges act subtly, large ranges give the full effect." },
    { { "Stereo Link" }, "How much the left and right channels are processed together. Full link keeps the stereo image stable; less link lets each side react on its own." },
    { { "Detector", "Detector Smooth", "Envelope Smooth", "Smoothing" }, "How smoothly the level detector follows the signal. More smoothing reacts gently, less smoothing tracks every transient." },
    { { "Detector Hold" }, "How long the level detector holds on to a peak before its reading is allowed to fall." },
    { { "SC HPF", "Pre Filter" }, "A high-pass filter on the detector's own input only, so low frequencies do not dominate how much the effect reacts. The audio itself is unaffected." },
    { { "Sensitivity", "Detector Sensitivity" }, "How readily the effect responds to the incoming level. Higher sensitivity reacts to quieter signals." },
    { { "Size" }, "The apparent size of the simulated space, from a small room to a large hall." },
    { { "Decay" }, "How long the tail takes to die away. Short decays sound tight, long ones linger." },
    { { "Damping" }, "How quickly high frequencies are absorbed in the tail, the way soft surfaces dull a real room." },
    { { "Pre-Delay" }, "A short pause before the tail begins, keeping the dry attack clear of the reflections." },
    { { "Width", "Stereo Width", "Stereo Spread", "Spread" }, "How wide the effect sits in the stereo field, from centred and mono to fully spread." },
    { { "Stereo", "Stereo Offset", "Stereo Phase" }, "Offsets the right channel against the left so the effect moves differently on each side, widening the image." },
    { { "Cutoff", "Frequency", "Freq" }, "The frequency the effect is centred on." },
    { { "Resonance" }, "Emphasis at the effect's frequency. Low values sound smooth, high values ring and whistle." },
    { { "Slope" }, "How steeply the effect's filter falls away. Gentle slopes sound natural, steep ones sound focused and direct." },
    { { "Bandwidth", "Q Behavior" }, "How wide a range of frequencies each band affects. Narrow settings are precise, wide ones broad and musical." },
    { { "Low", "Bass" }, "Boost or cut of the low frequencies. Lower values thin the sound out, higher values add weight." },
    { { "Mid" }, "Boost or cut of the middle frequencies, where most of a sound's body sits." },
    { { "High", "Treble" }, "Boost or cut of the high frequencies. Lower values soften the sound, higher values add sparkle." },
    { { "Tilt", "Pivot" }, "Tilts the tonal balance around a pivot frequency, so the lows rise as the highs fall or the other way round." },
    { { "Gain", "Level" }, "The level this stage adds or takes away. Lower values are quieter, higher values louder." },
    { { "Balance" }, "Shifts the level between the left and right channels." },
    { { "Mode", "Algorithm", "Plugin", "Character" }, "Selects which variation of the effect is running. Each one has its own tonal character." },
    { { "Shape", "Wave" }, "The waveform of the effect's modulation, from a smooth sine to sharper triangle, square or saw shapes." },
    { { "Speed", "Motion Speed", "Movement", "Motion" }, "How fast the effect's movement evolves over time." },
    { { "Amount", "Motion Amount", "Strength" }, "How much of the effect is applied. Low values are subtle, high values pronounced." },
    { { "Density" }, "How many events or reflections the effect produces. Low values are sparse, high values thick." },
    { { "Voices" }, "How many delayed copies of the signal the effect layers. More voices sound thicker and lusher." },
    { { "Bit Depth" }, "Resolution the signal is requantised to. Fewer bits add the gritty noise floor of early digital gear." },
    { { "Noise", "Hiss" }, "Level of the added background noise, like the hiss of tape or a worn recording." },
    { { "Hum" }, "Level of the added mains hum, the low drone of old or poorly shielded equipment." },
    { { "Wobble", "Jitter", "Irregularity" }, "Random instability in the effect's timing, imitating worn tape or an unstable transport." },
    { { "Polarity" }, "Flips the waveform of one or both channels upside down, which can cure or create phase cancellation." },
    { { "Bass Mono" }, "Folds the low frequencies to mono below a crossover, keeping the bass solid while the rest stays wide." },
    { { "Sync" }, "Locks the effect's timing to the host tempo instead of running freely." },
    { { "Oct Up" }, "Level of the voice pitched one octave above the input." },
    { { "Oct Down" }, "Level of the voice pitched one octave below the input." },
    { { "Coarse Shift" }, "The main amount by which every frequency is shifted, up or down in hertz." },
    { { "Fine Shift", "Fine", "Fine Detune" }, "A small adjustment on top of the main setting, for exact tuning." },
    { { "Key", "Scale", "Reference" }, "Sets the musical context pitch correction snaps notes to." },
    { { "Stages" }, "How many filter stages the effect runs. More stages give more notches and a stronger, more complex sweep." },
    { { "Center" }, "The middle of the range the effect sweeps or works on. Lower settings focus on the bass, higher settings on the treble." },
    { { "Presence" }, "Lift of the upper mids that helps a sound cut through a mix." },
    { { "Headroom" }, "How much level the stage takes before it starts to clip. More headroom keeps the sound clean for longer." },
    { { "Crossfade" }, "How smoothly successive chunks of processed audio are blended together. Longer crossfades hide the seams, shorter ones keep attacks sharp." },
    { { "Window", "Grain Window", "Pitch Window" }, "The size of the chunk of audio the effect processes at a time. Shorter windows react faster, longer ones sound smoother." },
};
// clang-format on

bool isModulationDepthType (InstrumentEffectType type) noexcept
{
    // Types listed here get the sweep wording for "Depth"; a type left out falls back to the
    // table's general sentence. Adding a type changes only that one label.
    return type == InstrumentEffectType::Phaser || type == InstrumentEffectType::Flanger ||
           type == InstrumentEffectType::Chorus || type == InstrumentEffectType::Tremolo ||
           type == InstrumentEffectType::Vibrato;
}
} // namespace

// Finds the row holding the label, then lets the type override its sentence. For example, Delay
// with "Time" gives the delay wording, Reverse lookups do not exist, and Chorus with "Feedback"
// gives the shared row's text. An unmatched label, such as "time" in lower case or an empty one,
// gives an empty string.
juce::String effectParameterHelpText (InstrumentEffectType type, const juce::String& label)
{
    // A plain linear scan that stops at the first match. No label appears on two rows, so row
    // order does not affect the answer now; if one were repeated, the earlier row would win and
    // the later one would never be reached.
    for (const auto& row : helpRows)
        for (const char* known : row.labels)
        {
            // The null test comes first so that the short-circuit keeps unused places out of the
            // string comparison.
            if (known == nullptr || label != known)
                continue;
            // The overrides sit inside the match, so they depend on the table still listing their
            // labels. Without the "Time" row, Delay would get an empty string here instead of its
            // own sentence.
            if (type == InstrumentEffectType::Delay && label == "Time")
                return delayTimeText;
            // Delay has overrides for "Time" and "Feedback" only; its "Step" label, for instance,
            // goes on to the row's text.
            if (type == InstrumentEffectType::Delay && label == "Feedback")
                return delayFeedbackText;
            // Tests the type rather than the label alone, since "Depth" on other types means the
            // general strength described in the table.
            if (isModulationDepthType (type) && label == "Depth")
                return modulationDepthText;
            // Every label on the row ends here with the same sentence, so "Knee" and "Soft Knee"
            // cannot drift apart.
            return row.text;
        }
    // Reached only when no row holds the label; the empty result is what tells the caller to use
    // its own sentence.
    return {};
}

// Flattens the table into a list of labels. Each one returned is certain to get a non-empty text
// from effectParameterHelpText, whatever the type, because every branch after a match returns a
// sentence.
juce::StringArray effectParameterHelpLabels ()
{
    juce::StringArray labels;
    // Goes row by row, then left to right within a row, so "Attack" is followed by "Release",
    // "Recovery" and "Knee". Moving a row therefore changes the positions in the result, even
    // though lookups stay the same.
    for (const auto& row : helpRows)
        for (const char* known : row.labels)
            if (known != nullptr)
                labels.add (known);
    return labels;
}
} // namespace kelvo
