#pragma once

#include "engine/FMEngineTypes.h"
#include "fm/FourOperatorEngine.h"

namespace kelvo
{
struct EngineSettings;
struct FMVoice;

// The six-operator branch of FMVoice::renderSample: up to three unison
// sub-voices of six operators on one of 32 algorithms or a custom routing, with
// rate/level envelopes in dB.
void renderSixOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float& left, float& right) noexcept;

// The voice's values of operator op: the transferred values, with the per-note
// controls evaluated for this note when any of them has a per-note source.
SixOperatorValues readSixOperatorValues (const EngineSettings& settings, int op,
                                         const FMVoiceControlFrame& expression) noexcept;

// What the sub-voices of one sample share: the operators' amplitudes and their
// frequency factors (a ratio with detune, or a fixed frequency with detune), the
// routing, and the feedback amount.
struct SixOperatorSampleValues
{
    double amplitudes[6] = {};
    double detuneFactors[6] = {};
    double ratios[6] = {};
    double fixedHz[6] = {};
    bool fixed[6] = {};
    const SixOperatorPlan* routing = nullptr;
    int32_t feedbackOperator = -1; // -1 with a custom routing
    double feedbackScale = 0.0;    // phase offset per unit of the averaged feedback output
};

// One six-operator sub-voice at base pitch P; returns the carrier sum (not divided
// by the number of carriers).
double renderSixOperatorSubVoice (FMVoice& voice, int subVoice, const SixOperatorSampleValues& values, double basePitch,
                                  double sampleRate, double modulationScale) noexcept;

// One sample of six operators routed by a plan; returns the sum of the carriers.
inline double sixOperatorCore (const SixOperatorPlan& plan, double (&phases)[6], double (&previousOutputs)[6],
                               const double (&frequencies)[6], const double (&amplitudes)[6], double sampleRate,
                               const double (&phaseOffsets)[6], double modulationScale) noexcept
{
    return operatorCore<6> (plan, phases, previousOutputs, frequencies, amplitudes, sampleRate, phaseOffsets,
                            modulationScale);
}
} // namespace kelvo
