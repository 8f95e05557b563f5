#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/primitives/SaturationShaperState.h"

namespace kelvo
{

struct TapeSaturationEngine;

struct TapeSaturationShaperParameters
{
    TapeSaturationEngine* engine; // its tape-memory followers are advanced by the stage
    float driveGain, bias, memory, compressionGain;
};

struct TubeSaturationShaperParameters
{
    float driveGain, bias, evenAmount, stageBlend, sagGain;
};

void tapeSaturationShaper (SaturationShaperState& state, float left, float right,
                           const TapeSaturationShaperParameters& p, float& outLeft, float& outRight);
void tubeSaturationShaper (SaturationShaperState& state, float left, float right,
                           const TubeSaturationShaperParameters& p, float& outLeft, float& outRight);

// Number of Console stages from knob D (percent): 1 + round(3 d), halves away from zero.
int consoleStageCount (float knobD);

struct TapeSaturationEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, bumpLeft = 0.0f, bumpRight = 0.0f;
    float memoryLeft = 0.0f, memoryRight = 0.0f, compressionEnvelope = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct TubeSaturationEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f, sagEnvelope = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct ConsoleSaturationEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct TransformerSaturationEngine
{
    float fluxLeft = 0.0f, fluxRight = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;
    float hysteresisLeft = 0.0f, hysteresisRight = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Saturation: one engine per device.
using SaturationEffectEngines =
    EngineFamily<TapeSaturationEngine, TubeSaturationEngine, ConsoleSaturationEngine, TransformerSaturationEngine>;

} // namespace kelvo
