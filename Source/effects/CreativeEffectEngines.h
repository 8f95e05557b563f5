#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Creative (type 46 Creative). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct CreativeEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
