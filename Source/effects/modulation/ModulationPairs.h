#pragma once

#include "effects/modulation/DopplerDoublerKernels.h"
#include "effects/time/PolynomialSine.h"

#include <emmintrin.h>

// Two-lane (SSE2 double) forms of the per-sample functions of the Phase
// Modulator and the Scanner, so that the left and right channel cost one pass:
// the polynomial sine lane by lane exactly as the scalar one, and a sine,
// cosine and tanh without library calls, each within a few units in the last
// place of a double.
namespace kelvo
{
namespace modulationPairs
{
inline __m128d select (__m128d mask, __m128d whereSet, __m128d elsewhere) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, whereSet), _mm_andnot_pd (mask, elsewhere));
}

// polynomialSineWithinQuarterTurn of each lane, with the same operations.
[[gnu::always_inline]] inline __m128d sineWithinQuarterTurn (__m128d r) noexcept
{
    const __m128d r2 = _mm_mul_pd (r, r);
    __m128d p = _mm_set1_pd (1.0 / 51090942171709440000.0);
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (-1.0 / 121645100408832000.0));
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (1.0 / 355687428096000.0));
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (-1.0 / 1307674368000.0));
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (1.0 / 6227020800.0));
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (-1.0 / 39916800.0));
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (1.0 / 362880.0));
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (-1.0 / 5040.0));
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (1.0 / 120.0));
    p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (-1.0 / 6.0));
    return _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), p));
}

// polynomialSine of each lane (|x| below 2^31 turns), with the same
// operations; `folded` receives the angle the series was summed at, in
// -pi/2 .. pi/2, whose sine it is.
[[gnu::always_inline]] inline __m128d sine (__m128d x, __m128d& folded) noexcept
{
    const __m128d turns = _mm_mul_pd (x, _mm_set1_pd (0.15915494309189535));
    const __m128d half = select (_mm_cmpge_pd (turns, _mm_setzero_pd ()), _mm_set1_pd (0.5), _mm_set1_pd (-0.5));
    const __m128d whole = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (_mm_add_pd (turns, half)));
    __m128d r = _mm_sub_pd (x, _mm_mul_pd (whole, _mm_set1_pd (6.283185307179586)));
    const __m128d pi = _mm_set1_pd (3.141592653589793);
    const __m128d halfPi = _mm_set1_pd (1.5707963267948966);
    const __m128d above = _mm_cmpgt_pd (r, halfPi);
    const __m128d below = _mm_cmplt_pd (r, _mm_sub_pd (_mm_setzero_pd (), halfPi));
    r = select (above, _mm_sub_pd (pi, r), select (below, _mm_sub_pd (_mm_sub_pd (_mm_setzero_pd (), pi), r), r));
    folded = r;
    return sineWithinQuarterTurn (r);
}

// sin and cos of each lane for |x| up to a few hundred radians, each within a
// couple of units in the last place: x = n pi/2 + r with |r| <= pi/4 (pi/2 in
// two parts, so r keeps its digits), the series of sin r and cos r, and the
// quadrant n mod 4 picking and signing them.
[[gnu::always_inline]] inline void sineCosine (__m128d x, __m128d& s, __m128d& c) noexcept
{
    const __m128d shifter = _mm_set1_pd (6755399441055744.0); // 1.5 * 2^52: adding it rounds to an integer
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (0.63661977236758138)), shifter);
    const __m128d n = _mm_sub_pd (shifted, shifter);
    // pi/2 = 1.57079632673412561417 (33 bits, so n times it is exact) + 6.07710050650619224932e-11.
    const __m128d r = _mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (n, _mm_set1_pd (1.57079632673412561417e+00))),
                                  _mm_mul_pd (n, _mm_set1_pd (6.07710050650619224932e-11)));
    const __m128d r2 = _mm_mul_pd (r, r);

    // sin r to the r^19 term and cos r to the r^18 term: beyond them less than 1e-20 for |r| <= pi/4.
    __m128d ps = _mm_set1_pd (-1.0 / 121645100408832000.0);
    ps = _mm_add_pd (_mm_mul_pd (ps, r2), _mm_set1_pd (1.0 / 355687428096000.0));
    ps = _mm_add_pd (_mm_mul_pd (ps, r2), _mm_set1_pd (-1.0 / 1307674368000.0));
    ps = _mm_add_pd (_mm_mul_pd (ps, r2), _mm_set1_pd (1.0 / 6227020800.0));
    ps = _mm_add_pd (_mm_mul_pd (ps, r2), _mm_set1_pd (-1.0 / 39916800.0));
    ps = _mm_add_pd (_mm_mul_pd (ps, r2), _mm_set1_pd (1.0 / 362880.0));
    ps = _mm_add_pd (_mm_mul_pd (ps, r2), _mm_set1_pd (-1.0 / 5040.0));
    ps = _mm_add_pd (_mm_mul_pd (ps, r2), _mm_set1_pd (1.0 / 120.0));
    ps = _mm_add_pd (_mm_mul_pd (ps, r2), _mm_set1_pd (-1.0 / 6.0));
    const __m128d sineR = _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), ps));

    // cos r = 1 - r^2/2 + r^4 (1/24 - r^2/720 + r^4/40320 - ...).
    __m128d pc = _mm_set1_pd (-1.0 / 6402373705728000.0);
    pc = _mm_add_pd (_mm_mul_pd (pc, r2), _mm_set1_pd (1.0 / 20922789888000.0));
    pc = _mm_add_pd (_mm_mul_pd (pc, r2), _mm_set1_pd (-1.0 / 87178291200.0));
    pc = _mm_add_pd (_mm_mul_pd (pc, r2), _mm_set1_pd (1.0 / 479001600.0));
    pc = _mm_add_pd (_mm_mul_pd (pc, r2), _mm_set1_pd (-1.0 / 3628800.0));
    pc = _mm_add_pd (_mm_mul_pd (pc, r2), _mm_set1_pd (1.0 / 40320.0));
    pc = _mm_add_pd (_mm_mul_pd (pc, r2), _mm_set1_pd (-1.0 / 720.0));
    pc = _mm_add_pd (_mm_mul_pd (pc, r2), _mm_set1_pd (1.0 / 24.0));
    const __m128d r4 = _mm_mul_pd (r2, r2);
    const __m128d cosineR =
        _mm_add_pd (_mm_sub_pd (_mm_set1_pd (1.0), _mm_mul_pd (_mm_set1_pd (0.5), r2)), _mm_mul_pd (r4, pc));

    // The quadrant's low bits sit in the low bits of the shifted value.
    const __m128i q = _mm_sub_epi64 (_mm_castpd_si128 (shifted), _mm_castpd_si128 (shifter));
    const __m128i low = _mm_shuffle_epi32 (q, _MM_SHUFFLE (2, 2, 0, 0));
    const __m128d odd = _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (low, _mm_set1_epi32 (1)), _mm_set1_epi32 (1)));
    const __m128i signBit = _mm_set1_epi64x ((long long)0x8000000000000000ull);
    // sin is negated in quadrants 2 and 3, cos in quadrants 1 and 2.
    const __m128d negateSine = _mm_castsi128_pd (_mm_and_si128 (_mm_slli_epi64 (q, 62), signBit));
    const __m128d negateCosine =
        _mm_castsi128_pd (_mm_and_si128 (_mm_slli_epi64 (_mm_add_epi64 (q, _mm_set1_epi64x (1)), 62), signBit));
    s = _mm_xor_pd (select (odd, cosineR, sineR), negateSine);
    c = _mm_xor_pd (select (odd, sineR, cosineR), negateCosine);
}

// tanh of each lane (finite lanes; beyond |x| = 20 it is +-1, as in double),
// within a few units in the last place of 1: 1 - 2 / (e^2|x| + 1), signed.
[[gnu::always_inline]] inline __m128d hyperbolicTangent (__m128d x) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d a = _mm_min_pd (_mm_andnot_pd (signBit, x), _mm_set1_pd (20.0));
    const __m128d e2 = orbitKernels::exponentialPair (_mm_add_pd (a, a));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d t = _mm_div_pd (_mm_sub_pd (e2, one), _mm_add_pd (e2, one));
    return _mm_or_pd (t, _mm_and_pd (signBit, x));
}

inline double low (__m128d v) noexcept { return _mm_cvtsd_f64 (v); }
inline double high (__m128d v) noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
} // namespace modulationPairs
} // namespace kelvo
