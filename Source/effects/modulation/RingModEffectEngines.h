#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"

namespace kelvo
{
// Ring modulator with a free or note-following carrier and tanh drive.
struct RingModEngine
{
    double sampleRate = 44100.0;
    double carrierPhase = 0.0;

    // Keeps the carrier phase: a prepare never restarts the carrier.
    void prepare (double newSampleRate) noexcept;
    void process (float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  float lastNoteOnHz) noexcept;
};

// Waves: 0 sine, 1 triangle (-1 at 0, +1 at 0.5), 2 square; others 0.
double ringModCarrierValue (int wave, double phaseCycles) noexcept;

// Ring Mod.
struct RingModEffectEngines
{
    double preparedRate = 44100.0;
    RingModEngine ringMod;

    void prepare (double sampleRate);
    // Back to the state prepare() leaves at the last prepared rate, without allocating.
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
