#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"
#include "effects/core/EngineFamily.h"

namespace kelvo
{
// Ring modulator with a free or note-following carrier and tanh drive.
struct RingModEngine
{
    double sampleRate = 44100.0;
    double carrierPhase = 0.0;
    // The carrier frequency and wave for the knobs and note they were found from.
    float frequencyKnob = -1.0f, followKnob = -1.0f, frequencyNote = -1.0f;
    float frequency = 0.0f;
    float waveKnob = -1.0f;
    int wave = 0;

    // Keeps the carrier phase: a prepare never restarts the carrier.
    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  float lastNoteOnHz) noexcept;
};

// Waves: 0 sine, 1 triangle (-1 at 0, +1 at 0.5), 2 square; others 0.
double ringModCarrierValue (int wave, double phaseCycles) noexcept;

// The Ring Mod's carrier can follow the last note-on.
template <> inline constexpr EngineArguments engineArguments<RingModEngine> = EngineArguments::note;

// Ring Mod: one engine.
using RingModEffectEngines = EngineFamily<RingModEngine>;
} // namespace kelvo
