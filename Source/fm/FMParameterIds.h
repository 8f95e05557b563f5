#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace kelvo
{
// Ready-made FM parameter IDs, so that the engine transfer never builds an ID
// string on the audio thread. Each table is built once on first use.

struct ParameterIdPair
{
    juce::String id;
    juce::String modeId; // id followed by "Mode"
};

struct TwoOperatorIdRow
{
    ParameterIdPair modOp[2];
    juce::String output;
};

struct FourOperatorIdRow
{
    ParameterIdPair ratio;
    ParameterIdPair detune;
    ParameterIdPair offsetHz;
    ParameterIdPair drift;
    ParameterIdPair level;
    ParameterIdPair attackMs;
    ParameterIdPair decayMs;
    ParameterIdPair sustain;
    ParameterIdPair releaseSec;
    ParameterIdPair keyTrack;
    ParameterIdPair modOp[4];
    juce::String output;
};

struct SixOperatorIdRow
{
    juce::String velocitySensitivity;
    juce::String leftCurve;
    juce::String rightCurve;
    juce::String fixed;
    ParameterIdPair ratio;
    ParameterIdPair detune;
    ParameterIdPair rateScaling;
    ParameterIdPair breakPoint;
    ParameterIdPair rightDepth;
    ParameterIdPair leftDepth;
    ParameterIdPair fixedHz;
    ParameterIdPair rate[4];
    ParameterIdPair level[4];
    ParameterIdPair outputLevel;
    ParameterIdPair modOp[6];
    juce::String output;
};

constexpr int numFmGlobalParameterIds = 21;

// operatorCount, the algorithm and routing switches, the six-operator feedback
// and gain, then (Mode ID, control ID) pairs of the tone group.
const std::array<juce::String, numFmGlobalParameterIds>& fmGlobalParameterIds ();
const std::array<TwoOperatorIdRow, 2>& twoOperatorParameterIds ();
const std::array<FourOperatorIdRow, 4>& fourOperatorParameterIds ();
const std::array<SixOperatorIdRow, 6>& sixOperatorParameterIds ();
} // namespace kelvo
