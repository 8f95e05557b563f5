#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"

#include <array>

namespace kelvo
{
// Swept chain of 4..10 first-order all-passes per channel with feedback; the
// notches come from blending the chain with the dry input.
struct PhaserEngine
{
    static constexpr int maxStages = 10;

    double lfoPhase = 0.0;
    std::array<double, maxStages> stagesLeft{};
    std::array<double, maxStages> stagesRight{};
    double lastOutLeft = 0.0;
    double lastOutRight = 0.0;

    // The sweep at control rate: the all-pass coefficient is exact at the
    // start of every control step and ramps linearly to the exact value at
    // its end; a change of knob A, B, E or F, or of the rate, starts a new step.
    float cachedA = -1.0f, cachedB = -1.0f, cachedE = -1.0f, cachedF = -1.0f;
    double cachedRate = 0.0;
    double phaseIncrement = 0.0, sweepLow = 0.0, sweepWidth = 0.0, stereoOffset = 0.0;
    int controlStep = 0;
    double coefficientLeft = 0.0, coefficientRight = 0.0;
    double slopeLeft = 0.0, slopeRight = 0.0;

    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;
};

// Stage count 4, 6, 8 or 10 chosen by knob D in percent.
int phaserStageCount (float knobD) noexcept;

// One channel's chain; the feedback takes the chain output of the previous sample.
double phaserAllpassChain (double input, double coefficient, double feedback, int stageCount,
                           std::array<double, PhaserEngine::maxStages>& stages, double& lastOut) noexcept;

// Phaser: one engine for every device.
struct PhaserEffectEngines
{
    double preparedRate = 44100.0;
    PhaserEngine phaser;

    void prepare (double sampleRate);
    // Back to the state prepare() leaves at the last prepared rate, without allocating.
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
