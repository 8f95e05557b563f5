#pragma once

// The Parametric EQ card's curve arithmetic: its knobs' percent values as
// frequencies, gains and widths, and the response the card draws. Plain
// functions; every percent input is clamped to 0..100 first.

#include <juce_core/juce_core.h>

#include <array>

namespace kelvo
{
// The settings a Parametric EQ curve shows, in the knobs' percent units.
struct GraphicEqSettings
{
    // 120, 600, 2400 and 8000 Hz: (log10 (f) - log10 (20)) / 3 x 100.
    std::array<float, 4> bandGain{50.0f, 50.0f, 50.0f, 50.0f};
    std::array<float, 4> bandFrequency{25.938f, 49.237f, 69.306f, 86.735f};
    std::array<float, 4> bandQ{50.0f, 50.0f, 50.0f, 50.0f};
    float highPassFrequency = 0.0f; // 20 Hz
    bool highPassSteep = false;
    float lowPassFrequency = 100.0f; // 20 kHz
    bool lowPassSteep = false;
    bool bypassed = false;
};

// 20 Hz at 0 %, 20 kHz at 100 %, logarithmic between.
double eqFrequencyHz (float percent) noexcept;
// The inverse of eqFrequencyHz for 20..20000 Hz.
float eqFrequencyPercent (double hz) noexcept;
// -12 dB at 0 %, 0 dB at 50 %, +12 dB at 100 %.
float eqGainDb (float percent) noexcept;
// The width shown for a band: 0.25 at 0 %, 5.0 at 100 %.
float eqShownQ (float percent) noexcept;

// The drawn response at a frequency in dB: four bells on a log2 frequency
// axis, the two filter slopes (4th power, 8th when steep), clamped to ±12 dB.
float eqResponseDb (const GraphicEqSettings& settings, double hz) noexcept;

// Grid and readout texts: "50", "500", "1.0k", "5.0k", "10k" for the grid;
// "120Hz  +0.0dB  Q2.6" for a band readout.
juce::String eqGridFrequencyText (double hz);
juce::String eqGridGainText (int decibels);
juce::String eqBandReadoutText (const GraphicEqSettings& settings, int band);
} // namespace kelvo
