#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Reverb (type 2 Reverb). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct ReverbEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
