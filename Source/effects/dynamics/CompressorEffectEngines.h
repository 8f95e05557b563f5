#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"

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

template <> inline constexpr EngineArguments engineArguments<CompressorEngine> = EngineArguments::none;

// The Compressor: the one engine for all five devices.
using CompressorEffectEngines = EngineFamily<CompressorEngine>;

} // namespace kelvo
