#pragma once

#include "effects/EffectProcessContext.h"

namespace kelvo
{
// Doppler Orbit (type 22 Doppler Orbit). Not built yet: its pass-through entry lives in
// EffectGroupPlaceholders.cpp.
struct DopplerOrbitEffectEngines
{
    void prepare (double sampleRate);
    void reset () noexcept;
    void process (int engine, float& left, float& right, const EffectSlotSettings& settings, float mixGain,
                  const EffectProcessContext& context) noexcept;
};
} // namespace kelvo
