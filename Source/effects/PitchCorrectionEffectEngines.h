#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Pitch Correction (type 45 Pitch Correction). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct PitchCorrectionEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
