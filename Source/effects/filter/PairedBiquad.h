#pragma once

#include "effects/primitives/EqBiquad.h"

#include <cstddef>
#include <emmintrin.h>

namespace kelvo
{

// An EqBiquad run on both channels at once, (left, right) in one register: the same
// operations in the same order as processLeft and processRight, so the same bits, with
// each section's output rounded to float before the next as there.
namespace pairedBiquad
{

inline __m128d load (float left, float right) noexcept
{
    return _mm_cvtps_pd (_mm_set_ps (0.0f, 0.0f, right, left));
}

static_assert (offsetof (EqBiquad, s2Left) == offsetof (EqBiquad, s1Left) + sizeof (double) &&
                   offsetof (EqBiquad, s2Right) == offsetof (EqBiquad, s1Right) + sizeof (double),
               "each channel's two memories lie side by side");

inline __m128d run (EqBiquad& b, __m128d x) noexcept
{
    const __m128d leftMemories = _mm_loadu_pd (&b.s1Left);   // s1Left, s2Left
    const __m128d rightMemories = _mm_loadu_pd (&b.s1Right); // s1Right, s2Right
    const __m128d s1 = _mm_unpacklo_pd (leftMemories, rightMemories);
    const __m128d s2 = _mm_unpackhi_pd (leftMemories, rightMemories);
    const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (b.b0), x), s1);
    const __m128d n1 =
        _mm_add_pd (_mm_sub_pd (_mm_mul_pd (_mm_set1_pd (b.b1), x), _mm_mul_pd (_mm_set1_pd (b.a1), y)), s2);
    const __m128d n2 = _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (b.b2), x), _mm_mul_pd (_mm_set1_pd (b.a2), y));
    _mm_storeu_pd (&b.s1Left, _mm_unpacklo_pd (n1, n2));
    _mm_storeu_pd (&b.s1Right, _mm_unpackhi_pd (n1, n2));
    return _mm_cvtps_pd (_mm_cvtpd_ps (y));
}

inline void store (__m128d x, float& left, float& right) noexcept
{
    alignas (16) float out[4];
    _mm_store_ps (out, _mm_cvtpd_ps (x));
    left = out[0];
    right = out[1];
}

} // namespace pairedBiquad
} // namespace kelvo
