#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/core/EngineFamily.h"
#include "effects/time/MirroredRing.h"

#include <array>
#include <vector>

namespace kelvo
{
// Two to six modulated voices reading one dry delay line per channel.
struct ChorusEngine
{
    static constexpr int maxVoices = 6;

    MirroredRing bufferLeft;
    MirroredRing bufferRight;
    int writeIndex = 0;
    std::array<double, maxVoices> voicePhase{};
    float smoothedA = 50.0f, smoothedB = 50.0f, smoothedC = 50.0f, smoothedD = 40.0f, smoothedE = 70.0f,
          smoothedF = 50.0f, smoothedG = 20.0f;

    // Values that depend only on the rate, the smoothed knob A and the mix
    // gain, recomputed when these change (the caches survive a reset: they
    // hold functions of their keys, not state).
    double cachedSampleRate = 0.0;
    float glideFactor = 0.0f;
    float cachedRateKnob = -1.0f;
    double cachedLfoRate = 0.0;
    float cachedMixGain = -1.0f, wetGain = 0.0f, dryGain = 1.0f;
    // The voice count and what follows from it, for the smoothed knob C it was found from.
    float cachedVoiceKnob = -1.0f;
    int cachedVoices = 2;
    double cachedNorm = 1.0;
    std::array<double, maxVoices> voiceFraction{};

    // Sizes both lines to 60 ms, then resets.
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  double sampleRate) noexcept;
};

// Voice count 2..6 from the (smoothed) knob C in percent.
int chorusVoiceCount (float smoothedC) noexcept;

template <> inline constexpr bool engineResetsItself<ChorusEngine> = true;

// Chorus: one engine for every device.
using ChorusEffectEngines = EngineFamily<ChorusEngine>;
} // namespace kelvo
