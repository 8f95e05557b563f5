#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Pitch Shift (type 10 Pitch Shift). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct PitchShiftEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
