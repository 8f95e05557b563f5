/*
 * Holds the device names that menus show and hands them out as references to lists that live until
 * the program ends. Types outside the three families have one fixed list per function. For the EQ,
 * Lo-Fi and utility families, one table per family is split into a list per type on the first
 * request, and later requests only search for the type. The row order of those tables carries
 * meaning, because the conversions between device, engine and menu position rely on the same
 * numbering.
 */
#include "effects/catalogue/EffectDeviceNames.h"

#include "effects/catalogue/InstrumentEffectType.h"

namespace kelvo
{
namespace
{
using T = InstrumentEffectType;

// The lookups return references, so a type without a list needs an object that outlives the call;
// a temporary list would leave the caller with a dangling reference.
const juce::StringArray& emptyList ()
{
    static const juce::StringArray empty;
    return empty;
}

// The engine index is not stored; it is the row's place in its table. Inserting or moving a row
// therefore renumbers the engines after it, and the switch statements of the engine conversions
// must change with it.
struct FamilyDevice
{
    InstrumentEffectType type;
    const char* name;
};

// One row per engine, in engine order.
// clang-format off
constexpr FamilyDevice eqFamilyTable[] = {
    { T::ParametricEq,       "Minimum-Phase IIR" },
    { T::ParametricEq,       "Linear-Phase FIR" },
    { T::GraphicEq,          "Graphic EQ" },
    { T::DynamicEq,          "Dynamic Parametric" },
    { T::ProgramShelvingEq,  "Passive Program EQ" },
    { T::ProgramShelvingEq,  "Baxandall" },
    { T::TiltEq,             "Tilt EQ" },
    { T::ToneStack,          "Interactive Tone Stack" },
};

// Counting from 0, the three CodecDegradation rows are engines 3, 4 and 5, which is why
// loFiFamilyDeviceIndex subtracts 3 to get the menu position.
constexpr FamilyDevice loFiFamilyTable[] = {
    { T::Bitcrusher,         "Digital Crusher" },
    { T::SampleRateReduction, "Sample & Hold" },
    { T::SampleRateReduction, "Clocked Resampler" },
    { T::CodecDegradation,   "Companded Codec" },
    { T::CodecDegradation,   "ADPCM-style Codec" },
    { T::CodecDegradation,   "Low-Bitrate Codec" },
    { T::NoiseMedia,         "Tape Noise" },
    { T::NoiseMedia,         "Vinyl / Crackle" },
    { T::DropoutDamage,      "Tape Dropout" },
    { T::DropoutDamage,      "Glitch Hold" },
};

// The same count puts PhasePolarity at engines 6 to 8 and Metering at 10 to 12, the offsets that
// the utility conversions add and subtract.
constexpr FamilyDevice utilityFamilyTable[] = {
    { T::StereoWidth,        "M/S Width" },
    { T::StereoWidth,        "Haas Width" },
    { T::StereoWidth,        "All-Pass Decorrelator" },
    { T::StereoWidth,        "Multiband Width" },
    { T::GainTrim,           "Gain Utility" },
    { T::StereoMono,         "Channel Utility" },
    { T::PhasePolarity,      "Polarity Utility" },
    { T::PhasePolarity,      "Time Alignment" },
    { T::PhasePolarity,      "All-Pass Phase" },
    { T::Tuner,              "Pitch Tuner" },
    { T::Metering,           "Level Meter" },
    { T::Metering,           "Stereo / Correlation Meter" },
    { T::Metering,           "Spectrum Analyzer" },
};
// clang-format on

// All lists of one family, built together on first use, in the order of typeOrder.
template <size_t rows, size_t types> struct FamilyLists
{
    // Entry i belongs to typeOrder[i]. The order itself is not kept here, so it has to be passed
    // in again for each lookup.
    juce::StringArray lists[types];

    // Appends each name to the list of its type. Rows are visited in table order, so a type's
    // names keep their engine order: NoiseMedia gets Tape Noise at position 0 (engine 6) and Vinyl
    // / Crackle at position 1 (engine 7).
    FamilyLists (const FamilyDevice (&table)[rows], const InstrumentEffectType (&typeOrder)[types])
    {
        for (const auto& row : table)
            for (size_t i = 0; i < types; ++i)
                if (typeOrder[i] == row.type)
                    lists[i].add (row.name);
    }

    // Needs the same typeOrder array the constructor was given. Another array of equal length
    // would compile but could return the names of a different type.
    const juce::StringArray& forType (int type, const InstrumentEffectType (&typeOrder)[types]) const
    {
        for (size_t i = 0; i < types; ++i)
            if (toInt (typeOrder[i]) == type)
                return lists[i];
        // Reached for a type outside the family, so the caller gets a list of size 0 and must
        // check the size before reading an entry.
        return emptyList ();
    }
};

// Each type used in the family table has to be listed here too. The constructor skips rows of an
// unlisted type without an error, and the lookup then returns the empty list. The order of the
// entries does not affect the result.
constexpr InstrumentEffectType eqTypes[] = {T::ParametricEq, T::GraphicEq, T::DynamicEq,
                                            T::ProgramShelvingEq, T::TiltEq, T::ToneStack};
constexpr InstrumentEffectType loFiTypes[] = {T::Bitcrusher, T::SampleRateReduction, T::CodecDegradation, T::NoiseMedia,
                                              T::DropoutDamage};
constexpr InstrumentEffectType utilityTypes[] = {T::StereoWidth,   T::GainTrim, T::StereoMono,
                                                 T::PhasePolarity, T::Tuner,    T::Metering};
} // namespace

// clang-format off
const juce::StringArray& delayDeviceNames()            { static const juce::StringArray a { "Classic", "Tape", "BBD", "MultiTap", "Diffusion", "Reverse", "Pitch", "Granular" }; return a; }
// The static list is built once, on the first call, and the reference stays valid afterwards. Its
// order fixes the positions: a name inserted before Spring would move Spring from 2 to 3 and shift
// the rest as well.
const juce::StringArray& reverbDeviceNames()           { static const juce::StringArray a { "Hall", "Plate", "Spring", "Shimmer", "Cloud", "Reverse", "Convolution", "Gated" }; return a; }
const juce::StringArray& phaserDeviceNames()           { static const juce::StringArray a { "Classic", "Vibe", "Barberpole", "Formant" }; return a; }
const juce::StringArray& flangerDeviceNames()          { static const juce::StringArray a { "Classic", "Through-Zero", "Tape", "Barberpole", "Multi-Tap" }; return a; }
const juce::StringArray& chorusDeviceNames()           { static const juce::StringArray a { "Classic", "Ensemble", "Vintage BBD", "Spatial", "String Ensemble" }; return a; }
const juce::StringArray& doublerDeviceNames()          { static const juce::StringArray a { "Classic ADT", "Tape ADT", "Detune" }; return a; }
const juce::StringArray& rotarySpeakerDeviceNames()    { static const juce::StringArray a { "Dual Rotor", "Single Rotor" }; return a; }
const juce::StringArray& tremoloDeviceNames()          { static const juce::StringArray a { "Classic", "Harmonic", "Optical", "Pattern" }; return a; }
const juce::StringArray& ringModDeviceNames()          { static const juce::StringArray a { "Ring Mod" }; return a; }
// The same four texts, in the same order, are the options of knob F of type 10 in the macro
// descriptor table. Nothing links the two copies, so a rename has to be made in both.
const juce::StringArray& pitchShiftDeviceNames()       { static const juce::StringArray a { "Granular", "Phase Vocoder", "Varispeed", "Formant Preserving" }; return a; }
const juce::StringArray& compressorDeviceNames()       { static const juce::StringArray a { "Digital / Modern", "VCA", "FET", "Opto", "Vari-Mu" }; return a; }
const juce::StringArray& distortionDeviceNames()       { static const juce::StringArray a { "Modern Waveshaper", "Tube Distortion", "Fuzz", "Rectifier", "Wavefolder" }; return a; }
const juce::StringArray& filterDeviceNames()           { static const juce::StringArray a { "State Variable", "Ladder", "OTA", "Sallen-Key", "Wah", "Auto Wah" }; return a; }
const juce::StringArray& noiseGateDeviceNames()        { static const juce::StringArray a { "Classic Gate", "Downward Expander", "Hysteresis Gate", "Frequency-Conscious Gate", "Transient Gate" }; return a; }
const juce::StringArray& limiterDeviceNames()          { static const juce::StringArray a { "Safety Limiter", "Lookahead Brickwall", "True Peak Limiter", "Soft Clip Limiter", "Maximizer" }; return a; }
const juce::StringArray& vibratoDeviceNames()          { static const juce::StringArray a { "Classic", "Tape", "BBD", "Warped" }; return a; }
const juce::StringArray& frequencyShifterDeviceNames() { static const juce::StringArray a { "Classic", "Barberpole" }; return a; }
const juce::StringArray& scannerDeviceNames()          { static const juce::StringArray a { "Scanner" }; return a; }
const juce::StringArray& dopplerOrbitDeviceNames()     { static const juce::StringArray a { "Linear Pass", "Circular Orbit", "Elliptical Orbit", "Figure-8", "Stereo Flyby", "Random Orbit", "Extreme Doppler" }; return a; }
const juce::StringArray& phaseModulatorDeviceNames()   { static const juce::StringArray a { "Phase Modulator" }; return a; }
const juce::StringArray& combModulatorDeviceNames()    { static const juce::StringArray a { "Comb Modulator", "Tuned Resonator" }; return a; }
const juce::StringArray& pitchHarmonyDeviceNames()     { static const juce::StringArray a { "Classic", "Diatonic", "Chord Aware", "Adaptive" }; return a; }
const juce::StringArray& octaverDeviceNames()          { static const juce::StringArray a { "Classic Divider", "Polyphonic", "Synth Octaver", "Vintage Tracker" }; return a; }
const juce::StringArray& saturationDeviceNames()       { static const juce::StringArray a { "Tape", "Tube Saturation", "Console", "Transformer" }; return a; }
const juce::StringArray& ampDeviceNames()              { static const juce::StringArray a { "Clean Preamp", "Tube Preamp", "Solid-State Preamp", "Overdrive Amp" }; return a; }
const juce::StringArray& exciterDeviceNames()          { static const juce::StringArray a { "Harmonic Exciter", "Presence Exciter", "Air Exciter" }; return a; }
const juce::StringArray& pitchCorrectionDeviceNames()  { static const juce::StringArray a { "Natural", "Hard Tune", "Formant Safe", "Polyphonic Spectral" }; return a; }
const juce::StringArray& creativeDeviceNames()         { static const juce::StringArray a { "Evolving Resonator", "Feedback Matrix", "Spectral Animator", "Granular Motion", "Evolving Diffusion", "Frequency Shift Motion" }; return a; }
// clang-format on

const juce::StringArray& eqFamilyDeviceNames (int type)
{
    // Both sizes are taken from the arrays, so a new row or type needs no change here. C++
    // initialises a local static once even when several threads make the first call together; the
    // others wait until the lists are complete.
    static const FamilyLists<std::size (eqFamilyTable), std::size (eqTypes)> lists (eqFamilyTable, eqTypes);
    return lists.forType (type, eqTypes);
}

const juce::StringArray& loFiFamilyDeviceNames (int type)
{
    // The first call sorts ten rows into five lists, whichever type is asked for;
    // SampleRateReduction then finds its two names at index 1 of typeOrder.
    static const FamilyLists<std::size (loFiFamilyTable), std::size (loFiTypes)> lists (loFiFamilyTable, loFiTypes);
    return lists.forType (type, loFiTypes);
}

const juce::StringArray& utilityFamilyDeviceNames (int type)
{
    // Thirteen rows become six lists here. GainTrim, StereoMono and Tuner have a single row each,
    // so their menus have one entry, and that entry is position 0.
    static const FamilyLists<std::size (utilityFamilyTable), std::size (utilityTypes)> lists (utilityFamilyTable,
                                                                                              utilityTypes);
    return lists.forType (type, utilityTypes);
}
} // namespace kelvo
