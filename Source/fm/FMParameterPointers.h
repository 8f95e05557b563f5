#pragma once

#include "engine/EngineParameterCaches.h"

namespace kelvo
{
// Every FM parameter the engine transfer reads, bound once at construction from
// the FM parameter-ID tables, so that the audio thread never builds or looks up
// an ID string. Null where a parameter does not exist.
struct FMParameterPointers
{
    using Value = const std::atomic<float>*;

    struct TwoOperatorRow
    {
        ControlPointers modOp[2];
        Value output = nullptr;
    };

    struct FourOperatorRow
    {
        ControlPointers ratio, detune, offsetHz, drift, level, attackMs, decayMs, sustain, releaseSec, keyTrack;
        ControlPointers modOp[4];
        Value output = nullptr;
    };

    struct SixOperatorRow
    {
        Value velocitySensitivity = nullptr;
        Value leftCurve = nullptr;
        Value rightCurve = nullptr;
        Value fixed = nullptr;
        ControlPointers ratio, detune, rateScaling, breakPoint, rightDepth, leftDepth, fixedHz;
        ControlPointers rate[4];
        ControlPointers level[4];
        ControlPointers outputLevel;
        ControlPointers modOp[6];
        Value output = nullptr;
    };

    Value operatorCount = nullptr;
    Value twoOperatorAlgorithm = nullptr;
    Value twoOperatorRoutingCustom = nullptr;
    Value sixOperatorAlgorithm = nullptr;
    Value sixOperatorRoutingCustom = nullptr;
    Value sixOperatorFeedback = nullptr;
    Value sixOperatorOutputGain = nullptr;
    ControlPointers tone, mod, detuneSpread, pwm, harmonicSolo, panSpread, stereoWidth;

    TwoOperatorRow two[2];
    FourOperatorRow four[4];
    SixOperatorRow six[6];

    void resolve (const EngineParameterCaches& caches, juce::AudioProcessorValueTreeState* mainTree);
};
} // namespace kelvo
