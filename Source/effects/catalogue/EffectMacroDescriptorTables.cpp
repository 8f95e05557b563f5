/*
 * Supplies the default texts of the macro knobs from two constant tables that are searched by type
 * number. The first table has one row per type with the labels of knobs A and B; the second has
 * one row for each further knob, with option texts where the knob is a choice. The label functions
 * return the first matching row's text or a fallback letter, while effectExtraMacros gathers the
 * matching rows into a new list. The tables are never modified, and the calls share no other
 * state, so they can be made in any order.
 */
#include "effects/catalogue/EffectMacroDescriptor.h"

// Default labels of the macro knobs of every effect type, and the further
// knobs C..P each type presents, with the option texts of its choice knobs.

namespace kelvo
{
namespace
{
// Knobs A and B are kept apart from the further knobs because each catalogue type has this pair,
// while the number of further knobs runs from none (types 14 and 17) to fourteen (type 8, with a
// row for each letter from C to P).
struct MacroLabelRow
{
    // A plain number rather than an enumerator, compared directly with the type passed in. The
    // compiler cannot notice a wrong number, so a changed type numbering has to be carried over by
    // hand, here and in the descriptor rows.
    int type;
    const char* a;
    // May be an empty string, as for type 17. That is a real label and is returned as it stands;
    // it does not bring up the fallback letter.
    const char* b;
};

// Sized for the longest option list, the Algorithm knob of type 3, which fills all eight entries.
// A ninth option in a row does not compile until this number is raised; raising it only adds null
// entries to the other rows.
constexpr int maxMacroChoices = 8;

// One further knob of one type. A row holds only texts and the type number, with no range, unit or
// default value, so it decides how a knob is presented and not what it does.
struct MacroDescriptorRow
{
    // Several rows share a number, one for each knob of that type. A type without rows is allowed
    // and simply yields no further knobs.
    int type;
    // Identifies the knob within its type. Letters may be skipped: type 1 goes from E to G, and
    // type 20 starts at F. A knob's place in the result therefore does not tell its letter.
    const char* letter;
    // Can be empty, as for knob F of types 15, 16 and 45, and need not be unique: type 12 uses
    // Character for both E and G. Look a knob up by its letter, not by this text. Keep the text to
    // plain ASCII, since juce::String does not accept other characters from a char pointer.
    const char* label;
    // The order is part of the meaning, because a choice is stored as a percentage of its place in
    // the list. With five options, as in the Shape knob of type 8, Square is option 2 and is
    // stored as 100 * 2 / 4 = 50. Reordering the texts would make a stored 50 name something else.
    const char* choices[maxMacroChoices]; // unused entries stay null
};

// clang-format off
// One row per type of the catalogue, in type order.
constexpr MacroLabelRow macroLabelRows[] = {
    { 1, "Step", "Feedback" }, // Delay
    { 2, "Size", "Decay" }, // Reverb
    { 3, "Rate", "Depth" }, // Phaser
    { 4, "Rate", "Depth" }, // Flanger
    { 5, "Rate", "Depth" }, // Chorus
    { 6, "Spread", "Wobble" }, // Doubler
    { 7, "Speed", "Depth" }, // Rotary Speaker
    { 8, "Rate", "Depth" }, // Tremolo
    { 9, "Freq", "Drive" }, // Ring Mod
    { 10, "Oct Up", "Oct Down" }, // Pitch Shift
    { 11, "Sustain", "Level" }, // Compressor
    { 12, "Drive", "Tone" }, // Distortion
    { 13, "Cutoff", "Resonance" }, // Filter
    { 14, "Low", "High" }, // Parametric EQ
    { 15, "Threshold", "Release" }, // Noise Gate
    { 16, "Ceiling", "Gain" }, // Limiter
    { 17, "Bit Depth", "" }, // Bitcrusher
    { 18, "Width", "Bass Mono" }, // Stereo Width
    { 19, "Rate", "Depth" }, // Vibrato
    { 20, "Coarse Shift", "Fine Shift" }, // Frequency Shifter
    { 21, "Rate", "Depth" }, // Scanner
    { 22, "Speed", "Doppler" }, // Doppler Orbit
    { 23, "Rate", "Depth" }, // Phase Modulator
    { 24, "Delay", "Feedback" }, // Comb Modulator
    { 25, "Voice 1 Interval", "Voice 2 Interval" }, // Pitch Harmony
    { 26, "Sub -1 Level", "Sub -2 Level" }, // Octaver
    { 27, "Drive", "Tone" }, // Saturation
    { 28, "Input Gain", "Tone" }, // Amp / Preamp
    { 29, "Amount", "Frequency" }, // Exciter
    { 30, "31 Hz", "62 Hz" }, // Graphic EQ
    { 31, "Band 1 Freq", "Band 1 Q" }, // Dynamic EQ
    { 32, "Low Boost", "Low Attenuation" }, // Program / Shelving EQ
    { 33, "Tilt", "Pivot" }, // Tilt EQ
    { 34, "Bass", "Mid" }, // Tone Stack
    { 35, "Reduction", "Stereo Offset" }, // Sample Rate Reduction
    { 36, "Degradation", "Companding" }, // Codec / Digital Degradation
    { 37, "Hiss", "Hum" }, // Noise / Media
    { 38, "Density", "Depth" }, // Dropout / Damage
    { 39, "Gain", "Fine" }, // Gain / Trim
    { 40, "Mode", "Balance" }, // Stereo / Mono
    { 41, "Polarity", "Delay Side" }, // Phase / Polarity
    { 42, "Reference", "Sensitivity" }, // Tuner
    { 43, "Window", "Hold" }, // Metering
    { 44, "Rate", "Depth" }, // Panner
    { 45, "Key", "Scale" }, // Pitch Correction
    { 46, "Time", "Feedback" }, // Creative
};

// One row per knob, grouped by type in type order, letters ascending.
constexpr MacroDescriptorRow macroDescriptorRows[] = {
    // 1 Delay
    { 1, "C", "Damping", {} },
    { 1, "D", "Stereo", { "Normal", "Ping-Pong" } },
    { 1, "E", "Sync", { "Free", "Synced" } },
    { 1, "G", "Pitch", {} },
    { 1, "H", "Pitch Mix", {} },
    { 1, "I", "Pitch Spread", {} },
    { 1, "J", "Tap Mix", {} },
    { 1, "K", "Tap Pattern", {} },
    { 1, "L", "Tap Spread", {} },
    { 1, "M", "Tap Density", {} },
    // 2 Reverb
    { 2, "C", "Damping", {} },
    { 2, "D", "Pre-Delay", {} },
    { 2, "E", "Width", {} },
    { 2, "G", "Character", {} },
    { 2, "H", "Motion", {} },
    { 2, "I", "Low Cut", {} },
    // 3 Phaser
    { 3, "C", "Feedback", {} },
    { 3, "D", "Stages", { "4", "6", "8", "10" } },
    { 3, "E", "Center", {} },
    { 3, "F", "Stereo", {} },
    { 3, "G", "Algorithm", { "Classic", "4-Stage", "6-Stage", "12-Stage", "Vibe", "Barberpole", "Formant", "Drift" } },
    { 3, "H", "Character", {} },
    { 3, "I", "Motion", {} },
    { 3, "J", "Detail", {} },
    // 4 Flanger
    { 4, "C", "Feedback", {} },
    { 4, "D", "Manual", {} },
    { 4, "E", "Stereo", {} },
    { 4, "F", "Shape", { "Sine", "Triangle" } },
    { 4, "G", "Damping", {} },
    { 4, "H", "Algorithm", { "Classic", "Through Zero", "Tape", "Dual", "Barberpole", "MultiTap", "Drift" } },
    { 4, "I", "Character", {} },
    { 4, "J", "Motion", {} },
    { 4, "K", "Detail", {} },
    // 5 Chorus
    { 5, "C", "Voices", {} },
    { 5, "D", "Base Dly", {} },
    { 5, "E", "St Spread", {} },
    { 5, "F", "Vc Spread", {} },
    { 5, "G", "Rate Spr", {} },
    { 5, "H", "Shape", { "Sine", "Triangle" } },
    { 5, "I", "Algorithm", { "Classic", "Tri", "Ensemble", "Vintage BBD", "Spatial", "String Ens", "Drift" } },
    // 6 Doubler
    { 6, "C", "Algorithm", { "Classic ADT", "Dual Drift", "Tape ADT", "Detune", "Triple", "Ensemble", "Random Drift" } },
    { 6, "D", "Character", {} },
    { 6, "E", "Motion", {} },
    { 6, "F", "Detail", {} },
    // 7 Rotary Speaker
    { 7, "C", "Algorithm", { "Classic Dual Rotor", "Single Rotor", "Vintage Cabinet", "Wide Stereo", "Doppler Heavy", "Slow Chorale", "Experimental Rotor" } },
    { 7, "D", "Character", {} },
    { 7, "E", "Motion", {} },
    { 7, "F", "Detail", {} },
    // 8 Tremolo
    { 8, "C", "Stereo", {} },
    { 8, "D", "Shape", { "Sine", "Triangle", "Square", "Saw Up", "Saw Down" } },
    { 8, "E", "Rate Mode", { "Free", "Sync" } },
    { 8, "F", "Algorithm", { "Classic", "Harmonic Tremolo", "Bias Tremolo", "Optical Tremolo", "Auto-Pan", "Pattern", "Random Tremolo" } },
    { 8, "G", "Character", {} },
    { 8, "H", "Motion", {} },
    { 8, "I", "Detail", {} },
    { 8, "J", "Step 2", {} },
    { 8, "K", "Step 3", {} },
    { 8, "L", "Step 4", {} },
    { 8, "M", "Step 5", {} },
    { 8, "N", "Step 6", {} },
    { 8, "O", "Step 7", {} },
    { 8, "P", "Step 8", {} },
    // 9 Ring Mod
    { 9, "C", "Wave", { "Sine", "Triangle", "Square" } },
    { 9, "D", "Stereo", {} },
    { 9, "E", "Mode", { "Hz", "Ratio" } },
    { 9, "F", "Algorithm", { "Classic", "Tuned / Ratio", "Stereo", "Feedback", "Filtered", "Rectified", "Random Carrier" } },
    { 9, "G", "Character", {} },
    { 9, "H", "Motion", {} },
    { 9, "I", "Detail", {} },
    // 10 Pitch Shift
    { 10, "C", "Window", {} },
    { 10, "D", "Spectral Smooth", {} },
    { 10, "E", "Transient Reset", {} },
    { 10, "F", "Plugin", { "Granular", "Phase Vocoder", "Varispeed", "Formant Preserving" } },
    { 10, "G", "Output Trim", {} },
    { 10, "H", "Crossfade", {} },
    { 10, "I", "Output Trim", {} },
    // 11 Compressor
    { 11, "C", "Attack", {} },
    { 11, "D", "Release", {} },
    { 11, "E", "Knee", {} },
    { 11, "F", "Plugin", { "Digital / Modern", "VCA", "FET", "Opto", "Vari-Mu" } },
    { 11, "G", "Detector", {} },
    { 11, "H", "SC HPF", {} },
    { 11, "I", "Makeup", {} },
    // 12 Distortion
    { 12, "C", "Out Comp", {} },
    { 12, "D", "Bias", {} },
    { 12, "E", "Character", { "Soft", "Hard Clip", "Diode" } },
    { 12, "F", "Plugin", { "Modern Waveshaper", "Tube Distortion", "Fuzz", "Rectifier", "Wavefolder" } },
    { 12, "G", "Character", {} },
    { 12, "H", "Texture", {} },
    { 12, "I", "Output Trim", {} },
    // 13 Filter
    { 13, "C", "Mode", { "Lowpass", "Bandpass", "Highpass" } },
    { 13, "D", "Drive", {} },
    { 13, "E", "Slope", { "12dB", "24dB" } },
    { 13, "F", "Env Amt", {} },
    { 13, "G", "Attack", {} },
    { 13, "H", "Release", {} },
    { 13, "I", "Sensitivity", {} },
    // 14 Parametric EQ: none
    // 15 Noise Gate
    { 15, "C", "Hold", {} },
    { 15, "D", "Hysteresis", {} },
    { 15, "E", "Range", {} },
    { 15, "F", "", {} },
    { 15, "G", "Knee", {} },
    { 15, "H", "Detector Smooth", {} },
    { 15, "I", "Output Trim", {} },
    // 16 Limiter
    { 16, "C", "Lookahead", {} },
    { 16, "D", "Release", {} },
    { 16, "E", "Stereo Link", {} },
    { 16, "F", "", {} },
    { 16, "G", "Soft Knee", {} },
    { 16, "H", "Detector Hold", {} },
    { 16, "I", "Output Trim", {} },
    // 17 Bitcrusher: none
    // 18 Stereo Width
    { 18, "C", "Parameter 3", {} },
    { 18, "D", "Parameter 4", {} },
    { 18, "E", "Parameter 5", {} },
    { 18, "F", "Output", {} },
    // 19 Vibrato
    { 19, "C", "Base Delay", {} },
    { 19, "D", "Shape", { "Sine", "Triangle", "Soft Square", "Rounded Saw" } },
    { 19, "E", "Rate Mode", { "Free", "Sync" } },
    { 19, "F", "Algorithm", { "Classic", "Tape", "BBD", "Dual", "Random Drift", "Wide Stereo", "Extreme / Warped" } },
    { 19, "G", "Character", {} },
    { 19, "H", "Motion", {} },
    { 19, "I", "Detail", {} },
    // 20 Frequency Shifter
    { 20, "F", "Algorithm", { "Classic", "Stereo Opposed", "Feedback", "Dual Shift", "Barberpole", "Modulated", "Random Drift" } },
    { 20, "G", "Character", {} },
    { 20, "H", "Motion", {} },
    { 20, "I", "Detail", {} },
    // 21 Scanner
    { 21, "C", "Base Delay", {} },
    { 21, "D", "Tap Span", {} },
    { 21, "E", "Rate Mode", { "Free", "Sync" } },
    { 21, "F", "Algorithm", { "Scanner Vibrato", "Scanner Chorus", "Multi-Tap Scanner", "Stereo Scanner", "Slow Organ Scanner", "Fast Scanner" } },
    { 21, "G", "Character", {} },
    { 21, "H", "Motion", {} },
    { 21, "I", "Detail", {} },
    // 22 Doppler Orbit
    { 22, "C", "Distance", {} },
    { 22, "D", "Stereo Width", {} },
    { 22, "E", "Rate Mode", { "Free", "Sync" } },
    { 22, "F", "Algorithm", { "Linear Pass", "Circular Orbit", "Elliptical Orbit", "Figure-8", "Stereo Flyby", "Random Orbit", "Extreme Doppler" } },
    { 22, "G", "Character", {} },
    { 22, "H", "Motion", {} },
    { 22, "I", "Detail", {} },
    // 23 Phase Modulator
    { 23, "C", "Wave", { "Sine", "Triangle", "Soft Square", "Saw" } },
    { 23, "D", "Stereo", {} },
    { 23, "E", "Rate Mode", { "Free", "Sync" } },
    { 23, "F", "Algorithm", { "Slow Phase Mod", "Audio-Rate PM", "Stereo PM", "Feedback PM", "Multi-Stage PM", "Random PM" } },
    { 23, "G", "Character", {} },
    { 23, "H", "Motion", {} },
    { 23, "I", "Detail", {} },
    // 24 Comb Modulator
    { 24, "C", "Damping", {} },
    { 24, "D", "Stereo", {} },
    { 24, "F", "Algorithm", { "Classic Comb", "Resonant Comb", "Stereo Comb", "Dual Comb", "Tuned Comb", "Modulated Resonator", "Drift Comb" } },
    { 24, "G", "Character", {} },
    { 24, "H", "Motion", {} },
    { 24, "I", "Detail", {} },
    // 25 Pitch Harmony
    { 25, "C", "Voice 2 Level", {} },
    { 25, "D", "Grain Window", {} },
    { 25, "E", "Stereo Spread", {} },
    { 25, "F", "Mode", { "Classic", "Diatonic", "Chord Aware", "Adaptive" } },
    { 25, "G", "Voice 1 Level", {} },
    { 25, "H", "Fine Detune", {} },
    { 25, "I", "Output Trim", {} },
    // 26 Octaver
    { 26, "C", "Tracking Filter", {} },
    { 26, "D", "Tone", {} },
    { 26, "E", "Drive", {} },
    { 26, "F", "Plugin", { "Classic Divider", "Polyphonic", "Synth Octaver", "Vintage Tracker" } },
    { 26, "G", "Gate", {} },
    { 26, "H", "Envelope Smooth", {} },
    { 26, "I", "Output Trim", {} },
    // 27 Saturation
    { 27, "C", "Bias", {} },
    { 27, "D", "Compression", {} },
    { 27, "E", "Memory", {} },
    { 27, "F", "Plugin", { "Tape", "Tube Saturation", "Console", "Transformer" } },
    { 27, "G", "Head Bump", {} },
    { 27, "H", "Output Comp", {} },
    { 27, "I", "Output Trim", {} },
    // 28 Amp / Preamp
    { 28, "C", "Headroom", {} },
    { 28, "D", "Presence", {} },
    { 28, "E", "Low Cut", {} },
    { 28, "F", "Plugin", { "Clean Preamp", "Tube Preamp", "Solid-State Preamp", "Overdrive Amp" } },
    { 28, "G", "Stereo Link", {} },
    { 28, "H", "Output Comp", {} },
    { 28, "I", "Output", {} },
    // 29 Exciter
    { 29, "C", "Drive", {} },
    { 29, "D", "Even/Odd", {} },
    { 29, "E", "Tone", {} },
    { 29, "F", "Plugin", { "Harmonic Exciter", "Presence Exciter", "Air Exciter" } },
    { 29, "G", "Stereo", {} },
    { 29, "H", "Output Trim", {} },
    { 29, "I", "Harmonic Mix", {} },
    // 30 Graphic EQ
    { 30, "C", "125 Hz", {} },
    { 30, "D", "250 Hz", {} },
    { 30, "E", "500 Hz", {} },
    { 30, "F", "1 kHz", {} },
    { 30, "G", "2 kHz", {} },
    { 30, "H", "4 kHz", {} },
    { 30, "I", "8 kHz", {} },
    { 30, "J", "16 kHz", {} },
    { 30, "K", "Range", {} },
    { 30, "L", "Q Behavior", {} },
    { 30, "M", "Output", {} },
    // 31 Dynamic EQ
    { 31, "C", "Band 1 Threshold", {} },
    { 31, "D", "Band 1 Range", {} },
    { 31, "E", "Band 2 Freq", {} },
    { 31, "F", "Band 2 Q", {} },
    { 31, "G", "Band 2 Threshold", {} },
    { 31, "H", "Band 2 Range", {} },
    { 31, "I", "Ratio", {} },
    { 31, "J", "Attack", {} },
    { 31, "K", "Release", {} },
    { 31, "L", "Trigger", { "Above", "Below" } },
    { 31, "M", "Output", {} },
    { 31, "N", "Detector Sensitivity", {} },
    // 32 Program / Shelving EQ
    { 32, "C", "Low Frequency", {} },
    { 32, "D", "High Boost", {} },
    { 32, "E", "High Frequency", {} },
    { 32, "F", "High Bandwidth", {} },
    { 32, "G", "High Attenuation", {} },
    { 32, "H", "High Atten Frequency", {} },
    { 32, "I", "Drive", {} },
    { 32, "J", "Output", {} },
    // 33 Tilt EQ
    { 33, "C", "Slope", {} },
    { 33, "D", "Depth", {} },
    { 33, "E", "Drive", {} },
    { 33, "F", "Output", {} },
    // 34 Tone Stack
    { 34, "C", "Treble", {} },
    { 34, "D", "Low Crossover", {} },
    { 34, "E", "High Crossover", {} },
    { 34, "F", "Interaction", {} },
    { 34, "G", "Drive", {} },
    { 34, "H", "Output", {} },
    { 34, "I", "Mid Shift", {} },
    // 35 Sample Rate Reduction
    { 35, "C", "Jitter", {} },
    { 35, "D", "Pre Filter", {} },
    { 35, "E", "Post Filter", {} },
    { 35, "F", "Output", {} },
    { 35, "G", "Stereo Offset", {} },
    // 36 Codec / Digital Degradation
    { 36, "C", "Drive", {} },
    { 36, "D", "Bandwidth", {} },
    { 36, "E", "Noise", {} },
    { 36, "F", "Output", {} },
    { 36, "G", "Stereo Link", {} },
    { 36, "H", "Pump", {} },
    // 37 Noise / Media
    { 37, "C", "Rumble", {} },
    { 37, "D", "Color", {} },
    { 37, "E", "Movement", {} },
    { 37, "F", "Output", {} },
    { 37, "G", "Stereo", {} },
    { 37, "H", "Follow", {} },
    // 38 Dropout / Damage
    { 38, "C", "Duration", {} },
    { 38, "D", "Dulling", {} },
    { 38, "E", "Recovery", {} },
    { 38, "F", "Output", {} },
    { 38, "G", "Stereo Link", {} },
    { 38, "H", "Irregularity", {} },
    // 39 Gain / Trim
    { 39, "C", "Parameter 3", {} },
    { 39, "D", "Parameter 4", {} },
    { 39, "E", "Parameter 5", {} },
    { 39, "F", "Output", {} },
    // 40 Stereo / Mono
    { 40, "C", "Parameter 3", {} },
    { 40, "D", "Parameter 4", {} },
    { 40, "E", "Parameter 5", {} },
    { 40, "F", "Output", {} },
    // 41 Phase / Polarity
    { 41, "C", "Parameter 3", {} },
    { 41, "D", "Parameter 4", {} },
    { 41, "E", "Parameter 5", {} },
    { 41, "F", "Output", {} },
    // 42 Tuner
    { 42, "C", "Smoothing", {} },
    // 43 Metering
    { 43, "C", "Smoothing", {} },
    // 44 Panner
    { 44, "C", "Stereo Phase", {} },
    { 44, "D", "Shape", { "Sine", "Triangle", "Square", "Saw Up", "Saw Down" } },
    { 44, "E", "Rate Mode", { "Free", "Sync" } },
    { 44, "G", "Pan Width", {} },
    { 44, "H", "Center Offset", {} },
    { 44, "I", "Crossfeed", {} },
    // 45 Pitch Correction
    { 45, "C", "Strength", {} },
    { 45, "D", "Speed", {} },
    { 45, "E", "Tolerance", {} },
    { 45, "F", "", {} },
    { 45, "G", "Pitch Window", {} },
    { 45, "H", "Smoothing", {} },
    { 45, "I", "Output", {} },
    // 46 Creative
    { 46, "C", "Damping", {} },
    { 46, "D", "Window", {} },
    { 46, "E", "Smear", {} },
    { 46, "F", "Stereo", {} },
    { 46, "G", "Motion Amount", {} },
    { 46, "H", "Motion Speed", {} },
    { 46, "I", "Event", {} },
};
// clang-format on
} // namespace

// Goes through the table from the top and stops at the first row of the type. Type 13 gives
// Cutoff; 0 and 47 have no row and give the letter A.
juce::String effectMacroALabel (int type)
{
    // The type number is compared, not used as an index, so a negative or very large value is
    // harmless and the rows would not have to be sorted. A second row for the same type would
    // never be reached.
    for (const auto& row : macroLabelRows)
        if (row.type == type)
            return row.a;
    // Reached only when no row matched, so a caller cannot tell an unknown type from one whose
    // label really is the letter A by the text alone.
    return "A";
}

// Searches the same rows as effectMacroALabel but takes the second text. Type 13 gives Resonance,
// and a type without a row gives the letter B.
juce::String effectMacroBLabel (int type)
{
    // A match ends the search even when its text is empty: type 17 returns an empty string here
    // and does not go on to the fallback. Code that shows the label has to cope with an empty
    // text.
    for (const auto& row : macroLabelRows)
        if (row.type == type)
            return row.b;
    return "B";
}

// Builds a new list on each call, which the caller owns and may change without affecting the
// table. This allocates memory and copies texts, so keep the result instead of calling it
// repeatedly where time matters. Type 42 gives one entry, C with the label Smoothing.
std::vector<EffectMacroDescriptor> effectExtraMacros (int type)
{
    std::vector<EffectMacroDescriptor> list;
    // Visits the whole table with no early exit, so a type's rows would be found even if they were
    // not next to each other. Nothing is sorted afterwards: the ascending letters of the result
    // come only from the order of the rows, and a new row has to be put in its proper place.
    for (const auto& row : macroDescriptorRows)
    {
        if (row.type != type)
            continue;
        // The choices start out empty, and the descriptor is created anew for each row, so options
        // of one knob cannot carry over to the next. If no option is added below, the empty list
        // marks the knob as continuous.
        EffectMacroDescriptor descriptor{row.letter, row.label, {}};
        // Checks all eight entries for null instead of looking for an end marker, since a full row
        // has none. The number of texts added is the option count that effectChoiceValue and
        // effectChoiceIndex need. Extending a list shifts stored values: with the three modes of
        // type 13, 50 gives 2 * 50 / 100 = 1, Bandpass; with a fourth mode it would give 1.5,
        // which rounds to option 2, Highpass.
        for (const char* choice : row.choices)
            if (choice != nullptr)
                descriptor.choices.add (choice);
        // The descriptor is not used again in this pass, so its strings and option list can be
        // moved into the result instead of copied.
        list.push_back (std::move (descriptor));
    }
    // For type 44 this holds C, D, E, G, H and I, so index 3 is G and not F. For types 14 and 17
    // and for unknown numbers no row matched and the list is empty, so check its size before
    // taking the first entry.
    return list;
}
} // namespace kelvo
