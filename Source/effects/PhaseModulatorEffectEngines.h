#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Phase Modulator (type 23 Phase Modulator). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct PhaseModulatorEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
