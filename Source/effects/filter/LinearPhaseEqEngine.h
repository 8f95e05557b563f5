#pragma once

#include "effects/core/EffectSlotSettings.h"

#include <array>

namespace kelvo
{

// EQ engine 1 "Linear-Phase FIR": the parametric EQ's response drawn as a magnitude
// curve, turned into a 257-tap symmetric FIR by frequency sampling, with the dry path
// delayed by the filter's 128-sample latency.
struct LinearPhaseEqEngine
{
    static constexpr int tapCount = 257;
    static constexpr int binCount = 257; // 0 .. half the 512-point grid
    static constexpr int gridSize = 512;
    static constexpr int latency = 128;
    static constexpr int checkInterval = 64;

    static constexpr int halfTaps = latency; // taps 0..127 pair with 256..129 around the centre

    double sampleRate = 44100.0;
    // The input as (left, right) pairs, written twice, tapCount apart, so that the last
    // tapCount samples always lie in one run: pair p + tapCount - k is k samples old.
    alignas (16) std::array<double, 4 * tapCount> history{};
    // taps[k] twice over, the form the filter loop multiplies a (left, right) pair by.
    alignas (16) std::array<double, 2 * (halfTaps + 1)> pairedTaps{};
    std::array<double, tapCount> taps{};
    std::array<float, effectMacroCount> designedKnobs{};
    int writeIndex = 0;
    int checkCounter = 0;
    bool redesignPending = true;

    // The caller stores sampleRate first. Clears the histories and starts as a pure
    // 128-sample delay that the first sample redesigns.
    void prepare () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain) noexcept;
    void design (const EffectSlotSettings& settings) noexcept;
    // Copies taps 0..128 into pairedTaps.
    void pairTaps () noexcept;

    // The magnitude the filter aims for at bin k (k x sampleRate / 512 Hz), from the four
    // Gaussian bands in log frequency and the high-pass and low-pass slopes.
    static void targetMagnitudes (const EffectSlotSettings& settings, double sampleRate,
                                  std::array<double, binCount>& magnitudes) noexcept;

    // The Hann-windowed inverse transform of a real, even magnitude curve on the 512-point
    // grid, centred on tap 128: one radix-2 transform whose twiddles come from a table of
    // cos(2 pi m / 512).
    static void tapsFromMagnitudes (const std::array<double, binCount>& magnitudes,
                                    std::array<double, tapCount>& taps) noexcept;

    // Builds the cosine and bit-reversal tables behind tapsFromMagnitudes if they are not
    // built yet. prepare() calls it so the tables are ready before the audio thread designs.
    static void warmUpTables () noexcept;
};

} // namespace kelvo
