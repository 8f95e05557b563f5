/*
 * Computes two sines per call without a table or a branch, by reducing each angle to a fraction of
 * a turn, folding it to within a quarter turn of zero and evaluating an odd polynomial.
 */
#pragma once

#include <emmintrin.h>

namespace kelvo
{
// fastSine of two values at once in SSE2: the same operations in the same
// order, so each lane gives exactly what fastSine gives for it.
inline __m128d fastSineOfBoth (__m128d x) noexcept
{
    const __m128d t0 = _mm_mul_pd (x, _mm_set1_pd (0.15915494309189533576888376337251));
    // Adding 1.5 * 2^52 pushes the fraction bits out, so subtracting it again leaves t0 rounded to
    // the nearest whole turn: 1.3 turns gives t = 0.3. This needs round-to-nearest mode and t0
    // well below 2^51 in size.
    const __m128d shift = _mm_set1_pd (6755399441055744.0);
    const __m128d t = _mm_sub_pd (t0, _mm_sub_pd (_mm_add_pd (t0, shift), shift));
    const __m128d negative = _mm_cmplt_pd (t, _mm_setzero_pd ());
    const __m128d half =
        _mm_or_pd (_mm_and_pd (negative, _mm_set1_pd (-0.5)), _mm_andnot_pd (negative, _mm_set1_pd (0.5)));
    // Mirroring about the quarter turn keeps the sine: 0.4 becomes 0.5 - 0.4 = 0.1, and -0.3
    // becomes -0.5 + 0.3 = -0.2.
    const __m128d fold = _mm_or_pd (_mm_cmpgt_pd (t, _mm_set1_pd (0.25)), _mm_cmplt_pd (t, _mm_set1_pd (-0.25)));
    const __m128d a = _mm_or_pd (_mm_and_pd (fold, _mm_sub_pd (half, t)), _mm_andnot_pd (fold, t));
    const __m128d y = _mm_mul_pd (a, _mm_set1_pd (6.283185307179586476925286766559));
    const __m128d y2 = _mm_mul_pd (y, y);
    // Taylor coefficients in Horner form, from 1/17! down to -1/3!; they suffice because the fold
    // keeps y within pi/2 of zero.
    __m128d p = _mm_set1_pd (1.0 / 355687428096000.0);
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 1307674368000.0), _mm_mul_pd (y2, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 6227020800.0), _mm_mul_pd (y2, p));
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 39916800.0), _mm_mul_pd (y2, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 362880.0), _mm_mul_pd (y2, p));
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 5040.0), _mm_mul_pd (y2, p));
    p = _mm_add_pd (_mm_set1_pd (1.0 / 120.0), _mm_mul_pd (y2, p));
    p = _mm_add_pd (_mm_set1_pd (-1.0 / 6.0), _mm_mul_pd (y2, p));
    return _mm_add_pd (y, _mm_mul_pd (_mm_mul_pd (y, y2), p));
}
} // namespace kelvo
