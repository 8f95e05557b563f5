#pragma once

#include "engine/FMEngineTypes.h"
#include "fm/SixOperatorEnvelope.h"

#include <cstdint>

namespace kelvo
{
struct EngineSettings;

// One of the 32 fixed six-operator algorithms: every modulator feeds a lower
// operator, so the plan computes operator 6 first and needs neither feedback
// edges nor tanh self-modulation; the single feedback path goes through the phase
// offset of feedbackOperator (0-based).
struct SixOperatorRecipe
{
    SixOperatorPlan plan;
    int32_t feedbackOperator = -1;
};

constexpr int sixOperatorAlgorithmCount = 32;

// Algorithm n at index n - 1.
extern const SixOperatorRecipe sixOperatorRecipes[sixOperatorAlgorithmCount];

// The recipe of algorithm n; values outside 1..32 use algorithm 1 or 32.
const SixOperatorRecipe& sixOperatorRecipe (int algorithm) noexcept;

// Output-level steps 0..19 of the classic scale (levels 20 and above are level + 28).
extern const double sixOperatorOutputLevelSteps[20];
// Exponential keyboard-scaling curve, level steps by group of three notes.
extern const double sixOperatorExponentialScaling[33];

// A level 0..99 on the internal 0..127 scale.
double scaledOutputLevel (double level) noexcept;

// The output level lowered by velocity: at sensitivity 7 a velocity of 0 takes 54 off.
double velocityScaledLevel (double level, double sensitivity, double velocity) noexcept;

// Output level in dB; 99 is 0 dB and every step of the 0..127 scale is 0.75 dB.
double outputLevelDecibels (double level) noexcept;

// Envelope level in dB, in steps of two of the 0..127 scale (1.5 dB each).
double envelopeLevelDecibels (double level) noexcept;

// Keyboard level scaling of one operator at a (fractional) MIDI note, in dB.
double keyboardScalingDecibels (const SixOperatorValues& values, double note) noexcept;

// Scaling of one side in level steps: curves 0 negative linear, 1 negative
// exponential, 2 positive exponential, 3 positive linear.
double scalingCurve (int group, double depth, int curve) noexcept;

// Envelope speed in dB per second for a rate 0..99 with keyboard rate scaling.
double envelopeRate (double rate, double rateScaling, double note) noexcept;

// One sample of a rate/level envelope; offsetDecibels carries the operator's
// output level with its velocity and keyboard scaling.
void advanceSixOperatorEnvelope (SixOperatorEnvelope& envelope, const SixOperatorValues& values,
                                 const EngineSettings& settings, bool keyReleased, double offsetDecibels, double note,
                                 double secondsPerSample) noexcept;

// The same for several samples in a row, with the same inputs: the same levels
// as that many calls of one sample each. levels (when not null) receives the
// level after each of the samples. Returns true when the level could not move
// (a finished envelope, or a sustain on its target).
bool advanceSixOperatorEnvelope (SixOperatorEnvelope& envelope, const SixOperatorValues& values,
                                 const EngineSettings& settings, bool keyReleased, double offsetDecibels, double note,
                                 double secondsPerSample, int samples, double* levels) noexcept;
} // namespace kelvo
