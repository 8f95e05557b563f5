#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Lo-Fi family (types 17, 35..38). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct LoFiEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
