#pragma once

#include "effects/EffectProcessContext.h"
#include "effects/HilbertTransformer.h"

namespace kelvo
{
// Shift in Hz: knob A spans -5000..+5000 Hz with fine steps near its centre,
// knob B adds -50..+50 Hz.
double frequencyShiftHz (const EffectSlotSettings& settings) noexcept;

// Single-sideband step: turns the quadrature pair into the shifted sample with
// the oscillator phase before it advances, then advances the phase (kept in
// 0..2 pi for either sign of shift).
float singleSidebandShift (float re, float im, double& phase, double shiftHz, double sampleRate) noexcept;

// The classic path: one Hilbert filter and one oscillator per channel.
struct FrequencyShifterState
{
    HilbertTransformer left;
    double leftPhase = 0.0;
    HilbertTransformer right;
    double rightPhase = 0.0;

    void prepare () noexcept;
};

struct FrequencyShifterEffectEngines
{
    FrequencyShifterState classic;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
