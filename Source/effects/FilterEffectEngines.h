#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Filter (type 13 Filter). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct FilterEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
