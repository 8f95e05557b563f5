#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Rotary Speaker (type 7 Rotary Speaker). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct RotarySpeakerEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
