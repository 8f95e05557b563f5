#pragma once

#include "effects/core/EffectSlotSettings.h"

#include <emmintrin.h>

namespace kelvo
{

// The knobs and the rate that an engine last worked its coefficients out from.
// `changed` says whether either differs (bit for bit) and, if so, takes the new
// ones, so that an engine redoes its pow, exp and tan only when a knob or the
// rate moved and its output stays exactly what the per-sample work gave.
struct SettledKnobs
{
    alignas (16) float knobs[effectMacroCount] = {};
    double rate = 0.0;
    bool valid = false;

    bool changed (const EffectSlotSettings& settings, double sampleRate) noexcept
    {
        static_assert (effectMacroCount == 16, "the comparison reads four groups of four knobs");
        const float* now = settings.macros.data ();
        if (valid && rate == sampleRate)
        {
            const auto same = [&] (int i) {
                return _mm_cmpeq_epi32 (_mm_loadu_si128 ((const __m128i*)(now + i)),
                                        _mm_load_si128 ((const __m128i*)(knobs + i)));
            };
            const __m128i all = _mm_and_si128 (_mm_and_si128 (same (0), same (4)), _mm_and_si128 (same (8), same (12)));
            if (_mm_movemask_epi8 (all) == 0xFFFF)
                return false;
        }
        for (int i = 0; i < effectMacroCount; ++i)
            knobs[i] = now[i];
        rate = sampleRate;
        valid = true;
        return true;
    }
};

} // namespace kelvo
