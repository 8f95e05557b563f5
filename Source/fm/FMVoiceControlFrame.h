#pragma once

#include "fm/LastResultCache.h"

#include <cstdint>

namespace kelvo
{
struct EngineSettings;
struct FMVoice;

// Per-operator values of the four-operator parameter set for one voice and
// sample, with the routing and its evaluation plan. Arrays are indexed by
// operator 0..3.
struct FourOperatorParameters
{
    double ratio[4] = {};
    double detuneCents[4] = {};
    double offsetHz[4] = {};
    double drift[4] = {};
    double level[4] = {};
    double attack[4] = {};
    double decay[4] = {};
    double sustain[4] = {};
    double release[4] = {};
    double keyTrack[4] = {};
    double modulation[4][4] = {};
    int32_t order[4] = {};
    bool feedbackEdge[4][4] = {};
    uint8_t carrierMask = 0;
};

// Everything a voice needs to compute one sample, built on the stack per voice
// and sample from the shared settings and the voice's note state.
struct FMVoiceControlFrame
{
    double pressure = 0.0;
    double slide = 0.0;
    double velocity = 0.0;
    bool released = false;
    double pitchMultiplier = 1.0;
    FourOperatorParameters fourOperator;
    double envelopeTime = 0.0;
    double releaseTime = 0.0;
    double releaseScale = 1.0;
    double modulationScale = 0.0;
    double pitch = 0.0;
    double harmonicSolo = 0.0;
    double smoothedVelocity = 0.0;
    double modulatorLevelScale = 1.0;
    double envelopeValues[4] = {};
    double ratioFactors[3][4] = {};
    double keyScales[3][4] = {};
};

// One-pole smoother with a 3 ms time constant; a negative state means unset and
// takes the target at once.
double smoothTowards3ms (double& state, double target, double sampleRate) noexcept;

// The same with the coefficient of the sample rate kept in a voice's cache.
double smoothTowards3ms (double& state, double target, double sampleRate, LastResultCache<1>& coefficient) noexcept;
} // namespace kelvo
