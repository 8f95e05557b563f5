#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"

#include <cstdint>

namespace kelvo
{

struct ClassicGateEngine
{
    bool open = false;
    std::int32_t holdSamples = 0;
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float gain = 0.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct DownwardExpanderEngine
{
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float gain = 1.0f;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct HysteresisGateEngine
{
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float gain = 0.0f;
    bool open = false;
    std::int32_t holdSamples = 0;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct FrequencyConsciousGateEngine
{
    double sampleRate = 44100.0;
    float highPassState = 0.0f;
    float lowPassState = 0.0f;
    float envelope = 0.0f;
    float gain = 0.0f;
    bool open = false;
    std::int32_t holdSamples = 0;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

struct TransientGateEngine
{
    double sampleRate = 44100.0;
    float fastEnvelope = 0.0f;
    float slowEnvelope = 0.0f;
    float gain = 0.0f;
    bool open = false;
    std::int32_t holdSamples = 0;

    void prepare (double sampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain, double sampleRate);
};

// The Noise Gate: one engine per device.
using NoiseGateEffectEngines = EngineFamily<ClassicGateEngine, DownwardExpanderEngine, HysteresisGateEngine,
                                            FrequencyConsciousGateEngine, TransientGateEngine>;

} // namespace kelvo
