#pragma once

#include "engine/FMEngineTypes.h"
#include "fm/FMVoiceControlFrame.h"
#include "fm/FastSine.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kelvo
{
struct EngineSettings;
struct FMVoice;
struct FourOperatorEnvelopeShape;

// The four-operator branch of FMVoice::renderSample.
void renderFourOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                               double sampleRate, float& left, float& right) noexcept;

// numSamples samples of the four-operator engine (without the patch-change
// crossfade): the first at secondsSinceStart, the others at the voice's clocks
// plus their index.
void renderFourOperatorBlock (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float* left, float* right, int numSamples) noexcept;

// Whether the note's pressure or slide still moves a control with a per-note
// source (within 1e-7 of their targets they count as settled).
bool perNoteControlsMoving (const EngineSettings& settings, const FMVoice& voice) noexcept;

// Whether the vibrato leaves the pitch alone on every sample (no depth).
bool vibratoStandsStill (const EngineSettings& settings, const FMVoiceControlFrame& frame, double seconds) noexcept;

FourOperatorParameters readFourOperatorParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                                   FMVoice& voice) noexcept;

// The same, written straight into the frame's own record: the engines call it for
// every sample, where a returned copy of the record costs more than reading it.
void readFourOperatorParametersInto (const EngineSettings& settings, const FMVoiceControlFrame& frame, FMVoice& voice,
                                     FourOperatorParameters& p) noexcept;

// The three groups of readFourOperatorParametersInto: what every sample uses
// (ratio, offset, level, routing and plan), what the ratio step uses (detune,
// drift, key tracking) and what the envelope step uses (attack to release).
void readFourOperatorSampleParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame, FMVoice& voice,
                                       FourOperatorParameters& p) noexcept;
void readFourOperatorPitchParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                      FourOperatorParameters& p) noexcept;
void readFourOperatorEnvelopeParameters (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                         FourOperatorParameters& p) noexcept;

// readFourOperatorEnvelopeParameters for the operators in mask (bit k for
// operator k + 1) only; the others keep what they held.
void readFourOperatorEnvelopeParametersOf (const EngineSettings& settings, const FMVoiceControlFrame& frame,
                                           FourOperatorParameters& p, uint8_t mask) noexcept;

// Whether advanceFourOperatorEnvelopes computes a new control step on this sample.
bool fourOperatorEnvelopesDue (const FMVoice& voice, const FMVoiceControlFrame& frame) noexcept;

// The voice's value of a per-note record that its sources move.
double operatorParameterModulatedValue (const PerNoteValue& value, const FMVoiceControlFrame& frame) noexcept;

// The voice's value of one per-note record. Most records are not moved by any
// source; that case is inline, as it is read for every operator and sample.
inline double operatorParameterVoiceValue (const PerNoteValue& v, const FMVoiceControlFrame& frame) noexcept
{
    if (v.value == v.base && std::isfinite (v.value))
        return v.value;
    return operatorParameterModulatedValue (v, frame);
}

// Operators outside heardMask (bit k for operator k + 1) are not computed: their
// value stays 0 until they are in the mask again, when they start from the
// envelope's value at that time.
void advanceFourOperatorEnvelopes (const EngineSettings& settings, FMVoice& voice, FMVoiceControlFrame& frame,
                                   double sampleRate, uint8_t heardMask = 0x0F) noexcept;

double fourOperatorEnvelopeValue (const EngineSettings& settings, const FMVoiceControlFrame& frame, int op, double time,
                                  double releaseTime) noexcept;

// The shape fourOperatorEnvelopeValue gives operator op for the values in p.
FourOperatorEnvelopeShape fourOperatorEnvelopeShape (const EngineSettings& settings, const FourOperatorParameters& p,
                                                     int op, double releaseScale) noexcept;

// advanceFourOperatorEnvelopes on shapes made before (fourOperatorEnvelopeShape
// with the frame's values and release scale): the same values.
void advanceFourOperatorEnvelopesOnShapes (FMVoice& voice, FMVoiceControlFrame& frame, double sampleRate,
                                           uint8_t heardMask, const FourOperatorEnvelopeShape (&shapes)[4]) noexcept;

void updateSubVoiceRatios (FMVoice& voice, FMVoiceControlFrame& frame, double secondsSinceStart,
                           const double subVoicePitch[3]) noexcept;

// Slow pitch wander of one operator in cents (at most +-20 cents at 100 %).
double operatorDrift (double secondsSinceStart, double amountPercent, int op, uint32_t seed) noexcept;

double renderFourOperatorSubVoice (const EngineSettings& settings, const FMVoiceControlFrame& frame, double sampleRate,
                                   double (&phases)[4], double (&previousOutputs)[4], double basePitch,
                                   int subVoice) noexcept;

double carrierGain (uint8_t carrierMask) noexcept;

// Moves the unison fade 1 / (2 ms) per sample towards on or off.
double unisonRampStep (double& ramp, bool on, double sampleRate) noexcept;

double polyBlep (double t, double dt) noexcept;

// Band-limited pulse with its DC removed, faded out towards half the sample rate.
double polyBlepPulse (double phase, double dt, double width) noexcept;

// One sample of n sine operators routed by a plan; returns the sum of the carriers.
template <std::size_t N>
double operatorCore (const OperatorPlan<N>& plan, double (&phases)[N], double (&previousOutputs)[N],
                     const double (&frequencies)[N], const double (&levels)[N], double sampleRate,
                     const double (&phaseOffsets)[N], double modulationScale) noexcept
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    double out[N] = {};
    const double phasePerHz = twoPi / sampleRate;

    for (int step = 0; step < (int)N; ++step)
    {
        const int i = plan.order[step];
        double& phase = phases[i];
        phase += frequencies[i] * phasePerHz;
        if (phase >= 2.0 * twoPi)
            phase = std::fmod (phase, twoPi);
        else if (phase > twoPi)
            phase -= twoPi;

        double x = phaseOffsets[i];
        for (int j = 0; j < (int)N; ++j)
        {
            const double amount = plan.modulation[j][i];
            if (std::abs (amount) <= 0.000001)
                continue;
            const double y = plan.feedbackEdge[j][i] ? previousOutputs[j] : out[j];
            if (j == i && plan.selfModulation[i])
                x += std::tanh (y * plan.modulation[i][i]);
            else
                x += y * amount * modulationScale;
        }
        out[i] = fastSine (phase + x) * levels[i];
    }

    double carrierSum = 0.0;
    for (int i = 0; i < (int)N; ++i)
    {
        previousOutputs[i] = out[i];
        if ((plan.carrierMask >> i) & 1u)
            carrierSum += out[i];
    }
    return carrierSum;
}

inline double fourOperatorCore (const FourOperatorPlan& plan, double (&phases)[4], double (&previousOutputs)[4],
                                const double (&frequencies)[4], const double (&levels)[4], double sampleRate,
                                const double (&phaseOffsets)[4], double modulationScale) noexcept
{
    return operatorCore<4> (plan, phases, previousOutputs, frequencies, levels, sampleRate, phaseOffsets,
                            modulationScale);
}
} // namespace kelvo
