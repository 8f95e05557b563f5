#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/primitives/SaturationShaperState.h"

namespace kelvo
{

struct TubePreampShaperParameters
{
    float driveGain, bias, tubeDrive, stageBlend, sagGain;
};

void tubePreampShaper (SaturationShaperState& state, float left, float right, const TubePreampShaperParameters& p,
                       float& outLeft, float& outRight);

struct CleanPreampEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f, lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float presenceLeft = 0.0f, presenceRight = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct TubePreampEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f, sagEnvelope = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct SolidStatePreampEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f, lowCutLeft = 0.0f, lowCutRight = 0.0f;
    float slewLeft = 0.0f, slewRight = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct OverdriveAmpEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, presenceLeft = 0.0f, presenceRight = 0.0f, sagEnvelope = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Amp / Preamp: one engine per device.
using AmpEffectEngines = EngineFamily<CleanPreampEngine, TubePreampEngine, SolidStatePreampEngine, OverdriveAmpEngine>;

} // namespace kelvo
