#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/primitives/SaturationShaperState.h"

namespace kelvo
{

struct HarmonicExciterEngine
{
    float highpassLeft = 0.0f, highpassRight = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;
    SaturationShaperState shaper;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct PresenceExciterEngine
{
    float highpassLeft = 0.0f, highpassRight = 0.0f, bandLeft = 0.0f, bandRight = 0.0f, envelope = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct AirExciterEngine
{
    float highpassLeft = 0.0f, highpassRight = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;
    SaturationShaperState shaper;
    float envelope = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Exciter: the last device and the three engines side by side.
struct ExciterEffectEngines
{
    static constexpr int numDevices = 3;

    int device = 0;
    HarmonicExciterEngine harmonic;
    PresenceExciterEngine presence;
    AirExciterEngine air;

    // The rate of the last prepare, to which reset() returns.
    double preparedRate = 44100.0;

    void prepare (double sampleRate);
    void reset () noexcept;
    // `engine` is the device the slot limited to 0..numDevices - 1.
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};

} // namespace kelvo
