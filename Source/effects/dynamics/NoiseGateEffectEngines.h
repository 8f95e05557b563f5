/*
 * These engines keep all state for one stereo stream in plain fields, so assigning a default-made
 * object resets them completely. Calling prepare starts a stream, and process then takes one
 * sample pair at a time, changing both in place. The fields fall into two kinds: running state
 * that moves with every sample, and values cached from the knobs and the rate.
 */
#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/dynamics/SettledKnobs.h"

#include <cstdint>

namespace kelvo
{

// Compares linear levels and mixes the floor in after smoothing.
struct ClassicGateEngine
{
    bool open = false;
    std::int32_t holdSamples = 0;
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    // Starts closed, so the first sound fades in at the attack rate.
    float gain = 0.0f;
    // Worked out from the knobs and the rate when they change.
    SettledKnobs settled;
    // Each step is the fraction of the remaining distance covered per sample.
    float openLevel = 1.0f, closeLevel = 1.0f, floor = 0.0f, envelopeStep = 0.0f, attackStep = 0.0f;
    float releaseStep = 0.0f;
    std::int32_t holdLength = 0;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// Has no open or closed state: the reduction follows from the level at every sample.
struct DownwardExpanderEngine
{
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    // Starts at full gain, unlike the gates.
    float gain = 1.0f;
    SettledKnobs settled;
    double threshold = 0.0, ratio = 1.0, range = 0.0, knee = 0.0, trimDb = 0.0;
    float attackStep = 0.0f, releaseStep = 0.0f, detectorStep = 0.0f;
    // No reachable target equals this start value, so the first comparison always misses.
    double targetDb = 1.0e9; // the last target in dB and its gain
    float target = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// Its gain moves between floor and 1, and trim is applied outside the smoothing.
struct HysteresisGateEngine
{
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float gain = 0.0f;
    bool open = false;
    // Samples left before a closed gate starts to fall.
    std::int32_t holdSamples = 0;
    SettledKnobs settled;
    double threshold = 0.0, hysteresis = 0.0, hold = 0.0;
    float attackStep = 0.0f, releaseStep = 0.0f, detectorStep = 0.0f, floor = 0.0f, trim = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct FrequencyConsciousGateEngine
{
    double sampleRate = 44100.0;
    // Detector filter memories; the audio path never reads them.
    float highPassState = 0.0f;
    float lowPassState = 0.0f;
    float envelope = 0.0f;
    float gain = 0.0f;
    bool open = false;
    std::int32_t holdSamples = 0;
    SettledKnobs settled;
    double threshold = 0.0, hysteresis = 0.0, hold = 0.0;
    float highPassStep = 0.0f, lowPassStep = 0.0f, envelopeStep = 0.0f, attackStep = 0.0f, releaseStep = 0.0f;
    float floor = 0.0f, trim = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// Reacts to the gap between two envelopes, so it needs no threshold in dB.
struct TransientGateEngine
{
    double sampleRate = 44100.0;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    float gain = 0.0f;
    bool open = false;
    // Loaded from holdLength on a trigger and counted down while open, whereas the level-driven
    // gates count after closing.
    std::int32_t holdSamples = 0;
    SettledKnobs settled;
    float sensitivity = 0.0f, emphasis = 1.0f, retrigger = 0.0f, fastStep = 0.0f, slowStep = 0.0f;
    float attackStep = 0.0f, releaseStep = 0.0f, floor = 0.0f, trim = 1.0f;
    std::int32_t holdLength = 0;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Noise Gate: one engine per device.
using NoiseGateEffectEngines = EngineFamily<ClassicGateEngine, DownwardExpanderEngine, HysteresisGateEngine,
                                            FrequencyConsciousGateEngine, TransientGateEngine>;

} // namespace kelvo
