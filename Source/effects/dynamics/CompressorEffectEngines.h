#pragma once

#include "effects/core/EffectProcessContext.h"

namespace kelvo
{

// Feed-forward, stereo-linked peak compressor with a soft knee and makeup gain.
// All five Compressor devices run this one engine; the device is never read.
struct CompressorEngine
{
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float gain = 1.0f;

    void prepare (double newSampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain);
};

// The Compressor: the one engine for all five devices.
struct CompressorEffectEngines
{
    CompressorEngine engine;

    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engineChoice, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};

} // namespace kelvo
