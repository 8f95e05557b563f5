#pragma once

#include "effects/primitives/SaturationShaperState.h"

#include <emmintrin.h>

namespace kelvo
{

// The two-times stage of SaturationShaperState::run taken apart so that the four
// shaped points of a stereo sample (left half-way, left at the sample, right half-way,
// right at the sample) go through their curve in one four-lane pass. The arithmetic
// of each point and of the low-pass is the same as run's.
namespace twiceOversampled
{

inline __m128 points (const SaturationShaperState& s, float left, float right) noexcept
{
    const __m128 from = _mm_set_ps (s.previousRight, s.previousRight, s.previousLeft, s.previousLeft);
    const __m128 to = _mm_set_ps (right, right, left, left);
    return _mm_add_ps (from, _mm_mul_ps (_mm_sub_ps (to, from), _mm_set_ps (1.0f, 0.5f, 1.0f, 0.5f)));
}

// Low-passes the shaped points with step c2 (decimationStep ()), keeps the input for
// the next sample and hands out the decimated pair.
inline void finish (SaturationShaperState& s, __m128 shaped, float left, float right, float c2, float& outLeft,
                    float& outRight) noexcept
{
    alignas (16) float y[4];
    _mm_store_ps (y, shaped);
    float l = s.stage1Left, r = s.stage1Right;
    l = l + (y[0] - l) * c2;
    r = r + (y[2] - r) * c2;
    l = l + (y[1] - l) * c2;
    r = r + (y[3] - r) * c2;
    s.stage1Left = l;
    s.stage1Right = r;
    s.previousLeft = left;
    s.previousRight = right;
    outLeft = l;
    outRight = r;
}

inline float lane (__m128 v, int index) noexcept
{
    alignas (16) float out[4];
    _mm_store_ps (out, v);
    return out[index];
}

} // namespace twiceOversampled
} // namespace kelvo
