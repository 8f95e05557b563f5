/*
 * Holds the running state and settled coefficients of three stereo exciters that share one calling
 * pattern. prepare resets an engine and comes before its first process call, which overwrites one
 * stereo sample in place. Filter memories live in the structs, so separate audio streams need
 * separate instances.
 */
#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/dynamics/SettledKnobs.h"
#include "effects/primitives/SaturationShaperState.h"

namespace kelvo
{

struct HarmonicExciterEngine
{
    // The highpass fields hold the low-passed signal that is subtracted from the input, not the
    // filter's output.
    float highpassLeft = 0.0f, highpassRight = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;
    SaturationShaperState shaper;
    // Worked out from the knobs and the rate when they change.
    SettledKnobs settled;
    float highpassStep = 0.0f, k = 1.0f, offset = 0.0f, even = 0.0f, toneStep = 0.0f, trim = 1.0f, c2 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct PresenceExciterEngine
{
    // The single envelope serves both channels.
    float highpassLeft = 0.0f, highpassRight = 0.0f, bandLeft = 0.0f, bandRight = 0.0f, envelope = 0.0f;
    SettledKnobs settled;
    float highpassStep = 0.0f, bandStep = 0.0f, envelopeStep = 0.0f, k = 1.0f, dynamics = 0.0f, edge = 0.0f;
    float trim = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct AirExciterEngine
{
    float highpassLeft = 0.0f, highpassRight = 0.0f, toneLeft = 0.0f, toneRight = 0.0f;
    SaturationShaperState shaper;
    float envelope = 0.0f;
    SettledKnobs settled;
    // sine is the share of the tanh curve; the sine curve gets 1 - sine.
    float highpassStep = 0.0f, k = 1.0f, sine = 1.0f, sparkle = 0.0f, envelopeStep = 0.0f, deEss = 0.0f;
    float toneStep = 0.0f, trim = 1.0f, c2 = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Exciter: one engine per device.
using ExciterEffectEngines = EngineFamily<HarmonicExciterEngine, PresenceExciterEngine, AirExciterEngine>;

} // namespace kelvo
