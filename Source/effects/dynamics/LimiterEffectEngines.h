#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/dynamics/SettledKnobs.h"
#include "effects/primitives/StereoDelayBuffer.h"
#include "effects/primitives/TruePeakEstimate.h"

#include <cstdint>

namespace kelvo
{

// Gain that brings `level` down to `ceiling`; 1 at or below it and for silence. The knee
// width is accepted for the Soft Knee knob but a knee below the ceiling never changes
// the result of this law.
float limiterTargetGain (float ceiling, float kneeDb, float level) noexcept;

// One gain for both channels, no look-ahead: the last line of defence.
struct SafetyLimiterEngine
{
    double sampleRate = 44100.0;
    float gain = 1.0f;
    // Worked out from knobs A and B and the rate when they change.
    float settledA = 0.0f, settledB = 0.0f;
    double settledRate = 0.0;
    bool settled = false;
    float ceiling = 1.0f, inputGain = 1.0f, attackStep = 0.0f, releaseStep = 0.0f;

    void prepare (double rate);
    void process (float& left, float& right, float knobA, float knobB, float mixGain) noexcept;
};

struct LookaheadBrickwallEngine
{
    double sampleRate = 44100.0;
    StereoDelayBuffer delay;
    float gainLeft = 1.0f, gainRight = 1.0f;
    std::int32_t holdLeft = 0, holdRight = 0;
    SettledKnobs settled;
    float ceiling = 1.0f, inputGain = 1.0f, releaseStep = 0.0f, link = 0.0f, knee = 0.0f, outGain = 1.0f;
    std::int32_t holdSamples = 0;
    int lookaheadLength = 1;

    void prepare (double rate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
};

struct TruePeakLimiterEngine
{
    double sampleRate = 44100.0;
    StereoDelayBuffer delay;
    float gainLeft = 1.0f, gainRight = 1.0f;
    float previousLeft = 0.0f, previousRight = 0.0f;
    float olderLeft = 0.0f, olderRight = 0.0f;
    SettledKnobs settled;
    float ceiling = 1.0f, inputGain = 1.0f, releaseStep = 0.0f, link = 0.0f, weight = 0.0f, outGain = 1.0f;
    int lookaheadLength = 1;

    void prepare (double rate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
};

struct SoftClipLimiterEngine
{
    double sampleRate = 44100.0;
    float gainLeft = 1.0f, gainRight = 1.0f;
    SettledKnobs settled;
    float ceiling = 1.0f, inputGain = 1.0f, compression = 1.0f, softness = 1.0f, clipAmount = 0.0f, link = 0.0f;
    float outGain = 1.0f, attackStep = 0.0f, releaseStep = 0.0f, tanhSoftness = 1.0f;

    void prepare (double rate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
};

struct MaximizerEngine
{
    double sampleRate = 44100.0;
    float power = 0.0f;
    float loudnessGain = 1.0f;
    float gainLeft = 1.0f, gainRight = 1.0f;
    SettledKnobs settled;
    float ceiling = 1.0f, drive = 1.0f, targetLevel = 1.0f, releaseStep = 0.0f, punch = 0.0f, link = 0.0f;
    float outGain = 1.0f, powerStep = 0.0f, loudnessStep = 0.0f;

    void prepare (double rate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double rate) noexcept;
};

// The Safety Limiter takes knobs A and B as they stand.
template <> inline constexpr EngineArguments engineArguments<SafetyLimiterEngine> = EngineArguments::knobsAB;

// The Limiter: one engine per device; the look-ahead buffers are sized for 15 ms at
// the rate of the preparation.
using LimiterEffectEngines = EngineFamily<SafetyLimiterEngine, LookaheadBrickwallEngine, TruePeakLimiterEngine,
                                          SoftClipLimiterEngine, MaximizerEngine>;

} // namespace kelvo
