/*
 * Holds the running state of three alternative exciter engines and the block that keeps them side
 * by side. Each engine has its own filter memories, so none shares signal history with another.
 * The sample rate goes to prepare and again to every process call, since neither the engines nor
 * the block have a field for it.
 */
#pragma once

#include "effects/EffectSlotSettings.h"
#include "effects/SaturationShaperState.h"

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
    // The filter memories come in left and right pairs, but the envelope is a single value for
    // both channels.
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

// Effect type 29: the last device and the three engines side by side.
struct ExciterBlock
{
    static constexpr int numDevices = 3;

    int device = 0;
    HarmonicExciterEngine harmonic;
    PresenceExciterEngine presence;
    AirExciterEngine air;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

} // namespace kelvo
