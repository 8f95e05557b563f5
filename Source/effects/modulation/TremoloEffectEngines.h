#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"

namespace kelvo
{
// Amplitude tremolo that widens into an equal-power auto-pan, free or tempo synced.
struct TremoloEngine
{
    double lfoPhase = 0.0;
    float smoothedA = 60.0f, smoothedB = 50.0f, smoothedC = 0.0f;
    float gainLeft = 1.0f, gainRight = 1.0f;
    int shape = 0;
    int previousShape = 0;
    float shapeFade = 0.0f;

    void prepare (double sampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                  float bpm) noexcept;
};

// Shapes: 0 sine, 1 triangle, 2 square, 3 rising saw, 4 falling saw; others sine.
double tremoloShapeValue (int shape, double phase) noexcept;

// Tremolo: one engine for every device.
struct TremoloEffectEngines
{
    double preparedRate = 44100.0;
    TremoloEngine tremolo;

    void prepare (double sampleRate);
    // Back to the state prepare() leaves at the last prepared rate, without allocating.
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
