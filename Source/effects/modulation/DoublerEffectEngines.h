#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/core/EngineFamily.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <vector>

namespace kelvo
{
// Classic automatic double tracking: two short, slowly wobbling delays.
struct DoublerEngine
{
    std::vector<float> bufferLeft;
    std::vector<float> bufferRight;
    int writeIndex = 0;
    double lfoPhaseLeft = 0.0;
    double lfoPhaseRight = 0.0;
    double sampleRate = 44100.0;

    void prepare (double newSampleRate);
    void process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept;
};

// Tape double tracking: wow and flutter, a darkening tone filter and soft saturation.
struct TapeDoublerEngine
{
    double wowPhase = 0.0;
    double flutterPhase = 1.2;
    FractionalDelayLine lineLeft;
    FractionalDelayLine lineRight;
    float toneLeft = 0.0f;
    float toneRight = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;
};

// Detune doubler: each channel pitch-shifted by a few cents with a two-tap window shifter.
struct DetuneDoublerEngine
{
    double sampleRate = 44100.0;
    double windowPhaseLeft = 0.0;
    double windowPhaseRight = 0.5;
    double lfoPhase = 0.0;
    std::vector<float> bufferLeft;
    std::vector<float> bufferRight;
    int writeLeft = 0;
    int writeRight = 0;

    void prepare (double newSampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
    float shiftChannel (const std::vector<float>& buffer, int write, double& phase, double cents,
                        double windowMs) const noexcept;
};

// The classic engine takes knobs A and B as they stand.
template <> inline constexpr EngineArguments engineArguments<DoublerEngine> = EngineArguments::knobsAB;

// The mode from knob C picks the Doubler's engine: mode 2 tape, mode 3 detune,
// every other mode classic.
struct DoublerModes
{
    static constexpr int engineOf[] = {0, 0, 1, 2, 0, 0, 0};
};

// The Doubler; the device is not read.
using DoublerEffectEngines = ModeEngineFamily<DoublerModes, DoublerEngine, TapeDoublerEngine, DetuneDoublerEngine>;
} // namespace kelvo
