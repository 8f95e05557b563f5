#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"

namespace kelvo
{
// The LFO auto-panner: pans the mono sum with a constant-power law (+3 dB at
// the sides), keeping a share of each channel's own signal (crossfeed).
struct PannerEngine
{
    double phase = 0.0; // radians
    double sampleRate = 44100.0;
    float smoothedLeft = 0.0f, smoothedRight = 0.0f;
    // Functions of knobs, tempo and rate, for the values they were computed for.
    float rateKnob = -1.0f, syncKnob = -1.0f, rateTempo = -1.0f;
    double rateHz = 0.0;
    float shapeKnob = -1.0f;
    int shape = 0;
    double smoothingRate = 0.0;
    float smoothing = 0.0f;

    void prepare (double rate) noexcept;
    // Knobs: A rate (E >= 50 syncs it), B depth, D shape, G pan width,
    // H centre offset, I crossfeed.
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate,
                  float bpm) noexcept;
};

template <> inline constexpr EngineArguments engineArguments<PannerEngine> = EngineArguments::sampleRateAndTempo;

// The Panner: one engine, no device list; knob F is not read.
using PannerEffectEngines = EngineFamily<PannerEngine>;
} // namespace kelvo
