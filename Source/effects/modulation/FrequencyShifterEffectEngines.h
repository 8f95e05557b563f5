#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/modulation/ModulationLookup.h"
#include "effects/primitives/HilbertTransformer.h"

namespace kelvo
{
// Shift in Hz: knob A spans -5000..+5000 Hz with fine steps near its centre,
// knob B adds -50..+50 Hz.
double frequencyShiftHz (const EffectSlotSettings& settings) noexcept;

// Single-sideband step: turns the quadrature pair into the shifted sample with
// the oscillator phase before it advances, then advances the phase (kept in
// 0..2 pi for either sign of shift).
float singleSidebandShift (float re, float im, double& phase, double shiftHz, double sampleRate) noexcept;

// The 31-tap windowed FIR quadrature filter of HilbertTransformer, with the
// same taps and the same order of additions, its history kept twice over so
// that the taps read one straight run, and its zero taps skipped.
struct QuadratureSplitter
{
    static constexpr int length = 31;

    float history[2 * length]{};
    int writeIndex = 0;

    // Clears the history.
    void prepare () noexcept;

    struct Output
    {
        float re, im;
    };
    // The input 15 samples late (re) and its 90-degree shifted copy (im).
    Output process (float x) noexcept;
};

// The classic path: one quadrature filter and one oscillator per channel (the
// filters side by side, lane 0 the left channel, lane 1 the right).
struct FrequencyShifterState
{
    StereoQuadratureSplitter splitter;
    double leftPhase = 0.0;
    double rightPhase = 0.0;

    // The phase step and the output level, worked out when the knobs or the rate change.
    modulationLookup::KnobRecord inputs;
    double step = 0.0, level = 1.0;

    void prepare () noexcept;
};

// The endless-glide shifter: three shifting voices a third of a cycle apart,
// each sweeping from base - range to base + range and faded in and out over
// its sweep, so their sum climbs without end. The right channel's voices run
// 1.2 % below, at and above the left ones.
struct SweepShifterEngine
{
    static constexpr int voiceCount = 3;
    static constexpr double startPosition[voiceCount]{0.0, 0.3333333333, 0.6666666667};
    static constexpr double startPhaseRight[voiceCount]{0.0, 1.2, 2.4};

    StereoQuadratureSplitter splitter; // lane 0 the left channel, lane 1 the right
    double sweepPosition[voiceCount]{startPosition[0], startPosition[1], startPosition[2]};
    double phaseLeft[voiceCount]{0.0, 0.0, 0.0};
    double phaseRight[voiceCount]{startPhaseRight[0], startPhaseRight[1], startPhaseRight[2]};

    // Worked out when the knobs or the rate change.
    modulationLookup::KnobRecord inputs;
    double base = 0.0, range = 0.0, sign = 1.0, increment = 0.0, radiansPerHz = 0.0;

    void prepare () noexcept;
    // Knobs: A, B the base shift as for the classic path, G the direction
    // sign, H the sweep range 50..3550 Hz, I the sweep speed 0.02..0.87 Hz.
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;
};

// The Frequency Shifter. The slot passes the mode of knob F: mode 4 runs the sweep
// engine, every other mode the classic path. The settings normaliser sets F to
// 0 for this type in every block, so inside the processor the classic path is
// the one that runs; the sweep engine stays reachable for settings that skip
// the normaliser.
struct FrequencyShifterEffectEngines
{
    static constexpr int sweepMode = 4;

    int mode = 0; // the mode that ran last
    FrequencyShifterState classic;
    SweepShifterEngine sweep;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
    // count samples in place, sample j at mix gain mixGains[j]: the same as process on each in turn.
    void processSegment (int engine, float* left, float* right, const float* mixGains, int count,
                         const EffectSlotSettings& settings, const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
