#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

// Per-variant knob names. Where a type's knobs mean different things for its
// devices, algorithms or family engines, the effect card relabels them from
// these tables: name i of a row belongs to letter i of the table's letter list,
// and an empty name means the knob does nothing in that row and is hidden.
// A row index past the last row (a negative index passed through included)
// gives a list of empty names. Every call builds its list anew.

namespace kelvo
{
namespace detail
{
template <std::size_t rowCount, std::size_t nameCount>
std::array<juce::String, nameCount> parameterNameRow (const char* const (&rows)[rowCount][nameCount], uint32_t row)
{
    std::array<juce::String, nameCount> names;
    if (row < rowCount)
        for (std::size_t i = 0; i < nameCount; ++i)
            names[i] = rows[row][i];
    return names;
}
} // namespace detail

// Time, modulation and pitch types. An "algorithm" row is the option of the
// type's Algorithm knob by the choice rule (effectChoiceIndex).

// Delay, knobs G, H, I, rows 0..7 by device.
constexpr const char* delayDeviceParameterLetters = "GHI";
constexpr uint32_t delayDeviceParameterRows = 8;
std::array<juce::String, 3> delayDeviceParameterNames (uint32_t row);

// Phaser, knobs H, I, J, rows 0..7 by algorithm (G).
constexpr const char* phaserDeviceParameterLetters = "HIJ";
constexpr uint32_t phaserDeviceParameterRows = 8;
std::array<juce::String, 3> phaserDeviceParameterNames (uint32_t row);

// Flanger, knobs I, J, K, rows 0..6 by algorithm (H).
constexpr const char* flangerDeviceParameterLetters = "IJK";
constexpr uint32_t flangerDeviceParameterRows = 7;
std::array<juce::String, 3> flangerDeviceParameterNames (uint32_t row);

// Chorus, knobs C, D, E, F, G, H, rows 0..4 by device.
constexpr const char* chorusDeviceParameterLetters = "CDEFGH";
constexpr uint32_t chorusDeviceParameterRows = 5;
std::array<juce::String, 6> chorusDeviceParameterNames (uint32_t row);

// Doubler, knobs D, E, F, rows 0..6 by algorithm (C).
constexpr const char* doublerDeviceParameterLetters = "DEF";
constexpr uint32_t doublerDeviceParameterRows = 7;
std::array<juce::String, 3> doublerDeviceParameterNames (uint32_t row);

// Rotary Speaker, knobs D, E, F, rows 0..6 by algorithm (C).
constexpr const char* rotarySpeakerDeviceParameterLetters = "DEF";
constexpr uint32_t rotarySpeakerDeviceParameterRows = 7;
std::array<juce::String, 3> rotarySpeakerDeviceParameterNames (uint32_t row);

// Tremolo, knobs G to P, rows 0..3 by device.
constexpr const char* tremoloDeviceParameterLetters = "GHIJKLMNOP";
constexpr uint32_t tremoloDeviceParameterRows = 4;
std::array<juce::String, 10> tremoloDeviceParameterNames (uint32_t row);

// Ring Mod, knobs G, H, I, rows 0..6 by algorithm (F).
constexpr const char* ringModDeviceParameterLetters = "GHI";
constexpr uint32_t ringModDeviceParameterRows = 7;
std::array<juce::String, 3> ringModDeviceParameterNames (uint32_t row);

// Pitch Shift, knobs C, D, E, G, H, I, rows 0..3 by device.
constexpr const char* pitchShiftDeviceParameterLetters = "CDEGHI";
constexpr uint32_t pitchShiftDeviceParameterRows = 4;
std::array<juce::String, 6> pitchShiftDeviceParameterNames (uint32_t row);

// Vibrato, knobs G, H, I, rows 0..6 by algorithm (F).
constexpr const char* vibratoDeviceParameterLetters = "GHI";
constexpr uint32_t vibratoDeviceParameterRows = 7;
std::array<juce::String, 3> vibratoDeviceParameterNames (uint32_t row);

// Frequency Shifter, knobs G, H, I, rows 0..6 by algorithm (F).
constexpr const char* frequencyShifterDeviceParameterLetters = "GHI";
constexpr uint32_t frequencyShifterDeviceParameterRows = 7;
std::array<juce::String, 3> frequencyShifterDeviceParameterNames (uint32_t row);

// Scanner, knobs G, H, I, rows 0..5 by algorithm (F).
constexpr const char* scannerDeviceParameterLetters = "GHI";
constexpr uint32_t scannerDeviceParameterRows = 6;
std::array<juce::String, 3> scannerDeviceParameterNames (uint32_t row);

// Doppler Orbit, knobs G, H, I, rows 0..6 by algorithm (F).
constexpr const char* dopplerOrbitDeviceParameterLetters = "GHI";
constexpr uint32_t dopplerOrbitDeviceParameterRows = 7;
std::array<juce::String, 3> dopplerOrbitDeviceParameterNames (uint32_t row);

// Phase Modulator, knobs G, H, I, rows 0..5 by algorithm (F).
constexpr const char* phaseModulatorDeviceParameterLetters = "GHI";
constexpr uint32_t phaseModulatorDeviceParameterRows = 6;
std::array<juce::String, 3> phaseModulatorDeviceParameterNames (uint32_t row);

// Comb Modulator, knobs G, H, I, rows 0..6 by algorithm (F).
constexpr const char* combModulatorDeviceParameterLetters = "GHI";
constexpr uint32_t combModulatorDeviceParameterRows = 7;
std::array<juce::String, 3> combModulatorDeviceParameterNames (uint32_t row);

// Pitch Harmony, knobs A, B, C, D, E, G, H, I, rows 0..3 by device.
constexpr const char* pitchHarmonyDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t pitchHarmonyDeviceParameterRows = 4;
std::array<juce::String, 8> pitchHarmonyDeviceParameterNames (uint32_t row);

// Octaver, knobs A, B, C, D, E, G, H, I, rows 0..3 by device.
constexpr const char* octaverDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t octaverDeviceParameterRows = 4;
std::array<juce::String, 8> octaverDeviceParameterNames (uint32_t row);

// Pitch Correction, knobs A, B, C, D, E, G, H, I, rows 0..3 by device.
constexpr const char* pitchCorrectionDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t pitchCorrectionDeviceParameterRows = 4;
std::array<juce::String, 8> pitchCorrectionDeviceParameterNames (uint32_t row);

// The Tremolo and the Chorus keep device-indexed tables although their cards
// select an algorithm: these give the table row for the value of the Tremolo's
// knob F and of the Chorus's knob I. The algorithm is the knob limited to
// 0..100, times 0.01, times 6, in single precision, nearest with ties to even.
uint32_t tremoloParameterRowForAlgorithmKnob (float knobF) noexcept;
uint32_t chorusParameterRowForAlgorithmKnob (float knobI) noexcept;

// Tone types. The Compressor's row is the option of its knob F "Plugin"; the
// family tables are indexed by the family engine (eqFamilyEngine and its
// siblings) and name all sixteen knobs A..P by position.

// Compressor, knobs A, B, C, D, E, G, H, I, rows 0..4 by variant (F).
constexpr const char* compressorDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t compressorDeviceParameterRows = 5;
std::array<juce::String, 8> compressorDeviceParameterNames (uint32_t row);

// Distortion, knobs A, B, C, D, E, G, H, I, rows 0..4 by device.
constexpr const char* distortionDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t distortionDeviceParameterRows = 5;
std::array<juce::String, 8> distortionDeviceParameterNames (uint32_t row);

// Filter, knobs A, B, C, D, E, F, G, H, I, rows 0..5 by device.
constexpr const char* filterDeviceParameterLetters = "ABCDEFGHI";
constexpr uint32_t filterDeviceParameterRows = 6;
std::array<juce::String, 9> filterDeviceParameterNames (uint32_t row);

// Noise Gate, knobs A, B, C, D, E, G, H, I, rows 0..4 by device.
constexpr const char* noiseGateDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t noiseGateDeviceParameterRows = 5;
std::array<juce::String, 8> noiseGateDeviceParameterNames (uint32_t row);

// Limiter, knobs A, B, C, D, E, G, H, I, rows 0..4 by device.
constexpr const char* limiterDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t limiterDeviceParameterRows = 5;
std::array<juce::String, 8> limiterDeviceParameterNames (uint32_t row);

// Saturation, knobs A, B, C, D, E, G, H, I, rows 0..3 by device.
constexpr const char* saturationDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t saturationDeviceParameterRows = 4;
std::array<juce::String, 8> saturationDeviceParameterNames (uint32_t row);

// Amp / Preamp, knobs A, B, C, D, E, G, H, I, rows 0..3 by device.
constexpr const char* ampDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t ampDeviceParameterRows = 4;
std::array<juce::String, 8> ampDeviceParameterNames (uint32_t row);

// Exciter, knobs A, B, C, D, E, G, H, I, rows 0..2 by device.
constexpr const char* exciterDeviceParameterLetters = "ABCDEGHI";
constexpr uint32_t exciterDeviceParameterRows = 3;
std::array<juce::String, 8> exciterDeviceParameterNames (uint32_t row);

// Creative, knobs A, B, C, D, E, F, G, H, I, rows 0..5 by device.
constexpr const char* creativeDeviceParameterLetters = "ABCDEFGHI";
constexpr uint32_t creativeDeviceParameterRows = 6;
std::array<juce::String, 9> creativeDeviceParameterNames (uint32_t row);

// EQ family, knobs A to P, rows 0..7 by engine.
constexpr const char* eqEngineParameterLetters = "ABCDEFGHIJKLMNOP";
constexpr uint32_t eqEngineParameterRows = 8;
std::array<juce::String, 16> eqEngineParameterNames (uint32_t row);

// Lo-Fi family, knobs A to P, rows 0..9 by engine.
constexpr const char* loFiEngineParameterLetters = "ABCDEFGHIJKLMNOP";
constexpr uint32_t loFiEngineParameterRows = 10;
std::array<juce::String, 16> loFiEngineParameterNames (uint32_t row);

// Utility family, knobs A to P, rows 0..12 by engine.
constexpr const char* utilityEngineParameterLetters = "ABCDEFGHIJKLMNOP";
constexpr uint32_t utilityEngineParameterRows = 13;
std::array<juce::String, 16> utilityEngineParameterNames (uint32_t row);
} // namespace kelvo
