#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Limiter (type 16 Limiter). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct LimiterEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
