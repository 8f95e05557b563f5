#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Panner (type 44 Panner). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct PannerEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
