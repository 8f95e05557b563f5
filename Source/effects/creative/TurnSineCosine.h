#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
constexpr double turnTwoPi = 6.283185307179586476925286766559;

// sin and cos of x turns (x in 0 .. 1): folded to the nearest quarter turn,
// within an eighth of a turn the Taylor series to the 17th and 16th powers
// leave errors below 1e-16, the size of the angle's own rounding.
inline void sineAndCosineOfTurns (double x, double& sine, double& cosine) noexcept
{
    if (!(x >= -0.5 && x <= 1.5)) // not a number, or far outside: the library's values
    {
        sine = std::sin (x * turnTwoPi);
        cosine = std::cos (x * turnTwoPi);
        return;
    }
    const int quarter = (int)(x * 4.0 + 0.5); // 0 .. 4
    const double r = (x - 0.25 * (double)quarter) * turnTwoPi; // -pi/4 .. pi/4
    const double r2 = r * r;
    double s = 1.0 / 355687428096000.0;
    s = s * r2 - 1.0 / 1307674368000.0;
    s = s * r2 + 1.0 / 6227020800.0;
    s = s * r2 - 1.0 / 39916800.0;
    s = s * r2 + 1.0 / 362880.0;
    s = s * r2 - 1.0 / 5040.0;
    s = s * r2 + 1.0 / 120.0;
    s = s * r2 - 1.0 / 6.0;
    s = r + r * r2 * s;
    double c = 1.0 / 20922789888000.0;
    c = c * r2 - 1.0 / 87178291200.0;
    c = c * r2 + 1.0 / 479001600.0;
    c = c * r2 - 1.0 / 3628800.0;
    c = c * r2 + 1.0 / 40320.0;
    c = c * r2 - 1.0 / 720.0;
    c = c * r2 + 1.0 / 24.0;
    c = c * r2 - 0.5;
    c = 1.0 + r2 * c;
    switch (quarter & 3)
    {
    case 0:
        sine = s, cosine = c;
        break;
    case 1:
        sine = c, cosine = -s;
        break;
    case 2:
        sine = -s, cosine = -c;
        break;
    default:
        sine = -c, cosine = s;
        break;
    }
}

#if defined(__SSE2__)
// sineAndCosineOfTurns on two lanes: the same operations, so the same values.
inline void sineAndCosineOfTurnsPair (__m128d x, __m128d& sine, __m128d& cosine) noexcept
{
    const __m128i quarter = _mm_cvttpd_epi32 (_mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (4.0)), _mm_set1_pd (0.5)));
    const __m128d r = _mm_mul_pd (_mm_sub_pd (x, _mm_mul_pd (_mm_set1_pd (0.25), _mm_cvtepi32_pd (quarter))),
                                  _mm_set1_pd (turnTwoPi));
    const __m128d r2 = _mm_mul_pd (r, r);
    const auto step = [r2] (__m128d acc, double term) { return _mm_add_pd (_mm_mul_pd (acc, r2), _mm_set1_pd (term)); };
    __m128d s = _mm_set1_pd (1.0 / 355687428096000.0);
    s = step (s, -1.0 / 1307674368000.0);
    s = step (s, 1.0 / 6227020800.0);
    s = step (s, -1.0 / 39916800.0);
    s = step (s, 1.0 / 362880.0);
    s = step (s, -1.0 / 5040.0);
    s = step (s, 1.0 / 120.0);
    s = step (s, -1.0 / 6.0);
    s = _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), s));
    __m128d c = _mm_set1_pd (1.0 / 20922789888000.0);
    c = step (c, -1.0 / 87178291200.0);
    c = step (c, 1.0 / 479001600.0);
    c = step (c, -1.0 / 3628800.0);
    c = step (c, 1.0 / 40320.0);
    c = step (c, -1.0 / 720.0);
    c = step (c, 1.0 / 24.0);
    c = step (c, -0.5);
    c = _mm_add_pd (_mm_set1_pd (1.0), _mm_mul_pd (r2, c));
    // Per lane: odd quarters swap the two; the sine is negated in quarters 2
    // and 3, the cosine in quarters 1 and 2.
    const __m128i q64 = _mm_shuffle_epi32 (quarter, _MM_SHUFFLE (1, 1, 0, 0));
    const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
    const __m128d swap = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (q64, one), one));
    const __m128d sineNegative = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (q64, two), two));
    const __m128d cosineNegative =
        _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_add_epi32 (q64, one), two), two));
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d sw = _mm_or_pd (_mm_and_pd (swap, c), _mm_andnot_pd (swap, s));
    const __m128d cw = _mm_or_pd (_mm_and_pd (swap, s), _mm_andnot_pd (swap, c));
    sine = _mm_xor_pd (sw, _mm_and_pd (sineNegative, signBit));
    cosine = _mm_xor_pd (cw, _mm_and_pd (cosineNegative, signBit));
}
#endif
} // namespace kelvo
