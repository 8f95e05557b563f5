#include "effects/catalogue/EffectDeviceNames.h"

namespace kelvo
{
namespace
{
const juce::StringArray& emptyList ()
{
    static const juce::StringArray empty;
    return empty;
}

struct FamilyDevice
{
    int type;
    const char* name;
};

// One row per engine, in engine order.
// clang-format off
constexpr FamilyDevice eqFamilyTable[] = {
    { 14, "Minimum-Phase IIR" },
    { 14, "Linear-Phase FIR" },
    { 30, "Graphic EQ" },
    { 31, "Dynamic Parametric" },
    { 32, "Passive Program EQ" },
    { 32, "Baxandall" },
    { 33, "Tilt EQ" },
    { 34, "Interactive Tone Stack" },
};

constexpr FamilyDevice loFiFamilyTable[] = {
    { 17, "Digital Crusher" },
    { 35, "Sample & Hold" },
    { 35, "Clocked Resampler" },
    { 36, "Companded Codec" },
    { 36, "ADPCM-style Codec" },
    { 36, "Low-Bitrate Codec" },
    { 37, "Tape Noise" },
    { 37, "Vinyl / Crackle" },
    { 38, "Tape Dropout" },
    { 38, "Glitch Hold" },
};

constexpr FamilyDevice utilityFamilyTable[] = {
    { 18, "M/S Width" },
    { 18, "Haas Width" },
    { 18, "All-Pass Decorrelator" },
    { 18, "Multiband Width" },
    { 39, "Gain Utility" },
    { 40, "Channel Utility" },
    { 41, "Polarity Utility" },
    { 41, "Time Alignment" },
    { 41, "All-Pass Phase" },
    { 42, "Pitch Tuner" },
    { 43, "Level Meter" },
    { 43, "Stereo / Correlation Meter" },
    { 43, "Spectrum Analyzer" },
};
// clang-format on

// All lists of one family, built together on first use; index = type - firstType.
template <size_t rows, size_t types> struct FamilyLists
{
    juce::StringArray lists[types];

    FamilyLists (const FamilyDevice (&table)[rows], const int (&typeOrder)[types])
    {
        for (const auto& row : table)
            for (size_t i = 0; i < types; ++i)
                if (typeOrder[i] == row.type)
                    lists[i].add (row.name);
    }

    const juce::StringArray& forType (int type, const int (&typeOrder)[types]) const
    {
        for (size_t i = 0; i < types; ++i)
            if (typeOrder[i] == type)
                return lists[i];
        return emptyList ();
    }
};

constexpr int eqTypes[] = {14, 30, 31, 32, 33, 34};
constexpr int loFiTypes[] = {17, 35, 36, 37, 38};
constexpr int utilityTypes[] = {18, 39, 40, 41, 42, 43};
} // namespace

// clang-format off
const juce::StringArray& delayDeviceNames()            { static const juce::StringArray a { "Classic", "Tape", "BBD", "MultiTap", "Diffusion", "Reverse", "Pitch", "Granular" }; return a; }
const juce::StringArray& reverbDeviceNames()           { static const juce::StringArray a { "Hall", "Plate", "Spring", "Shimmer", "Cloud", "Reverse", "Convolution", "Gated" }; return a; }
const juce::StringArray& phaserDeviceNames()           { static const juce::StringArray a { "Classic", "Vibe", "Barberpole", "Formant" }; return a; }
const juce::StringArray& flangerDeviceNames()          { static const juce::StringArray a { "Classic", "Through-Zero", "Tape", "Barberpole", "Multi-Tap" }; return a; }
const juce::StringArray& chorusDeviceNames()           { static const juce::StringArray a { "Classic", "Ensemble", "Vintage BBD", "Spatial", "String Ensemble" }; return a; }
const juce::StringArray& doublerDeviceNames()          { static const juce::StringArray a { "Classic ADT", "Tape ADT", "Detune" }; return a; }
const juce::StringArray& rotarySpeakerDeviceNames()    { static const juce::StringArray a { "Dual Rotor", "Single Rotor" }; return a; }
const juce::StringArray& tremoloDeviceNames()          { static const juce::StringArray a { "Classic", "Harmonic", "Optical", "Pattern" }; return a; }
const juce::StringArray& ringModDeviceNames()          { static const juce::StringArray a { "Ring Mod" }; return a; }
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
    static const FamilyLists<std::size (eqFamilyTable), std::size (eqTypes)> lists (eqFamilyTable, eqTypes);
    return lists.forType (type, eqTypes);
}

const juce::StringArray& loFiFamilyDeviceNames (int type)
{
    static const FamilyLists<std::size (loFiFamilyTable), std::size (loFiTypes)> lists (loFiFamilyTable, loFiTypes);
    return lists.forType (type, loFiTypes);
}

const juce::StringArray& utilityFamilyDeviceNames (int type)
{
    static const FamilyLists<std::size (utilityFamilyTable), std::size (utilityTypes)> lists (utilityFamilyTable,
                                                                                              utilityTypes);
    return lists.forType (type, utilityTypes);
}
} // namespace kelvo
