#pragma once

#include "effects/primitives/FractionalDelayLine.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/primitives/SeriesMath.h"
#include "effects/time/PolynomialSine.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
// Double-precision exponential, logarithm, power and tanh for the per-sample
// paths of the delay-line pitch shifters: within a few units in the last
// place of the library's results, without a library call on the usual path.
namespace shifterMath
{
namespace detail
{
using seriesMath::ln2High;
using seriesMath::ln2Low;
} // namespace detail

using seriesMath::exponential;
using seriesMath::logarithm;

// t to the power e for t >= 0 and e > 0, as std::pow gives it there; zero
// gives zero, tiny, huge and non-finite t go to the library.
inline double power (double t, double e) noexcept
{
    if (t >= 1.0e-300 && t <= 1.0e300)
        return exponential (e * logarithm (t));
    if (t == 0.0)
        return 0.0;
    return std::pow (t, e);
}

// 2^x for |x| <= 1/64 (a pitch ratio of a few cents) by the series of
// e^(x ln 2) to the seventh power; wider x go to the library.
inline double smallPowerOfTwo (double x) noexcept
{
    if (!(std::fabs (x) <= 0.015625))
        return std::exp2 (x);
    const double u = x * 0.6931471805599453;
    return 1.0 +
           u * (1.0 + u * (0.5 + u * (1.0 / 6.0 + u * (1.0 / 24.0 + u * (1.0 / 120.0 + u * (1.0 / 720.0 + u * (1.0 / 5040.0)))))));
}

// tanh of a float, worked in double and rounded to float.
inline float tanhOf (float x) noexcept
{
    const double a = std::fabs ((double)x);
    if (!(a < 20.0))
        return a != a ? x : (x < 0.0f ? -1.0f : 1.0f);
    double t;
    if (a < 0.01)
    {
        // 1 - 2 / (e^2a + 1) would lose a small value's digits: the series instead.
        const double a2 = a * a;
        t = a * (1.0 - a2 * (1.0 / 3.0 - a2 * (2.0 / 15.0 - a2 * (17.0 / 315.0 - a2 * (62.0 / 2835.0)))));
    }
    else
    {
        const double e2 = exponential (2.0 * a);
        t = (e2 - 1.0) / (e2 + 1.0);
    }
    return (float)(std::signbit (x) ? -t : t);
}
// phaseMath::fraction (x) without the floor for x in -1 .. 2 (a phase in
// 0 .. 1 moved by less than a cycle), with the very same result; any other x
// goes to phaseMath::fraction.
inline double wrapPhase (double x) noexcept
{
    double f;
    if (x >= 1.0 && x < 2.0)
        f = x - 1.0;
    else if (x >= 0.0 && x < 1.0)
        return x + 0.0; // as x - floor (x): -0 becomes +0
    else if (x >= -1.0 && x < 0.0)
        f = x + 1.0;
    else
        return phaseMath::fraction (x);
    return f < 1.0 ? f : 0.0;
}

// FractionalDelayLine::write, inline.
inline void writeLine (FractionalDelayLine& line, float x) noexcept
{
    const int size = (int)line.samples.size ();
    if (size == 0)
        return;
    line.samples[(size_t)line.writeIndex] = x;
    if (++line.writeIndex >= size)
        line.writeIndex = 0;
}

#if defined(__SSE2__)
// The functions above on two lanes at once, each lane with the very double
// operations of the scalar function, so each gives the scalar result.

// exponential () of both lanes, for lanes in -708 .. 709 (others go to the scalar one).
[[gnu::always_inline]] inline __m128d exponentialPair (__m128d y) noexcept
{
    const __m128d inRange = _mm_and_pd (_mm_cmpgt_pd (y, _mm_set1_pd (-708.0)), _mm_cmple_pd (y, _mm_set1_pd (709.0)));
    if (_mm_movemask_pd (inRange) != 3)
        return _mm_set_pd (exponential (_mm_cvtsd_f64 (_mm_unpackhi_pd (y, y))), exponential (_mm_cvtsd_f64 (y)));
    const __m128d shifter = _mm_set1_pd (6755399441055744.0);
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (1.4426950408889634)), shifter);
    const __m128d kd = _mm_sub_pd (shifted, shifter);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (kd, _mm_set1_pd (detail::ln2High))),
                                  _mm_mul_pd (kd, _mm_set1_pd (detail::ln2Low)));
    static constexpr double series[] = {1.0 / 479001600.0, 1.0 / 39916800.0, 1.0 / 3628800.0, 1.0 / 362880.0,
                                        1.0 / 40320.0,     1.0 / 5040.0,     1.0 / 720.0,     1.0 / 120.0,
                                        1.0 / 24.0,        1.0 / 6.0,        0.5,             1.0,
                                        1.0};
    __m128d p = _mm_set1_pd (1.0 / 6227020800.0);
    for (const double c : series)
        p = _mm_add_pd (_mm_mul_pd (p, r), _mm_set1_pd (c));
    // The shifted value's low bits hold k: 2^k is k + 1023 in the exponent field.
    const __m128i k = _mm_sub_epi64 (_mm_castpd_si128 (shifted), _mm_castpd_si128 (shifter));
    const __m128i bits = _mm_slli_epi64 (_mm_add_epi64 (k, _mm_set1_epi64x (1023)), 52);
    return _mm_mul_pd (p, _mm_castsi128_pd (bits));
}

// logarithm () of both lanes (positive normal values).
[[gnu::always_inline]] inline __m128d logarithmPair (__m128d t) noexcept
{
    const __m128i bits = _mm_castpd_si128 (t);
    // The biased exponent as a double: put it under the mantissa of 2^52 and take 2^52 away.
    const __m128d two52 = _mm_set1_pd (4503599627370496.0);
    const __m128d biased =
        _mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (_mm_srli_epi64 (bits, 52), _mm_castpd_si128 (two52))), two52);
    __m128d m = _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000FFFFFFFFFFFFFll)),
                                                _mm_set1_epi64x (0x3FF0000000000000ll)));
    const __m128d high = _mm_cmpgt_pd (m, _mm_set1_pd (1.4142135623730951));
    m = _mm_or_pd (_mm_and_pd (high, _mm_mul_pd (m, _mm_set1_pd (0.5))), _mm_andnot_pd (high, m));
    const __m128d ed = _mm_add_pd (_mm_sub_pd (biased, _mm_set1_pd (1023.0)), _mm_and_pd (high, _mm_set1_pd (1.0)));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d z = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
    const __m128d z2 = _mm_mul_pd (z, z);
    static constexpr double series[] = {1.0 / 17.0, 1.0 / 15.0, 1.0 / 13.0, 1.0 / 11.0,
                                        1.0 / 9.0,  1.0 / 7.0,  1.0 / 5.0,  1.0 / 3.0};
    __m128d p = _mm_set1_pd (1.0 / 19.0);
    for (const double c : series)
        p = _mm_add_pd (_mm_mul_pd (p, z2), _mm_set1_pd (c));
    const __m128d twoZ = _mm_mul_pd (_mm_set1_pd (2.0), z);
    const __m128d inner = _mm_add_pd (_mm_add_pd (_mm_mul_pd (ed, _mm_set1_pd (detail::ln2Low)), twoZ),
                                      _mm_mul_pd (_mm_mul_pd (twoZ, z2), p));
    return _mm_add_pd (_mm_mul_pd (ed, _mm_set1_pd (detail::ln2High)), inner);
}

// power () of both lanes with one exponent.
[[gnu::always_inline]] inline __m128d powerPair (__m128d t, double e) noexcept
{
    const __m128d inRange =
        _mm_and_pd (_mm_cmpge_pd (t, _mm_set1_pd (1.0e-300)), _mm_cmple_pd (t, _mm_set1_pd (1.0e300)));
    if (_mm_movemask_pd (inRange) != 3)
        return _mm_set_pd (power (_mm_cvtsd_f64 (_mm_unpackhi_pd (t, t)), e), power (_mm_cvtsd_f64 (t), e));
    return exponentialPair (_mm_mul_pd (_mm_set1_pd (e), logarithmPair (t)));
}

// tanhOf () of two floats.
[[gnu::always_inline]] inline void tanhPair (float x0, float x1, float& out0, float& out1) noexcept
{
    // Widened from a float pair: built from two widened floats, GCC 12 at -O3
    // may widen the values the floats were rounded from instead.
    const __m128d xd = _mm_cvtps_pd (_mm_set_ps (0.0f, 0.0f, x1, x0));
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d a = _mm_andnot_pd (signBit, xd);
    if (_mm_movemask_pd (_mm_cmplt_pd (a, _mm_set1_pd (20.0))) != 3)
    {
        out0 = tanhOf (x0);
        out1 = tanhOf (x1);
        return;
    }
    const __m128d a2 = _mm_mul_pd (a, a);
    const __m128d inner = _mm_sub_pd (_mm_set1_pd (17.0 / 315.0), _mm_mul_pd (a2, _mm_set1_pd (62.0 / 2835.0)));
    const __m128d series = _mm_mul_pd (
        a, _mm_sub_pd (_mm_set1_pd (1.0),
                       _mm_mul_pd (a2, _mm_sub_pd (_mm_set1_pd (1.0 / 3.0),
                                                   _mm_mul_pd (a2, _mm_sub_pd (_mm_set1_pd (2.0 / 15.0),
                                                                               _mm_mul_pd (a2, inner)))))));
    const __m128d e2 = exponentialPair (_mm_mul_pd (_mm_set1_pd (2.0), a));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d ratio = _mm_div_pd (_mm_sub_pd (e2, one), _mm_add_pd (e2, one));
    const __m128d small = _mm_cmplt_pd (a, _mm_set1_pd (0.01));
    __m128d t = _mm_or_pd (_mm_and_pd (small, series), _mm_andnot_pd (small, ratio));
    t = _mm_xor_pd (t, _mm_and_pd (xd, signBit));
    out0 = (float)_mm_cvtsd_f64 (t);
    out1 = (float)_mm_cvtsd_f64 (_mm_unpackhi_pd (t, t));
}
// polynomialCosine () of both lanes, each with its very operations (angles of
// at most a few million turns; others go to the scalar one).
[[gnu::always_inline]] inline __m128d cosinePair (__m128d x) noexcept
{
    constexpr double pi = 3.141592653589793, twoPi = 6.283185307179586, halfPi = 1.5707963267948966;
    const __m128d shifted = _mm_add_pd (x, _mm_set1_pd (halfPi));
    const __m128d turns = _mm_mul_pd (shifted, _mm_set1_pd (0.15915494309189535));
    const __m128d absTurns = _mm_andnot_pd (_mm_set1_pd (-0.0), turns);
    if (_mm_movemask_pd (_mm_cmplt_pd (absTurns, _mm_set1_pd (1.0e9))) != 3)
        return _mm_set_pd (polynomialCosine (_mm_cvtsd_f64 (_mm_unpackhi_pd (x, x))),
                           polynomialCosine (_mm_cvtsd_f64 (x)));
    const __m128d positive = _mm_cmpge_pd (turns, _mm_setzero_pd ());
    const __m128d half = _mm_or_pd (_mm_and_pd (positive, _mm_set1_pd (0.5)), _mm_andnot_pd (positive, _mm_set1_pd (-0.5)));
    // Toward zero, as the cast to a whole number does.
    const __m128d whole = _mm_cvtepi32_pd (_mm_cvttpd_epi32 (_mm_add_pd (turns, half)));
    __m128d r = _mm_sub_pd (shifted, _mm_mul_pd (whole, _mm_set1_pd (twoPi)));
    const __m128d above = _mm_cmpgt_pd (r, _mm_set1_pd (halfPi));
    const __m128d below = _mm_cmplt_pd (r, _mm_set1_pd (-halfPi));
    const __m128d fromAbove = _mm_sub_pd (_mm_set1_pd (pi), r);
    const __m128d fromBelow = _mm_sub_pd (_mm_set1_pd (-pi), r);
    r = _mm_or_pd (_mm_and_pd (above, fromAbove),
                   _mm_andnot_pd (above, _mm_or_pd (_mm_and_pd (below, fromBelow), _mm_andnot_pd (below, r))));
    static constexpr double series[] = {-1.0 / 121645100408832000.0, 1.0 / 355687428096000.0,
                                        -1.0 / 1307674368000.0,      1.0 / 6227020800.0,
                                        -1.0 / 39916800.0,           1.0 / 362880.0,
                                        -1.0 / 5040.0,               1.0 / 120.0,
                                        -1.0 / 6.0};
    const __m128d r2 = _mm_mul_pd (r, r);
    __m128d p = _mm_set1_pd (1.0 / 51090942171709440000.0);
    for (const double c : series)
        p = _mm_add_pd (_mm_mul_pd (p, r2), _mm_set1_pd (c));
    return _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), p));
}
#endif
} // namespace shifterMath
} // namespace kelvo
