#pragma once

#include "effects/EffectSlotSettings.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace kelvo::toneTest
{

// A settings record with every knob at `base` percent and the given overrides.
inline EffectSlotSettings knobs (std::initializer_list<std::pair<char, float>> values, float base = 50.0f,
                                 int device = 0)
{
    EffectSlotSettings s;
    s.device = device;
    s.mix = 100.0f;
    for (auto& m : s.macros)
        m = base;
    for (auto [letter, value] : values)
        s.macro (letter) = value;
    return s;
}

// 32-bit xorshift noise in -1..1, reproducible.
struct Noise
{
    std::uint32_t state = 0x1234567u;

    float next ()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float)((double)state / 4294967295.0 * 2.0 - 1.0);
    }
};

inline float dbToGain (double dB)
{
    return (float)std::pow (10.0, dB / 20.0);
}

} // namespace kelvo::toneTest
