/*
 * Supplies the layout builder with four constant row tables and the option lists that their choice
 * rows use. A choice row stores the address of a name function rather than a list, so the strings
 * are built at the first call and then shared by reference. The functions at the end hand out each
 * table as a pointer and a length, in creation order. The host group table opens its groups at
 * particular IDs from these rows, so moving a row can put a control into another group.
 */
#include "processor/GlobalParameters.h"

namespace kelvo
{
// A choice parameter's value is the position in its list, so the order here gives stored values
// their meaning: 0 is Off, 1 is All, and channel n sits at n + 1, which puts channel 16 at 17. The
// midiChannel row's default of 1 therefore starts on All.
const juce::StringArray& midiChannelNames ()
{
    // A function-local static is initialised once, even when two threads make the first call
    // together, and the reference stays valid until program exit, so callers need no copy.
    static const juce::StringArray names{"Off", "All", "1",  "2",  "3",  "4",  "5",  "6",  "7",
                                         "8",   "9",   "10", "11", "12", "13", "14", "15", "16"};
    return names;
}

// Five options give the host normalised steps of 0, 0.25, 0.5, 0.75 and 1, as the index is divided
// by the count less one. A sixth option, even at the end, would change the steps to fifths and
// alter what existing host automation selects. The expressionMode row's default of 1 is MPE Lower.
const juce::StringArray& expressionModeNames ()
{
    static const juce::StringArray names{"Standard", "MPE Lower", "MPE Upper", "Multi", "MPE Both"};
    return names;
}

// The slideMode row starts on index 1, Device. The row holds the number and not the text, so a
// name inserted before Device would turn the default into another mode.
const juce::StringArray& slideModeNames ()
{
    static const juce::StringArray names{"Off", "Device", "App Uni", "App Relative Bi"};
    return names;
}

// Shared by the atCurve and wheelCurve rows, which both start at 0, Linear. An option added here
// appears on both controls, so the code that evaluates either index has to know it.
const juce::StringArray& expressionCurveNames ()
{
    static const juce::StringArray names{"Linear", "Ease In", "Ease Out", "Ease In-Out"};
    return names;
}

// Off at 0 is the row's default. The table pairs this choice with the boolean panSpreadPitchMode,
// which also defaults to 0, so neither ordering starts switched on.
const juce::StringArray& panSpreadKeyboardModeNames ()
{
    static const juce::StringArray names{"Off", "L2R", "R2L"};
    return names;
}

// The playMode row starts at 0, Poly; the host sees the three options as 0, 0.5 and 1.
const juce::StringArray& playModeNames ()
{
    static const juce::StringArray names{"Poly", "Mono", "Legato"};
    return names;
}

namespace
{
using K = ParameterKind;
using T = ValueText;

// Floats are linear and continuous unless a row says otherwise.
// clang-format off
const ParameterRow beforeFM[] = {
    // kind, id, name, start, end, interval, skew, default, text, label, choices, meta
    { K::boolean, "power", "Power", 0, 1, 1, 1, 1, T::framework, nullptr, nullptr, false },
    { K::boolean, "effectsEnabled", "Effects Enabled", 0, 1, 1, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "volumeDb", "Main Out", -24.0f, 2.0f, 0.0f, 1.0f, 0.0f, T::oneDecimal, "dB", nullptr, false },
    { K::boolean, "masterLimiterEnabled", "Master Limiter", 0, 1, 1, 1, 1, T::framework, nullptr, nullptr, false },
    { K::mode, "volumeMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "instrumentLevelDb", "Level", -24.0f, 2.0f, 0.0f, 1.0f, 0.0f, T::oneDecimal, "dB", nullptr, false },
    { K::mode, "instrumentLevelMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::choice, "midiChannel", "MIDI", 0, 0, 0, 1, 1, T::framework, nullptr, midiChannelNames, false },
    { K::choice, "expressionMode", "Input", 0, 0, 0, 1, 1, T::framework, nullptr, expressionModeNames, false },
    { K::integer, "pitchBendRange", "Pitch Range", 1, 96, 1, 1, 2, T::framework, nullptr, nullptr, false },
    { K::integer, "mpePitchBendRange", "MPE Range", 1, 96, 1, 1, 48, T::framework, nullptr, nullptr, false },
    { K::integer, "mpeLowerMembers", "Lower Members", 1, 15, 1, 1, 15, T::framework, nullptr, nullptr, false },
    { K::integer, "mpeUpperMembers", "Upper Members", 1, 15, 1, 1, 15, T::framework, nullptr, nullptr, false },
    { K::integer, "slideController", "Slide CC", 0, 127, 1, 1, 74, T::framework, nullptr, nullptr, false },
    { K::choice, "slideMode", "Slide Mode", 0, 0, 0, 1, 1, T::framework, nullptr, slideModeNames, false },
    { K::floating, "slideRange", "Slide Range", 0.0f, 100.0f, 0.0f, 1.0f, 100.0f, T::oneDecimal, "%", nullptr, false },
    { K::floating, "tuneLock", "Tune Lock", 0.0f, 100.0f, 0.0f, 1.0f, 80.0f, T::oneDecimal, "%", nullptr, false },
    { K::floating, "attackTime", "Attack", -4.0f, 4.0f, 0.0f, 1.0f, 0.0f, T::envelopeScale, nullptr, nullptr, false },
    { K::floating, "decayTime", "Decay", -4.0f, 4.0f, 0.0f, 1.0f, 0.0f, T::envelopeScale, nullptr, nullptr, false },
    { K::floating, "sustainLevel", "Sustain Offset", -100.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::oneDecimal, "%", nullptr, false },
    { K::floating, "releaseTime", "Release", -4.0f, 4.0f, 0.0f, 1.0f, 0.0f, T::envelopeScale, nullptr, nullptr, false },
    { K::choice, "atCurve", "AT Curve", 0, 0, 0, 1, 0, T::framework, nullptr, expressionCurveNames, false },
    { K::choice, "wheelCurve", "Wheel Curve", 0, 0, 0, 1, 0, T::framework, nullptr, expressionCurveNames, false },
};
// clang-format on

// clang-format off
const ParameterRow panSpreadOrder[] = {
    { K::boolean, "panSpreadPitchMode", "Pan Spread Pitch Order", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::choice, "panSpreadKeyboardMode", "Pan Spread Keyboard Direction", 0, 0, 0, 1, 0, T::framework, nullptr, panSpreadKeyboardModeNames, false },
};
// clang-format on

// clang-format off
const ParameterRow afterFM[] = {
    { K::floating, "glideMs", "Glide", 1.0f, 500.0f, 1.0f, 0.4f, 60.0f, T::integer, "ms", nullptr, false },
    { K::mode, "glideMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::choice, "playMode", "Mode", 0, 0, 0, 1, 0, T::framework, nullptr, playModeNames, false },
    { K::floating, "velocitySensitivity", "Vel Range", 0.0f, 1.0f, 0.01f, 1.0f, 1.0f, T::velocityRange, nullptr, nullptr, false },
    { K::integer, "bend", "Transpose", -24, 24, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::mode, "bendMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "vibrato", "Vibrato", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "vibratoMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "vibratoRateHz", "Vibrato Rate", 0.1f, 12.0f, 0.1f, 1.0f, 6.0f, T::oneDecimal, "Hz", nullptr, false },
    { K::floating, "filterCutoff", "Filter Cutoff", 0.0f, 100.0f, 0.0f, 1.0f, 100.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "filterCutoffMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "filterResonance", "Filter Resonance", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "filterResonanceMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "drive", "Drive", 0.0f, 100.0f, 0.0f, 1.0f, 0.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "driveMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::boolean, "echoOn", "Delay Added", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "echoMix", "Delay", 0.0f, 100.0f, 0.0f, 1.0f, 30.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "echoMixMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "echoTimeMs", "Time", 10.0f, 1000.0f, 0.0f, 1.0f, 250.0f, T::framework, "ms", nullptr, false },
    { K::mode, "echoTimeMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "echoFeedback", "Fbk", 0.0f, 95.0f, 0.0f, 1.0f, 35.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "echoFeedbackMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::boolean, "phaserOn", "Phaser Added", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "phaserMix", "Phaser", 0.0f, 100.0f, 0.0f, 1.0f, 50.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "phaserMixMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "phaserRate", "Rate", 0.05f, 5.0f, 0.0f, 1.0f, 0.4f, T::framework, "Hz", nullptr, false },
    { K::mode, "phaserRateMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "phaserDepth", "Depth", 0.0f, 100.0f, 0.0f, 1.0f, 60.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "phaserDepthMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::boolean, "flangerOn", "Flanger Added", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "flangerMix", "Flanger", 0.0f, 100.0f, 0.0f, 1.0f, 50.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "flangerMixMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "flangerRate", "Rate", 0.05f, 5.0f, 0.0f, 1.0f, 0.25f, T::twoDecimal, "Hz", nullptr, false },
    { K::mode, "flangerRateMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "flangerDepth", "Depth", 0.0f, 100.0f, 0.0f, 1.0f, 60.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "flangerDepthMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::boolean, "reverbOn", "Reverb Added", 0, 1, 1, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "reverbMix", "Reverb", 0.0f, 100.0f, 0.0f, 1.0f, 30.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "reverbMixMode", nullptr, 0, 0, 0, 1, 0, T::framework, nullptr, nullptr, false },
    { K::floating, "reverbSize", "Size", 0.0f, 100.0f, 0.0f, 1.0f, 65.0f, T::oneDecimal, "%", nullptr, false },
    { K::mode, "reverbSizeMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::floating, "reverbDecay", "Decay", 0.1f, 10.0f, 0.0f, 1.0f, 2.5f, T::twoDecimal, "s", nullptr, false },
    { K::mode, "reverbDecayMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
};
// clang-format on

// clang-format off
const ParameterRow envelopeModes[] = {
    { K::mode, "attackMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::mode, "decayMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::mode, "sustainMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
    { K::mode, "releaseMode", nullptr, 0, 0, 0, 1, 1, T::framework, nullptr, nullptr, false },
};
// clang-format on
} // namespace

// The table ends with the two curve choices because the FM rows follow: the group table opens
// Controller Curves at atCurve and the next group, Sound, at operatorCount. A host-visible row
// appended here would join Controller Curves, whatever it controls.
GlobalParameterRows globalParametersBeforeFM ()
{
    // The length comes from the array type, so a new row needs no second edit. The rows are static
    // data, which the caller neither frees nor copies.
    return {beforeFM, std::size (beforeFM)};
}
// The pitch row has to stay first, since the group table opens Pan Spread at panSpreadPitchMode.
// With the two swapped, panSpreadKeyboardMode would land in whichever group was open before, such
// as Operator 4.
GlobalParameterRows panSpreadOrderParameters ()
{
    return {panSpreadOrder, std::size (panSpreadOrder)};
}
// Each effect's On switch leads its block because the Delay, Phaser, Flanger and Reverb groups
// open at those IDs; echoMix placed above echoOn would join Filter. The glideMs skew of 0.4, as a
// JUCE range skew, puts the middle of the control at 1 + 499 x 0.5^2.5, about 89 ms, instead of
// about 250.
GlobalParameterRows globalParametersAfterFM ()
{
    // The Mode rows of the four effect mixes default to 0, while the other Mode rows in this table
    // default to 1.
    return {afterFM, std::size (afterFM)};
}
// The envelope controls themselves are in the first table, but their Mode rows come last, unlike
// volumeMode, which shares a table with its control. Moving them up beside attackTime would shift
// the position of the parameters created after that point.
GlobalParameterRows envelopeModeParameters ()
{
    return {envelopeModes, std::size (envelopeModes)};
}
} // namespace kelvo
