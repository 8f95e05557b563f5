#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/core/EngineFamily.h"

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

    // Factors that depend only on the rate, and the LFO rate of the last
    // knob A value, tempo mode and tempo, recomputed when these change.
    double cachedSampleRate = 0.0;
    float knobSmoothing = 0.0f, shapeFadeStep = 0.0f, gainSmoothing = 0.0f;
    float cachedRateKnob = -1.0f, cachedBpm = -1.0f;
    bool cachedTempoMode = false;
    double cachedLfoRate = 0.0;

    void prepare (double sampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate,
                  float bpm) noexcept;
};

// Shapes: 0 sine, 1 triangle, 2 square, 3 rising saw, 4 falling saw; others sine.
double tremoloShapeValue (int shape, double phase) noexcept;

template <> inline constexpr EngineArguments engineArguments<TremoloEngine> = EngineArguments::sampleRateAndTempo;

// Tremolo: one engine for every device.
using TremoloEffectEngines = EngineFamily<TremoloEngine>;
} // namespace kelvo
