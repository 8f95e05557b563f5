#pragma once

#include <cstddef>
#include <cstdint>

namespace kelvo
{
// One operator control or routing entry as the voices receive it: the value with
// the global sources applied (reached at full per-note amount), the value at zero
// per-note amount, and which of the note's own sources move it.
struct PerNoteValue
{
    float value = 0.0f;
    float base = 0.0f;
    bool pressure = false;
    bool slide = false;
    bool velocity = false;
    bool invert = false;
};

// Routing of n operators as one sample is computed: the computing order, the
// modulation factors [modulator][modulated], which connections read the previous
// sample's output (every self entry and every edge that closes a cycle), which
// operators run their self-modulation through tanh, and which operators are heard.
template <std::size_t N> struct OperatorPlan
{
    static constexpr int operatorCount = (int)N;

    int32_t order[N] = {};
    double modulation[N][N] = {};
    bool feedbackEdge[N][N] = {};
    bool selfModulation[N] = {};
    uint8_t carrierMask = 0;
};

using TwoOperatorPlan = OperatorPlan<2>;
using SixOperatorPlan = OperatorPlan<6>;
using FourOperatorPlan = OperatorPlan<4>;

// Six-operator operator values at full per-note amount, in the parameters' units.
struct SixOperatorValues
{
    double ratio = 1.0;
    double detune = 0.0;
    double outputLevel = 0.0;
    double rate[4] = {};
    double level[4] = {};
    double rateScaling = 0.0;
    double breakPoint = 0.0;
    double rightDepth = 0.0;
    double leftDepth = 0.0;
    int32_t leftCurve = 0;
    int32_t rightCurve = 0;
    bool fixed = false;
    double fixedHz = 0.0;
};

// Per-note records of the six-operator controls, evaluated per voice when any of
// them has a per-note source.
struct SixOperatorModulation
{
    PerNoteValue ratio;
    PerNoteValue detune;
    PerNoteValue rateScaling;
    PerNoteValue breakPoint;
    PerNoteValue rightDepth;
    PerNoteValue leftDepth;
    PerNoteValue fixedHz;
    PerNoteValue rate[4];
    PerNoteValue level[4];
    bool perNote = false;
    bool scalingModulated = false;
};

// Per-note records of the four-operator controls; element k is operator k + 1.
struct FourOperatorRecords
{
    PerNoteValue ratio[4];
    PerNoteValue detune[4];
    PerNoteValue offsetHz[4];
    PerNoteValue drift[4];
    PerNoteValue level[4];
    PerNoteValue attackMs[4];
    PerNoteValue decayMs[4];
    PerNoteValue sustain[4];
    PerNoteValue releaseSec[4];
    PerNoteValue keyTrack[4];
};
} // namespace kelvo
