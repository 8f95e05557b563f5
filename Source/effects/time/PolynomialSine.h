#pragma once

#include <emmintrin.h>

namespace kelvo
{
// sin(x) without a library call, for the per-sample oscillators of the effect
// engines: the angle is folded into -pi/2 .. pi/2 and summed as the sine's
// Taylor series to the x^21 term, which there leaves an error of a few parts
// in 1e16, the size of the folding's own rounding. Meant for angles of at most
// a few dozen turns.
// sin(r) for r in -pi/2 .. pi/2 only (no folding).
inline double polynomialSineWithinQuarterTurn (double r) noexcept
{
    // Coefficients (-1)^n / (2n + 1)!, highest first.
    constexpr double c21 = 1.0 / 51090942171709440000.0;
    constexpr double c19 = -1.0 / 121645100408832000.0;
    constexpr double c17 = 1.0 / 355687428096000.0;
    constexpr double c15 = -1.0 / 1307674368000.0;
    constexpr double c13 = 1.0 / 6227020800.0;
    constexpr double c11 = -1.0 / 39916800.0;
    constexpr double c9 = 1.0 / 362880.0;
    constexpr double c7 = -1.0 / 5040.0;
    constexpr double c5 = 1.0 / 120.0;
    constexpr double c3 = -1.0 / 6.0;
    const double r2 = r * r;
    double p = c21;
    p = p * r2 + c19;
    p = p * r2 + c17;
    p = p * r2 + c15;
    p = p * r2 + c13;
    p = p * r2 + c11;
    p = p * r2 + c9;
    p = p * r2 + c7;
    p = p * r2 + c5;
    p = p * r2 + c3;
    return r + r * r2 * p;
}

inline double polynomialSine (double x) noexcept
{
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 6.283185307179586;
    constexpr double halfPi = 1.5707963267948966;
    constexpr double inverseTwoPi = 0.15915494309189535;

    // Nearest whole number of turns, rounded half away from zero.
    const double turns = x * inverseTwoPi;
    const double whole = (double)(long long)(turns + (turns >= 0.0 ? 0.5 : -0.5));
    double r = x - whole * twoPi; // -pi .. pi
    if (r > halfPi)
        r = pi - r;
    else if (r < -halfPi)
        r = -pi - r;
    return polynomialSineWithinQuarterTurn (r);
}

// polynomialSine of both lanes, each with the scalar form's operations, for
// angles of at most a few hundred thousand turns.
inline __m128d polynomialSinePair (__m128d x) noexcept
{
    const __m128d pi = _mm_set1_pd (3.141592653589793);
    const __m128d halfPi = _mm_set1_pd (1.5707963267948966);
    const __m128d zero = _mm_setzero_pd ();
    const __m128d turns = _mm_mul_pd (x, _mm_set1_pd (0.15915494309189535));
    const __m128d nonNegative = _mm_cmpge_pd (turns, zero);
    const __m128d halfTurn =
        _mm_or_pd (_mm_and_pd (nonNegative, _mm_set1_pd (0.5)), _mm_andnot_pd (nonNegative, _mm_set1_pd (-0.5)));
    const __m128d whole = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (_mm_add_pd (turns, halfTurn)));
    __m128d r = _mm_sub_pd (x, _mm_mul_pd (whole, _mm_set1_pd (6.283185307179586)));
    const __m128d above = _mm_cmpgt_pd (r, halfPi);
    const __m128d below = _mm_andnot_pd (above, _mm_cmplt_pd (r, _mm_sub_pd (zero, halfPi)));
    const __m128d folded = _mm_or_pd (_mm_and_pd (above, _mm_sub_pd (pi, r)),
                                      _mm_and_pd (below, _mm_sub_pd (_mm_sub_pd (zero, pi), r)));
    r = _mm_or_pd (folded, _mm_andnot_pd (_mm_or_pd (above, below), r));

    const __m128d r2 = _mm_mul_pd (r, r);
    auto step = [r2] (__m128d p, double c) { return _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (c)); };
    __m128d p = _mm_set1_pd (1.0 / 51090942171709440000.0);
    p = step (p, -1.0 / 121645100408832000.0);
    p = step (p, 1.0 / 355687428096000.0);
    p = step (p, -1.0 / 1307674368000.0);
    p = step (p, 1.0 / 6227020800.0);
    p = step (p, -1.0 / 39916800.0);
    p = step (p, 1.0 / 362880.0);
    p = step (p, -1.0 / 5040.0);
    p = step (p, 1.0 / 120.0);
    p = step (p, -1.0 / 6.0);
    return _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), p));
}

// cos(r) for r in 0 .. pi/2 only, as the sine of the complement.
inline double polynomialCosineWithinQuarterTurn (double r) noexcept
{
    return polynomialSineWithinQuarterTurn (1.5707963267948966 - r);
}

// cos(x) as the sine a quarter turn on.
inline double polynomialCosine (double x) noexcept
{
    return polynomialSine (x + 1.5707963267948966);
}
} // namespace kelvo
