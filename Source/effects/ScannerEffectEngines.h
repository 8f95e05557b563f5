#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Scanner (type 21 Scanner). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct ScannerEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
