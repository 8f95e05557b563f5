#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// utility family (types 18, 39..43). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct UtilityEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
