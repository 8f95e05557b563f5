#pragma once

#include "effects/core/EffectSlotSettings.h"

#include <algorithm>

// Small pieces shared by the modulation engines (vibrato, frequency shifter, scanner,
// Doppler orbit, phase and comb modulators, panner, chorus, flanger).
namespace kelvo
{
// A knob in percent as a fraction 0..1 in double precision, limited to 0..100 first.
inline double knobUnit (const EffectSlotSettings& s, char letter) noexcept
{
    return std::clamp ((double)s.macro (letter), 0.0, 100.0) / 100.0;
}

// A knob value limited to 0..100 percent, in double precision.
inline double clampPercent (float value) noexcept
{
    return (double)std::clamp (value, 0.0f, 100.0f);
}

// Knob E at 50 % or above: the rate follows the tempo.
inline bool tempoSynced (const EffectSlotSettings& s) noexcept
{
    return s.macro ('E') >= 50.0f;
}

// Wet and dry mixed linearly by the mix gain, limited to 0..1.
inline float mixLinear (float wet, float dry, float mixGain) noexcept
{
    const float m = std::clamp (mixGain, 0.0f, 1.0f);
    return m * wet + (1.0f - m) * dry;
}
} // namespace kelvo
