#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// EQ family (types 14, 30..34). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct EqEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
