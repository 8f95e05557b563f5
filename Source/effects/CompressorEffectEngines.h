#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Compressor (type 11 Compressor). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct CompressorEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
