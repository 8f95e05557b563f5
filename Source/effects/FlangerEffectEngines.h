#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Flanger (type 4 Flanger). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct FlangerEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
