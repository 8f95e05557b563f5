/*
 * Gives engine tests repeatable input: noise that starts from a fixed seed, plus settings and
 * context records that leave the fields they do not set at their defaults.
 */
#pragma once

#include "effects/core/EffectProcessContext.h"
#include "effects/core/EffectSlotSettings.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace kelvo::test
{
// Reproducible white noise in -1..1 (xorshift32).
struct TestNoise
{
    // Must not be 0, which xorshift maps to itself, giving a constant -1.
    uint32_t state = 0x9e3779b9u;

    float next () noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float)((double)state / 4294967295.0 * 2.0 - 1.0);
    }
};

// A slot record of `type` with every knob at `fill` and the listed knobs set.
inline EffectSlotSettings knobsOf (uint32_t type, std::initializer_list<std::pair<char, float>> knobs,
                                   float fill = 50.0f, float mix = 100.0f)
{
    EffectSlotSettings s;
    s.type = type;
    s.mix = mix;
    s.macros.fill (fill);
    // Runs after the fill, so the listed knobs win over it.
    for (const auto& [letter, value] : knobs)
        s.macro (letter) = value;
    // Derived last, so it follows the final E knob; the default fill of 50 gives 1.
    s.tempoSync = s.macro ('E') >= 50.0f ? 1 : 0;
    return s;
}

inline EffectProcessContext contextAt (double sampleRate, float bpm = 120.0f, float lastNoteOnHz = 0.0f)
{
    EffectProcessContext c;
    c.sampleRate = sampleRate;
    c.bpm = bpm;
    c.lastNoteOnHz = lastNoteOnHz;
    return c;
}
} // namespace kelvo::test
