#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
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

// The Exciter: one engine per device.
using ExciterEffectEngines = EngineFamily<HarmonicExciterEngine, PresenceExciterEngine, AirExciterEngine>;

} // namespace kelvo
