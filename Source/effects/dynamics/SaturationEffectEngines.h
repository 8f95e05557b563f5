/*
 * Each engine holds the full state of one saturation model for one stereo stream, as running
 * filters plus values cached from the knobs and the rate. A stream starts with prepare, which
 * clears everything, and continues with one process call per sample pair, which is changed in
 * place. The two free shaper functions take their settings in parameter structs instead, and the
 * tape one also writes back into an engine.
 */
#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/dynamics/SettledKnobs.h"
#include "effects/primitives/SaturationShaperState.h"

namespace kelvo
{

struct TapeSaturationEngine;

// Not a plain set of inputs, since the engine it points to is modified. It holds only a borrowed
// pointer, so the engine must outlive the call.
struct TapeSaturationShaperParameters
{
    TapeSaturationEngine* engine; // its tape-memory followers are advanced by the stage
    float driveGain, bias, memory, compressionGain;
};

// Holds values only, so the tube shaper's lasting state is in the SaturationShaperState alone.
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

// Its followers come in left and right pairs, but one compression envelope serves both channels.
struct TapeSaturationEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, bumpLeft = 0.0f, bumpRight = 0.0f;
    // Moved twice per sample, once for each shaped point.
    float memoryLeft = 0.0f, memoryRight = 0.0f, compressionEnvelope = 0.0f;
    // Worked out from the knobs and the rate when they change.
    SettledKnobs settled;
    // direct and remembered always add up to 1, also in these defaults.
    float driveGain = 1.0f, bias = 0.0f, follow = 0.0f, direct = 1.0f, remembered = 0.0f, restOffset = 0.0f;
    float compression = 0.0f, attackStep = 0.0f, releaseStep = 0.0f, bumpStep = 0.0f, bump = 0.0f;
    float toneStep = 0.0f, gain = 1.0f, c2 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// Carries no tape-like memory; its level dependence comes from the shared sag envelope.
struct TubeSaturationEngine
{
    SaturationShaperState shaper;
    float toneLeft = 0.0f, toneRight = 0.0f, dcLeft = 0.0f, dcRight = 0.0f, sagEnvelope = 0.0f;
    SettledKnobs settled;
    // The offsets belong to b and bowed and must be refreshed together with them.
    float driveGain = 1.0f, b = 0.0f, bowed = 0.0f, offset1 = 0.0f, offset2 = 0.0f, stageBlend = 0.0f;
    float sag = 0.0f, attackStep = 0.0f, releaseStep = 0.0f, dcStep = 0.0f, toneStep = 0.0f, gain = 1.0f;
    float c2 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// Has no shaper state, as it works at the plain sample rate.
struct ConsoleSaturationEngine
{
    float toneLeft = 0.0f, toneRight = 0.0f;
    SettledKnobs settled;
    int stages = 1;
    // Room for the four stages consoleStageCount can return; entries from stages onwards may be
    // stale and are not read.
    float stageK[4] = {}, stageBias[4] = {}, stageOffset[4] = {};
    float driveGain = 1.0f, crosstalk = 0.0f, link = 0.0f, toneStep = 0.0f, gain = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// Both the drive and the bias of its curve depend on the recent low band, so equal inputs can give
// different outputs.
struct TransformerSaturationEngine
{
    float fluxLeft = 0.0f, fluxRight = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;
    // Follows flux with a further lag and is what the curve reads.
    float hysteresisLeft = 0.0f, hysteresisRight = 0.0f;
    SettledKnobs settled;
    float driveGain = 1.0f, k = 1.0f, flux = 0.0f, hysteresis = 0.0f, fluxStep = 0.0f, hysteresisStep = 0.0f;
    float toneStep = 0.0f, gain = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Saturation: one engine per device.
using SaturationEffectEngines =
    EngineFamily<TapeSaturationEngine, TubeSaturationEngine, ConsoleSaturationEngine, TransformerSaturationEngine>;

} // namespace kelvo
