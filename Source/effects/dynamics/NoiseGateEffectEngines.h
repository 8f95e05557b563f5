#pragma once

#include "effects/core/EffectProcessContext.h"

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

// The Noise Gate: sample rate, last device and the five engines side by side.
struct NoiseGateEffectEngines
{
    static constexpr int numDevices = 5;

    double sampleRate = 44100.0; // the rate of the last prepare, to which reset() returns
    int device = 0;
    ClassicGateEngine classic;
    DownwardExpanderEngine expander;
    HysteresisGateEngine hysteresis;
    FrequencyConsciousGateEngine frequencyConscious;
    TransientGateEngine transient;

    void prepare (double sampleRate);
    void reset () noexcept;
    // `engine` is the device the slot limited to 0..numDevices - 1.
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};

} // namespace kelvo
