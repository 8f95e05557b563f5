#include "effects/catalogue/EffectParameterNames.h"

// Knob names of the tone types and of the EQ, Lo-Fi and utility engine families.

namespace kelvo
{
namespace
{
// clang-format off
// compressorDeviceParameterNames: Compressor, knobs A, B, C, D, E, G, H, I by variant (F)
constexpr const char* compressorDeviceParameterNamesRows[][8] = {
    { "Sustain", "Level", "Attack", "Release", "Knee", "", "", "" }, // Digital / Modern
    { "Threshold", "Ratio", "Attack", "Release", "Knee", "Detector", "SC HPF", "Makeup" }, // VCA
    { "Input", "Ratio", "Attack", "Release", "Character", "Detector Drive", "Program Release", "Output" }, // FET
    { "Threshold", "Compression", "Attack", "Release", "Cell Memory", "Softness", "Detector", "Makeup" }, // Opto
    { "Threshold", "Compression", "Attack", "Release", "Tube Drive", "Knee Softness", "Program", "Output" }, // Vari-Mu
};

// distortionDeviceParameterNames: Distortion, knobs A, B, C, D, E, G, H, I by device
constexpr const char* distortionDeviceParameterNamesRows[][8] = {
    { "Drive", "Tone", "Out Comp", "Bias", "Character", "", "", "" }, // Modern Waveshaper
    { "Drive", "Tone", "Out Comp", "Bias", "Tube Character", "Sag", "Even Harmonics", "Output Trim" }, // Tube Distortion
    { "Drive", "Tone", "Out Comp", "Bias", "Fuzz Character", "Gate", "Texture", "Output Trim" }, // Fuzz
    { "Drive", "Tone", "Out Comp", "Bias", "Mode", "Rectify Amount", "Asymmetry", "Output Trim" }, // Rectifier
    { "Fold Amount", "Tone", "Out Comp", "Bias", "Symmetry", "Fold Depth", "Fold Softness", "Output Trim" }, // Wavefolder
};

// filterDeviceParameterNames: Filter, knobs A to I by device
constexpr const char* filterDeviceParameterNamesRows[][9] = {
    { "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }, // State Variable
    { "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }, // Ladder
    { "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }, // OTA
    { "Cutoff", "Resonance", "Mode", "Drive", "Slope", "Env Amount", "Env Attack", "Env Release", "Sensitivity" }, // Sallen-Key
    { "Position", "Resonance", "Range", "Drive", "Character", "", "", "", "" }, // Wah
    { "Base", "Resonance", "Sweep Range", "Drive", "Direction", "Sensitivity", "Attack", "Release", "Character" }, // Auto Wah
};

// noiseGateDeviceParameterNames: Noise Gate, knobs A, B, C, D, E, G, H, I by device
constexpr const char* noiseGateDeviceParameterNamesRows[][8] = {
    { "Threshold", "Release", "Hold", "Hysteresis", "Range", "", "", "" }, // Classic Gate
    { "Threshold", "Ratio", "Attack", "Release", "Range", "Knee", "Detector Smooth", "Output Trim" }, // Downward Expander
    { "Threshold", "Hysteresis", "Attack", "Hold", "Release", "Range", "Detector Smooth", "Output Trim" }, // Hysteresis Gate
    { "Threshold", "Release", "Detector HPF", "Detector LPF", "Range", "Hold", "Hysteresis", "Output Trim" }, // Frequency-Conscious Gate
    { "Sensitivity", "Attack", "Hold", "Release", "Range", "Transient Emphasis", "Retrigger", "Output Trim" }, // Transient Gate
};

// limiterDeviceParameterNames: Limiter, knobs A, B, C, D, E, G, H, I by device
constexpr const char* limiterDeviceParameterNamesRows[][8] = {
    { "Ceiling", "Input Gain", "", "", "", "", "", "" }, // Safety Limiter
    { "Ceiling", "Input Gain", "Lookahead", "Release", "Stereo Link", "Soft Knee", "Detector Hold", "Output Trim" }, // Lookahead Brickwall
    { "Ceiling", "Input Gain", "Lookahead", "Release", "Stereo Link", "Oversampling", "Detector Hold", "Output Trim" }, // True Peak Limiter
    { "Ceiling", "Input Gain", "Compression", "Release", "Clip Softness", "Clip Amount", "Stereo Link", "Output Trim" }, // Soft Clip Limiter
    { "Ceiling", "Loudness / Drive", "Target Density", "Release", "Punch", "Loudness Speed", "Stereo Link", "Output Trim" }, // Maximizer
};

// saturationDeviceParameterNames: Saturation, knobs A, B, C, D, E, G, H, I by device
constexpr const char* saturationDeviceParameterNamesRows[][8] = {
    { "Drive", "Tone", "Bias", "Compression", "Memory", "Head Bump", "Output Comp", "Output Trim" }, // Tape
    { "Drive", "Tone", "Bias", "Even Harmonics", "Sag", "Stage Blend", "Output Comp", "Output Trim" }, // Tube Saturation
    { "Drive", "Tone", "Crosstalk", "Stage Count", "Character", "Stereo Link", "Output Comp", "Output Trim" }, // Console
    { "Drive", "Tone", "Core Saturation", "Hysteresis", "LF Flux", "Air Loss", "Output Comp", "Output Trim" }, // Transformer
};

// ampDeviceParameterNames: Amp / Preamp, knobs A, B, C, D, E, G, H, I by device
constexpr const char* ampDeviceParameterNamesRows[][8] = {
    { "Input Gain", "Tone", "Headroom", "Presence", "Low Cut", "Stereo Link", "Output Comp", "Output" }, // Clean Preamp
    { "Input Gain", "Tone", "Bias", "Tube Drive", "Sag", "Stage Blend", "Output Comp", "Output" }, // Tube Preamp
    { "Input Gain", "Tone", "Headroom", "Slew", "Edge", "Low Cut", "Output Comp", "Output" }, // Solid-State Preamp
    { "Gain", "Tone", "Preamp Drive", "Power Drive", "Sag", "Presence", "Output Comp", "Output" }, // Overdrive Amp
};

// exciterDeviceParameterNames: Exciter, knobs A, B, C, D, E, G, H, I by device
constexpr const char* exciterDeviceParameterNamesRows[][8] = {
    { "Amount", "Frequency", "Drive", "Even/Odd", "Tone", "Stereo", "Output Trim", "Harmonic Mix" }, // Harmonic Exciter
    { "Amount", "Center", "Width", "Drive", "Dynamic", "Stereo", "Output Trim", "Edge" }, // Presence Exciter
    { "Amount", "Frequency", "Harmonics", "Softness", "Width", "De-Ess Balance", "Output Trim", "Sparkle" }, // Air Exciter
};

// creativeDeviceParameterNames: Creative, knobs A to I by device
constexpr const char* creativeDeviceParameterNamesRows[][9] = {
    { "Tune", "Decay", "Damping", "Harmonic Spread", "Stereo", "Evolution Amount", "Evolution Time", "Note Track", "Press" }, // Evolving Resonator
    { "Time", "Feedback", "Damping", "Matrix Skew", "Stereo Spread", "Motion Amount", "Motion Speed", "Event", "Cross" }, // Feedback Matrix
    { "Center", "Spread", "Resonance", "Tilt", "Motion Amount", "Motion Speed", "Stereo", "Press", "Focus" }, // Spectral Animator
    { "Delay", "Grain Size", "Scatter", "Pitch Motion", "Density", "Feedback", "Motion Amount", "Motion Speed", "Stereo" }, // Granular Motion
    { "Diffusion", "Size", "Feedback", "Damping", "Width", "Evolution Amount", "Evolution Time", "Event Bloom", "Output" }, // Evolving Diffusion
    { "Shift Center", "Range", "Motion Amount", "Motion Speed", "Stereo Opposition", "Feedback", "Press", "Event Jump", "Damping" }, // Frequency Shift Motion
};

// eqEngineParameterNames: EQ family, knobs A to P by engine
constexpr const char* eqEngineParameterNamesRows[][16] = {
    { "Low", "High", "Band 1 Freq", "Band 2 Freq", "Band 3 Gain", "Band 3 Freq", "Band 4 Gain", "Band 4 Freq", "Band 1 Q", "Band 2 Q", "Band 3 Q", "Band 4 Q", "HP Freq", "HP Slope", "LP Freq", "LP Slope" }, // Minimum-Phase IIR
    { "Low", "High", "Band 1 Freq", "Band 2 Freq", "Band 3 Gain", "Band 3 Freq", "Band 4 Gain", "Band 4 Freq", "Band 1 Q", "Band 2 Q", "Band 3 Q", "Band 4 Q", "HP Freq", "HP Slope", "LP Freq", "LP Slope" }, // Linear-Phase FIR
    { "31 Hz", "62 Hz", "125 Hz", "250 Hz", "500 Hz", "1 kHz", "2 kHz", "4 kHz", "8 kHz", "16 kHz", "Range", "Q Behavior", "Output", "", "", "" }, // Graphic EQ
    { "Band 1 Freq", "Band 1 Q", "Band 1 Threshold", "Band 1 Range", "Band 2 Freq", "Band 2 Q", "Band 2 Threshold", "Band 2 Range", "Ratio", "Attack", "Release", "Trigger", "Output", "Detector Sensitivity", "", "" }, // Dynamic Parametric
    { "Low Boost", "Low Attenuation", "Low Frequency", "High Boost", "High Frequency", "High Bandwidth", "High Attenuation", "High Atten Frequency", "Drive", "Output", "", "", "", "", "", "" }, // Passive Program EQ
    { "Low Gain", "Low Frequency", "High Gain", "High Frequency", "Mid Gain", "Mid Pivot", "Shelf Slope", "Drive", "Output", "", "", "", "", "", "", "" }, // Baxandall
    { "Tilt", "Pivot", "Slope", "Depth", "Drive", "Output", "", "", "", "", "", "", "", "", "", "" }, // Tilt EQ
    { "Bass", "Mid", "Treble", "Low Crossover", "High Crossover", "Interaction", "Drive", "Output", "Mid Shift", "", "", "", "", "", "", "" }, // Interactive Tone Stack
};

// loFiEngineParameterNames: Lo-Fi family, knobs A to P by engine
constexpr const char* loFiEngineParameterNamesRows[][16] = {
    { "Bit Depth", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }, // Digital Crusher
    { "Reduction", "Stereo Offset", "Jitter", "Pre Filter", "Post Filter", "Output", "", "", "", "", "", "", "", "", "", "" }, // Sample & Hold
    { "Reduction", "Interpolation", "Drift", "Jitter", "Pre Filter", "Output", "Stereo Offset", "", "", "", "", "", "", "", "", "" }, // Clocked Resampler
    { "Degradation", "Companding", "Drive", "Bandwidth", "Noise", "Output", "Stereo Link", "", "", "", "", "", "", "", "", "" }, // Companded Codec
    { "Bit Depth", "Adaptation", "Predictor", "Pre-Emphasis", "Tone", "Output", "Stereo Link", "", "", "", "", "", "", "", "", "" }, // ADPCM-style Codec
    { "Degradation", "Frame Size", "High Loss", "Mono Collapse", "Smear", "Output", "Crossover", "Pump", "", "", "", "", "", "", "", "" }, // Low-Bitrate Codec
    { "Hiss", "Hum", "Rumble", "Color", "Movement", "Output", "Stereo", "Follow", "", "", "", "", "", "", "", "" }, // Tape Noise
    { "Surface", "Crackle", "Pops", "Rumble", "Dust", "Output", "Stereo", "Age", "", "", "", "", "", "", "", "" }, // Vinyl / Crackle
    { "Density", "Depth", "Duration", "Dulling", "Recovery", "Output", "Stereo Link", "Irregularity", "", "", "", "", "", "", "", "" }, // Tape Dropout
    { "Density", "Length", "Repeats", "Reverse", "Jitter", "Output", "Stereo Swap", "Trigger Mode", "", "", "", "", "", "", "", "" }, // Glitch Hold
};

// utilityEngineParameterNames: utility family, knobs A to P by engine
// Each name stands on the letter its engine reads, so no card names a knob
// that does nothing: the Haas width takes its amount on A and its delay on B,
// the decorrelator its all-pass base on B and its stages on C, the gain
// utility its glide on E, the channel utility its mono-sum law on C, and the
// time alignment and all-pass phase utilities their output gain on D.
constexpr const char* utilityEngineParameterNamesRows[][16] = {
    { "Width", "Bass Mono", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }, // M/S Width
    { "Amount", "Delay", "Side", "Crossfeed", "Bass Mono", "Output", "", "", "", "", "", "", "", "", "", "" }, // Haas Width
    { "Amount", "Frequency", "Stages", "Spread", "Bass Mono", "Output", "", "", "", "", "", "", "", "", "", "" }, // All-Pass Decorrelator
    { "Low Width", "Mid Width", "High Width", "Low Crossover", "High Crossover", "Output", "", "", "", "", "", "", "", "", "", "" }, // Multiband Width
    { "Gain", "Fine", "Left Trim", "Right Trim", "Glide", "", "", "", "", "", "", "", "", "", "", "" }, // Gain Utility
    { "Mode", "Balance", "Mono Law", "Output", "", "", "", "", "", "", "", "", "", "", "", "" }, // Channel Utility
    { "Polarity", "Output", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }, // Polarity Utility
    { "Delay Side", "Delay", "Fractional", "Output", "", "", "", "", "", "", "", "", "", "", "", "" }, // Time Alignment
    { "Frequency", "Channel", "Stages", "Output", "", "", "", "", "", "", "", "", "", "", "", "" }, // All-Pass Phase
    { "Reference", "Sensitivity", "Smoothing", "", "", "", "", "", "", "", "", "", "", "", "", "" }, // Pitch Tuner
    { "Window", "Hold", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }, // Level Meter
    { "Window", "Smoothing", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }, // Stereo / Correlation Meter
    { "Smoothing", "Range", "", "", "", "", "", "", "", "", "", "", "", "", "", "" }, // Spectrum Analyzer
};
// clang-format on
} // namespace

std::array<juce::String, 8> compressorDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (compressorDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> distortionDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (distortionDeviceParameterNamesRows, row);
}

std::array<juce::String, 9> filterDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (filterDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> noiseGateDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (noiseGateDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> limiterDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (limiterDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> saturationDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (saturationDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> ampDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (ampDeviceParameterNamesRows, row);
}

std::array<juce::String, 8> exciterDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (exciterDeviceParameterNamesRows, row);
}

std::array<juce::String, 9> creativeDeviceParameterNames (uint32_t row)
{
    return detail::parameterNameRow (creativeDeviceParameterNamesRows, row);
}

std::array<juce::String, 16> eqEngineParameterNames (uint32_t row)
{
    return detail::parameterNameRow (eqEngineParameterNamesRows, row);
}

std::array<juce::String, 16> loFiEngineParameterNames (uint32_t row)
{
    return detail::parameterNameRow (loFiEngineParameterNamesRows, row);
}

std::array<juce::String, 16> utilityEngineParameterNames (uint32_t row)
{
    return detail::parameterNameRow (utilityEngineParameterNamesRows, row);
}

} // namespace kelvo
