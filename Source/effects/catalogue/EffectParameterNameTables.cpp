#include "effects/catalogue/EffectParameterNames.h"

// Knob names of the time, modulation and pitch types that change with the device or algorithm.

namespace kelvo
{
namespace
{
// clang-format off
// delayDeviceParameterNames: Delay, knobs G, H, I by device
constexpr const char* delayDeviceParameterNamesRows[][3] = {
    { "", "", "" }, // Classic
    { "Age", "Wow/Flutter", "Head Spread" }, // Tape
    { "Color", "Clock", "Compander" }, // BBD
    { "Pattern", "Stereo Spread", "Tap Density" }, // MultiTap
    { "Diffusion", "Smear", "Decorrelation" }, // Diffusion
    { "Window", "Smear", "Stereo Offset" }, // Reverse
    { "Pitch", "Pitch Mix", "Pitch Spread" }, // Pitch
    { "Grain Size", "Scatter", "Grain Motion" }, // Granular
};

// phaserDeviceParameterNames: Phaser, knobs H, I, J by algorithm (G)
constexpr const char* phaserDeviceParameterNamesRows[][3] = {
    { "", "", "" }, // Classic
    { "Stage Spread", "Skew", "Resonance Color" }, // 4-Stage
    { "Stage Spread", "Skew", "Resonance Color" }, // 6-Stage
    { "Stage Spread", "Skew", "Resonance Color" }, // 12-Stage
    { "Asymmetry", "Throb", "Vintage Color" }, // Vibe
    { "Direction", "Density", "Range" }, // Barberpole
    { "Formant Spread", "Asymmetry", "Cross Motion" }, // Formant
    { "Drift Depth", "Drift Speed", "Independence" }, // Drift
};

// flangerDeviceParameterNames: Flanger, knobs I, J, K by algorithm (H)
constexpr const char* flangerDeviceParameterNamesRows[][3] = {
    { "", "", "" }, // Classic
    { "Polarity", "Zero Range", "Stereo Skew" }, // Through Zero
    { "Age", "Wow", "Flutter" }, // Tape
    { "Rate Offset", "Tap Spread", "Cross Blend" }, // Dual
    { "Direction", "Density", "Range" }, // Barberpole
    { "Tap Spread", "Phase Spread", "Tap Weight" }, // MultiTap
    { "Drift Depth", "Drift Speed", "Independence" }, // Drift
};

// chorusDeviceParameterNames: Chorus, knobs C, D, E, F, G, H by device
constexpr const char* chorusDeviceParameterNamesRows[][6] = {
    { "Base Dly", "Stereo", "Wet Tone", "", "", "Shape" }, // Classic
    { "Voices", "Base Dly", "St Spread", "Vc Spread", "Rate Spr", "Shape" }, // Ensemble
    { "Base Dly", "Stereo", "Color", "Drive", "Asymmetry", "Shape" }, // Vintage BBD
    { "Base Dly", "Spread", "Crossfeed", "Tone", "", "" }, // Spatial
    { "Base Dly", "Stereo", "Clock Spr", "Tap Spread", "", "" }, // String Ensemble
};

// doublerDeviceParameterNames: Doubler, knobs D, E, F by algorithm (C)
constexpr const char* doublerDeviceParameterNamesRows[][3] = {
    { "", "", "" }, // Classic ADT
    { "Voice Separation", "Drift Difference", "Independence" }, // Dual Drift
    { "Age", "Wow", "Flutter" }, // Tape ADT
    { "Base Cents", "Window", "Stereo Asymmetry" }, // Detune
    { "Voice Gap", "Rate Spread", "Stereo Width" }, // Triple
    { "Ensemble Width", "Rate Spread", "Voice Scatter" }, // Ensemble
    { "Drift Depth", "Drift Speed", "Independence" }, // Random Drift
};

// rotarySpeakerDeviceParameterNames: Rotary Speaker, knobs D, E, F by algorithm (C)
constexpr const char* rotarySpeakerDeviceParameterNamesRows[][3] = {
    { "", "", "" }, // Classic Dual Rotor
    { "Inertia", "Doppler", "Direction" }, // Single Rotor
    { "Cabinet Color", "Mic Distance", "Drive" }, // Vintage Cabinet
    { "Mic Spread", "Haas Width", "Crossfeed" }, // Wide Stereo
    { "Doppler Amount", "Horn/Drum Contrast", "Inertia" }, // Doppler Heavy
    { "Slow Floor", "Heavy Inertia", "Horn/Drum Ratio" }, // Slow Chorale
    { "Orbit Warp", "Band Separation", "Counter Rotation" }, // Experimental Rotor
};

// tremoloDeviceParameterNames: Tremolo, knobs G to P by device
constexpr const char* tremoloDeviceParameterNamesRows[][10] = {
    { "", "", "", "", "", "", "", "", "", "" }, // Classic
    { "Crossover", "Harmonic Contrast", "Band Balance", "", "", "", "", "", "", "" }, // Harmonic
    { "Rise Lag", "Fall Lag", "Response Curve", "", "", "", "", "", "", "" }, // Optical
    { "Swing", "Smooth", "Step 1", "Step 2", "Step 3", "Step 4", "Step 5", "Step 6", "Step 7", "Step 8" }, // Pattern
};

// ringModDeviceParameterNames: Ring Mod, knobs G, H, I by algorithm (F)
constexpr const char* ringModDeviceParameterNamesRows[][3] = {
    { "", "", "" }, // Classic
    { "Fine Tune", "Glide", "Fallback Reference" }, // Tuned / Ratio
    { "Carrier Detune", "Crossfeed", "Stereo Independence" }, // Stereo
    { "Feedback", "Feedback Tone", "Cross Feedback" }, // Feedback
    { "Cutoff", "Resonance", "Filter Mode" }, // Filtered
    { "Input Rectification", "Carrier Rectification", "Rectify Mode" }, // Rectified
    { "Random Depth", "Random Speed", "LFO Depth" }, // Random Carrier
};

// pitchShiftDeviceParameterNames: Pitch Shift, knobs C, D, E, G, H, I by device
constexpr const char* pitchShiftDeviceParameterNamesRows[][6] = {
    { "Window", "", "", "", "", "" }, // Granular
    { "Phase Lock", "Spectral Smooth", "Transient Reset", "Output Trim", "", "" }, // Phase Vocoder
    { "Buffer", "Tape Color", "Wow", "Stereo Skew", "Crossfade", "Output Trim" }, // Varispeed
    { "Formant", "Envelope Width", "Phase Lock", "Transient Reset", "Spectral Smooth", "Output Trim" }, // Formant Preserving
};

// vibratoDeviceParameterNames: Vibrato, knobs G, H, I by algorithm (F)
constexpr const char* vibratoDeviceParameterNamesRows[][3] = {
    { "Stereo Phase", "", "" }, // Classic
    { "Age", "Wow", "Flutter" }, // Tape
    { "Clock Steps", "Darkness", "Clock Noise" }, // BBD
    { "Voice Phase", "Rate Spread", "Voice Balance" }, // Dual
    { "Smoothness", "Periodic Blend", "Stereo Independence" }, // Random Drift
    { "Stereo Phase", "Rate Spread", "Crossfeed" }, // Wide Stereo
    { "Warp", "Rate Mod", "Stereo Chaos" }, // Extreme / Warped
};

// frequencyShifterDeviceParameterNames: Frequency Shifter, knobs G, H, I by algorithm (F)
constexpr const char* frequencyShifterDeviceParameterNamesRows[][3] = {
    { "Output Trim", "", "" }, // Classic
    { "Opposition", "Extra Stereo Hz", "Crossfeed" }, // Stereo Opposed
    { "Feedback", "Feedback Tone", "Cross Feedback" }, // Feedback
    { "Second Shift Ratio", "Voice Balance", "Stereo Cross" }, // Dual Shift
    { "Direction", "Sweep Range", "Sweep Speed" }, // Barberpole
    { "Mod Depth", "Mod Rate", "Stereo Phase" }, // Modulated
    { "Drift Depth", "Drift Speed", "Stereo Independence" }, // Random Drift
};

// scannerDeviceParameterNames: Scanner, knobs G, H, I by algorithm (F)
constexpr const char* scannerDeviceParameterNamesRows[][3] = {
    { "Tap Density", "Scan Shape", "Stereo Phase" }, // Scanner Vibrato
    { "Head Separation", "Direct Amount", "Stereo Offset" }, // Scanner Chorus
    { "Head Count", "Head Spread", "Rotation Skew" }, // Multi-Tap Scanner
    { "Stereo Phase", "Rate Difference", "Width / Crossfeed" }, // Stereo Scanner
    { "Vibrato / Chorus", "Scanner Inertia", "Stereo Spread" }, // Slow Organ Scanner
    { "Trajectory Warp", "Fast Range", "Stereo Skew" }, // Fast Scanner
};

// dopplerOrbitDeviceParameterNames: Doppler Orbit, knobs G, H, I by algorithm (F)
constexpr const char* dopplerOrbitDeviceParameterNamesRows[][3] = {
    { "Direction", "Pass Width", "Distance Falloff" }, // Linear Pass
    { "Orbit Radius", "Perspective", "Direction" }, // Circular Orbit
    { "X Radius", "Y Radius", "Rotation / Skew" }, // Elliptical Orbit
    { "Width", "Depth", "Twist" }, // Figure-8
    { "Separation", "Crossing Offset", "Opposed Direction" }, // Stereo Flyby
    { "Orbit Range", "Smoothness", "Stereo Bias" }, // Random Orbit
    { "Warp", "Delay Scale", "Near Acceleration" }, // Extreme Doppler
};

// phaseModulatorDeviceParameterNames: Phase Modulator, knobs G, H, I by algorithm (F)
constexpr const char* phaseModulatorDeviceParameterNamesRows[][3] = {
    { "Offset Angle", "Shape Amount", "Output Trim" }, // Slow Phase Mod
    { "Frequency Fine", "Carrier Bend", "Output Trim" }, // Audio-Rate PM
    { "Rate Difference", "Depth Difference", "Crossfeed" }, // Stereo PM
    { "Feedback", "Feedback Tone", "Cross Feedback" }, // Feedback PM
    { "Stage Count", "Stage Spread", "Stage Depth Falloff" }, // Multi-Stage PM
    { "Smoothness", "Bias Angle", "Periodic Blend" }, // Random PM
};

// combModulatorDeviceParameterNames: Comb Modulator, knobs G, H, I by algorithm (F)
constexpr const char* combModulatorDeviceParameterNamesRows[][3] = {
    { "Wet Polarity", "Output Level", "Delay Smoothing" }, // Classic Comb
    { "Resonance Boost", "Input Drive", "Safety / Softness" }, // Resonant Comb
    { "Delay Spread", "Feedback Opposition", "Crossfeed" }, // Stereo Comb
    { "Second Delay Ratio", "Voice Balance", "Cross Mod / Spread" }, // Dual Comb
    { "Fine Tune", "Glide", "Excitation Drive" }, // Tuned Comb
    { "Mod Depth", "Mod Rate", "Mod Shape" }, // Modulated Resonator
    { "Drift Depth", "Drift Speed", "Smoothness" }, // Drift Comb
};

// pitchHarmonyDeviceParameterNames: Pitch Harmony, knobs A, B, C, D, E, G, H, I by device
constexpr const char* pitchHarmonyDeviceParameterNamesRows[][8] = {
    { "Voice 1 Interval", "Voice 2 Interval", "Voice 2 Level", "Grain Window", "Stereo Spread", "Voice 1 Level", "Fine Detune", "Output Trim" }, // Classic
    { "Key", "Scale", "Voice 1 Steps", "Voice 2 Steps", "Voice 2 Level", "Grain Window", "Stereo Spread", "Output Trim" }, // Diatonic
    { "Root", "Chord Type", "Voice 1 Target", "Voice 2 Target", "Voice 2 Level", "Grain Window", "Stereo Spread", "Output Trim" }, // Chord Aware
    { "Key", "Scale", "Direction", "Stability", "Second Voice", "Grain Window", "Stereo Spread", "Output Trim" }, // Adaptive
};

// octaverDeviceParameterNames: Octaver, knobs A, B, C, D, E, G, H, I by device
constexpr const char* octaverDeviceParameterNamesRows[][8] = {
    { "Sub -1 Level", "Sub -2 Level", "Tracking Filter", "Tone", "Drive", "Gate", "Envelope Smooth", "Output Trim" }, // Classic Divider
    { "Sub -1 Level", "Up +1 Level", "Sub -2 Level", "Window", "Stereo Width", "Dry Reinforcement", "Tone", "Output Trim" }, // Polyphonic
    { "Sub -1 Level", "Sub -2 Level", "Up +1 Level", "Wave", "Glide", "Stereo Spread", "Tone", "Output Trim" }, // Synth Octaver
    { "Sub Level", "Second Sub Level", "Tracking Filter", "Tracker Lag", "Instability", "Wave Blend", "Gate", "Output Trim" }, // Vintage Tracker
};

// pitchCorrectionDeviceParameterNames: Pitch Correction, knobs A, B, C, D, E, G, H, I by device
constexpr const char* pitchCorrectionDeviceParameterNamesRows[][8] = {
    { "Key", "Scale", "Strength", "Speed", "Tolerance", "Pitch Window", "Smoothing", "Output" }, // Natural
    { "Key", "Scale", "Strength", "Speed", "Tolerance", "Pitch Window", "Snap", "Output" }, // Hard Tune
    { "Key", "Scale", "Strength", "Speed", "Formant", "Pitch Window", "Envelope", "Output" }, // Formant Safe
    { "Key", "Scale", "Strength", "Region Speed", "Region Width", "Pitch Window", "Transient", "Output" }, // Polyphonic Spectral
};
// clang-format on
} // namespace

std::array<juce::String, 3> delayDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (delayDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> phaserDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (phaserDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> flangerDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (flangerDeviceParameterNamesRows, row);
}

std::array<juce::String, 6> chorusDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (chorusDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> doublerDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (doublerDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> rotarySpeakerDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (rotarySpeakerDeviceParameterNamesRows, row);
}

std::array<juce::String, 10> tremoloDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (tremoloDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> ringModDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (ringModDeviceParameterNamesRows, row);
}

std::array<juce::String, 6> pitchShiftDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (pitchShiftDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> vibratoDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (vibratoDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> frequencyShifterDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (frequencyShifterDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> scannerDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (scannerDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> dopplerOrbitDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (dopplerOrbitDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> phaseModulatorDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (phaseModulatorDeviceParameterNamesRows, row);
}

std::array<juce::String, 3> combModulatorDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (combModulatorDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> pitchHarmonyDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (pitchHarmonyDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> octaverDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (octaverDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> pitchCorrectionDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (pitchCorrectionDeviceParameterNamesRows, row);
}

} // namespace kelvo
