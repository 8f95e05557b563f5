#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EngineFamily.h"
#include "effects/dynamics/SettledKnobs.h"

namespace kelvo
{

// Feed-forward, stereo-linked peak compressor with a soft knee and makeup gain.
// All five Compressor devices run this one engine; the device is never read.
struct CompressorEngine
{
    double sampleRate = 44100.0;
    float envelope = 0.0f;
    float gain = 1.0f;
    // Worked out from the knobs and the rate when they change, and the last gain in dB
    // with its linear gain.
    SettledKnobs settled;
    float threshold = 0.0f, ratio = 1.0f, makeup = 0.0f, knee = 0.0f, attack = 0.0f, release = 0.0f;
    float targetDb = 0.0f, target = 1.0f;
    bool targetKnown = false;

    void prepare (double newSampleRate);
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain);
};

template <> inline constexpr EngineArguments engineArguments<CompressorEngine> = EngineArguments::none;

// The Compressor: the one engine for all five devices.
using CompressorEffectEngines = EngineFamily<CompressorEngine>;

} // namespace kelvo
