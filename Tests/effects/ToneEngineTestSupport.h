#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"

#include <cmath>
#include <cstddef>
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

// Knob corners, full mix: 0 every knob low, 1 every knob high, 2 the even knobs
// (A, C, E, ...) high, 3 the odd ones high.
inline EffectSlotSettings knobCorner (int index)
{
    EffectSlotSettings s;
    s.mix = 100.0f;
    for (std::size_t k = 0; k < s.macros.size (); ++k)
    {
        const bool high = index == 1 || (index == 2 && k % 2 == 0) || (index == 3 && k % 2 == 1);
        s.macros[k] = high ? 100.0f : 0.0f;
    }
    return s;
}

// One group of engines behind a uniform call, built on the heap like a slot's state.
struct GroupRunner
{
    virtual ~GroupRunner () = default;
    virtual void prepare (double rate) = 0;
    virtual void process (int engine, float& l, float& r, const EffectSlotSettings& s, float mix,
                          const EffectProcessContext& c) = 0;
};

template <typename Group> struct Runner final : GroupRunner
{
    Group group;
    void prepare (double rate) override { group.prepare (rate); }
    void process (int engine, float& l, float& r, const EffectSlotSettings& s, float mix,
                  const EffectProcessContext& c) override
    {
        group.process (engine, l, r, s, mix, c);
    }
};

inline float dbToGain (double dB)
{
    return (float)std::pow (10.0, dB / 20.0);
}

} // namespace kelvo::toneTest
