#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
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

// Doubler: the slot picks the engine by the mode from knob C (mode 2
// tape, mode 3 detune, every other mode classic); the device is not read.
struct DoublerEffectEngines
{
    double preparedRate = 44100.0;
    DoublerEngine classic;
    TapeDoublerEngine tape;
    DetuneDoublerEngine detune;

    void prepare (double sampleRate);
    // Back to the state prepare() leaves at the last prepared rate, without allocating.
    void reset () noexcept;
    void process (int mode, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
