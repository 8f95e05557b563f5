#pragma once

#include "engine/FMEngineTypes.h"
#include "fm/FourOperatorEngine.h"

namespace kelvo
{
struct EngineSettings;
struct FMVoice;

// The two-operator branch of FMVoice::renderSample: seven unison sub-voices of
// two sine operators, spread in pitch and across the stereo field.
void renderTwoOperatorSample (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                              double sampleRate, float& left, float& right) noexcept;

// numSamples samples of the two-operator engine (without the patch-change
// crossfade): the first at secondsSinceStart, the others at the voice's clocks
// plus their index.
void renderTwoOperatorBlock (const EngineSettings& settings, FMVoice& voice, double secondsSinceStart,
                             double sampleRate, float* left, float* right, int numSamples) noexcept;

// One sample of two operators routed by a plan; returns the sum of the carriers.
inline double twoOperatorCore (const TwoOperatorPlan& plan, double (&phases)[2], double (&previousOutputs)[2],
                               const double (&frequencies)[2], const double (&levels)[2], double sampleRate,
                               const double (&phaseOffsets)[2], double modulationScale) noexcept
{
    return operatorCore<2> (plan, phases, previousOutputs, frequencies, levels, sampleRate, phaseOffsets,
                            modulationScale);
}
} // namespace kelvo
