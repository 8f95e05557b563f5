#pragma once

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
namespace spectralMath
{
// Double-precision forms of the per-bin maths of the spectral engines,
// accurate to a few units in the last place (far below anything audible) and
// several times cheaper than the library calls: no library call on the path
// of a finite argument.

namespace detail
{
// atan (j / 16), j = 0 .. 16.
constexpr double atanSixteenths[17] = {0.0,
                                       0.06241880999595735,
                                       0.12435499454676144,
                                       0.18534794999569476,
                                       0.24497866312686414,
                                       0.3028848683749714,
                                       0.35877067027057225,
                                       0.4124104415973873,
                                       0.4636476090008061,
                                       0.5123894603107377,
                                       0.5585993153435624,
                                       0.6022873461349642,
                                       0.6435011087932844,
                                       0.6823165548747481,
                                       0.7188299996216245,
                                       0.7531512809621944,
                                       0.7853981633974483};
constexpr double halfPi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
// pi / 2 in three parts, the first two of 33 significant bits so that a
// whole number of quarter turns below 2^20 times them is exact.
constexpr double halfPi1 = 1.5707963267341256;
constexpr double halfPi2 = 6.077100506303966e-11;
constexpr double halfPi3 = 2.0222662487959506e-21;
constexpr double twoOverPi = 0.6366197723675814;
} // namespace detail

// atan2 with the library's signs and quadrants (atan2 (+-0, -x) = +-pi,
// atan2 (0, 0) = 0 with the signs of the zeros).
inline double atan2 (double y, double x) noexcept
{
    const double ax = std::fabs (x), ay = std::fabs (y);
    const bool steep = ay > ax;
    const double big = steep ? ay : ax, small = steep ? ax : ay;
    double a;
    if (big == 0.0)
        a = 0.0;
    else
    {
        const double t = small / big; // 0 .. 1
        if (!(t <= 1.0))              // a NaN, or infinity over infinity
            return std::atan2 (y, x);
        const int j = (int)(t * 16.0 + 0.5);
        const double c = (double)j * 0.0625;
        // atan t = atan c + atan u, u = (t - c) / (1 + t c), |u| <= 1/32.
        const double u = (t - c) / (1.0 + t * c);
        const double u2 = u * u;
        a = detail::atanSixteenths[j] +
            u * (1.0 + u2 * (-1.0 / 3.0 + u2 * (1.0 / 5.0 + u2 * (-1.0 / 7.0 + u2 * (1.0 / 9.0)))));
    }
    if (steep)
        a = detail::halfPi - a;
    if (std::signbit (x))
        a = detail::pi - a;
    return std::copysign (a, y);
}

// sine and cosine of one angle.
inline void sinCos (double x, double& s, double& c) noexcept
{
    if (!(std::fabs (x) < 1.0e15))
    {
        s = std::sin (x);
        c = std::cos (x);
        return;
    }
    const double qd = x * detail::twoOverPi;
    const auto q = (long long)(qd + (qd >= 0.0 ? 0.5 : -0.5));
    const double qf = (double)q;
    const double r = ((x - qf * detail::halfPi1) - qf * detail::halfPi2) - qf * detail::halfPi3; // about -pi/4 .. pi/4
    const double r2 = r * r;
    // Taylor series to the 17th and 16th power: below 1e-16 on |r| <= pi/4.
    const double sr =
        r + r * r2 *
                (-1.0 / 6.0 +
                 r2 * (1.0 / 120.0 +
                       r2 * (-1.0 / 5040.0 +
                             r2 * (1.0 / 362880.0 +
                                   r2 * (-1.0 / 39916800.0 +
                                         r2 * (1.0 / 6227020800.0 +
                                               r2 * (-1.0 / 1307674368000.0 + r2 * (1.0 / 355687428096000.0))))))));
    const double cr =
        1.0 + r2 * (-0.5 +
                    r2 * (1.0 / 24.0 +
                          r2 * (-1.0 / 720.0 +
                                r2 * (1.0 / 40320.0 +
                                      r2 * (-1.0 / 3628800.0 +
                                            r2 * (1.0 / 479001600.0 +
                                                  r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));
    switch (q & 3)
    {
    case 0:
        s = sr, c = cr;
        break;
    case 1:
        s = cr, c = -sr;
        break;
    case 2:
        s = -sr, c = -cr;
        break;
    default:
        s = -cr, c = sr;
        break;
    }
}

// std::lround of a value that is used only if it falls in 0 .. limit;
// anything else (negative, too large, not a number) gives -1.
inline long roundedIndex (double x, long limit) noexcept
{
    if (!(x > -0.5 && x < (double)limit + 0.5))
        return -1;
    const auto r = (long)x; // toward zero
    // Exact: |x| is far below 2^52. Added rather than branched on: the halves fall at random.
    return r + (long)(x - (double)r >= 0.5);
}

#if defined(__SSE2__)
namespace detail
{
// All bits of each 64-bit lane set where the lane's sign bit is set.
inline __m128d signLanes (__m128d v) noexcept
{
    return _mm_castsi128_pd (_mm_srai_epi32 (_mm_shuffle_epi32 (_mm_castpd_si128 (v), _MM_SHUFFLE (3, 3, 1, 1)), 31));
}

// a where mask is set, b elsewhere.
inline __m128d select (__m128d mask, __m128d a, __m128d b) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
}

// Each of the two 32-bit values widened to a 64-bit lane mask: all bits where
// (value & bit) != 0.
inline __m128d bitLanes (__m128i values, int bit) noexcept
{
    const __m128i wide = _mm_shuffle_epi32 (values, _MM_SHUFFLE (1, 1, 0, 0));
    const __m128i b = _mm_set1_epi32 (bit);
    return _mm_castsi128_pd (_mm_cmpeq_epi32 (_mm_and_si128 (wide, b), b));
}
} // namespace detail

// atan2 of two pairs at once, lane by lane the same operations as atan2
// above, so the same results bit for bit.
inline __m128d atan2Pair (__m128d y, __m128d x) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d ax = _mm_andnot_pd (signBit, x), ay = _mm_andnot_pd (signBit, y);
    const __m128d steep = _mm_cmpgt_pd (ay, ax);
    const __m128d big = detail::select (steep, ay, ax), small = detail::select (steep, ax, ay);
    // A zero big gives t = 0, whose sum below is exactly the zero the scalar form takes.
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d t = _mm_div_pd (small, detail::select (_mm_cmpeq_pd (big, _mm_setzero_pd ()), one, big));
    if (_mm_movemask_pd (_mm_cmple_pd (t, one)) != 3)
    {
        alignas (16) double ys[2], xs[2];
        _mm_store_pd (ys, y);
        _mm_store_pd (xs, x);
        return _mm_set_pd (atan2 (ys[1], xs[1]), atan2 (ys[0], xs[0]));
    }
    const __m128i j = _mm_cvttpd_epi32 (_mm_add_pd (_mm_mul_pd (t, _mm_set1_pd (16.0)), _mm_set1_pd (0.5)));
    const int j0 = _mm_cvtsi128_si32 (j), j1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (j, _MM_SHUFFLE (1, 1, 1, 1)));
    const __m128d c = _mm_mul_pd (_mm_cvtepi32_pd (j), _mm_set1_pd (0.0625));
    const __m128d u = _mm_div_pd (_mm_sub_pd (t, c), _mm_add_pd (one, _mm_mul_pd (t, c)));
    const __m128d u2 = _mm_mul_pd (u, u);
    __m128d p = _mm_mul_pd (u2, _mm_set1_pd (1.0 / 9.0));
    p = _mm_mul_pd (u2, _mm_add_pd (_mm_set1_pd (-1.0 / 7.0), p));
    p = _mm_mul_pd (u2, _mm_add_pd (_mm_set1_pd (1.0 / 5.0), p));
    p = _mm_mul_pd (u2, _mm_add_pd (_mm_set1_pd (-1.0 / 3.0), p));
    p = _mm_mul_pd (u, _mm_add_pd (one, p));
    __m128d a = _mm_add_pd (_mm_set_pd (detail::atanSixteenths[j1], detail::atanSixteenths[j0]), p);
    a = detail::select (steep, _mm_sub_pd (_mm_set1_pd (detail::halfPi), a), a);
    a = detail::select (detail::signLanes (x), _mm_sub_pd (_mm_set1_pd (detail::pi), a), a);
    return _mm_or_pd (_mm_andnot_pd (signBit, a), _mm_and_pd (signBit, y));
}

// sine and cosine of two angles at once, lane by lane the same operations as
// sinCos above, so the same results bit for bit.
inline void sinCosPair (__m128d x, __m128d& s, __m128d& c) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    // The quarter turns must fit 32 bits here; larger angles (and NaN) take the single form.
    if (_mm_movemask_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, x), _mm_set1_pd (1.0e9))) != 3)
    {
        alignas (16) double xs[2], ss[2], cs[2];
        _mm_store_pd (xs, x);
        sinCos (xs[0], ss[0], cs[0]);
        sinCos (xs[1], ss[1], cs[1]);
        s = _mm_load_pd (ss);
        c = _mm_load_pd (cs);
        return;
    }
    const __m128d qd = _mm_mul_pd (x, _mm_set1_pd (detail::twoOverPi));
    const __m128d rounding = _mm_or_pd (_mm_set1_pd (0.5), _mm_and_pd (signBit, _mm_cmplt_pd (qd, _mm_setzero_pd ())));
    const __m128i q = _mm_cvttpd_epi32 (_mm_add_pd (qd, rounding));
    const __m128d qf = _mm_cvtepi32_pd (q);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (qf, _mm_set1_pd (detail::halfPi1))),
                                              _mm_mul_pd (qf, _mm_set1_pd (detail::halfPi2))),
                                  _mm_mul_pd (qf, _mm_set1_pd (detail::halfPi3)));
    const __m128d r2 = _mm_mul_pd (r, r);
    __m128d ps = _mm_mul_pd (r2, _mm_set1_pd (1.0 / 355687428096000.0));
    ps = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (-1.0 / 1307674368000.0), ps));
    ps = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (1.0 / 6227020800.0), ps));
    ps = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (-1.0 / 39916800.0), ps));
    ps = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (1.0 / 362880.0), ps));
    ps = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (-1.0 / 5040.0), ps));
    ps = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (1.0 / 120.0), ps));
    ps = _mm_add_pd (_mm_set1_pd (-1.0 / 6.0), ps);
    const __m128d sr = _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), ps));
    __m128d pc = _mm_mul_pd (r2, _mm_set1_pd (1.0 / 20922789888000.0));
    pc = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (-1.0 / 87178291200.0), pc));
    pc = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (1.0 / 479001600.0), pc));
    pc = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (-1.0 / 3628800.0), pc));
    pc = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (1.0 / 40320.0), pc));
    pc = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (-1.0 / 720.0), pc));
    pc = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (1.0 / 24.0), pc));
    pc = _mm_mul_pd (r2, _mm_add_pd (_mm_set1_pd (-0.5), pc));
    const __m128d cr = _mm_add_pd (_mm_set1_pd (1.0), pc);
    const __m128d swap = detail::bitLanes (q, 1);
    const __m128d sineSign = _mm_and_pd (signBit, detail::bitLanes (q, 2));
    const __m128d cosineSign = _mm_and_pd (signBit, detail::bitLanes (_mm_add_epi32 (q, _mm_set1_epi32 (1)), 2));
    s = _mm_xor_pd (detail::select (swap, cr, sr), sineSign);
    c = _mm_xor_pd (detail::select (swap, sr, cr), cosineSign);
}

// Sine and cosine of four angles to single precision (within about 1e-7),
// for spectra that are stored in single precision anyway: the angles are
// reduced to -pi/4 .. pi/4 in double precision, as sinCos does, and the
// series run in single precision.
inline void sinCosFloat4 (__m128d x01, __m128d x23, __m128& s, __m128& c) noexcept
{
    const __m128d signBit = _mm_set1_pd (-0.0);
    const __m128d limit = _mm_set1_pd (1.0e9);
    if ((_mm_movemask_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, x01), limit)) &
         _mm_movemask_pd (_mm_cmplt_pd (_mm_andnot_pd (signBit, x23), limit))) != 3)
    {
        alignas (16) double xs[4];
        alignas (16) float ss[4], cs[4];
        _mm_store_pd (xs, x01);
        _mm_store_pd (xs + 2, x23);
        for (int i = 0; i < 4; ++i)
        {
            double si = 0.0, ci = 0.0;
            sinCos (xs[i], si, ci);
            ss[i] = (float)si;
            cs[i] = (float)ci;
        }
        s = _mm_load_ps (ss);
        c = _mm_load_ps (cs);
        return;
    }
    const __m128d twoOverPi = _mm_set1_pd (detail::twoOverPi), half = _mm_set1_pd (0.5);
    const __m128d h1 = _mm_set1_pd (detail::halfPi1), h2 = _mm_set1_pd (detail::halfPi2),
                  h3 = _mm_set1_pd (detail::halfPi3);
    auto reduce = [&] (__m128d x, __m128i& q) {
        const __m128d qd = _mm_mul_pd (x, twoOverPi);
        const __m128d rounding = _mm_or_pd (half, _mm_and_pd (signBit, _mm_cmplt_pd (qd, _mm_setzero_pd ())));
        q = _mm_cvttpd_epi32 (_mm_add_pd (qd, rounding));
        const __m128d qf = _mm_cvtepi32_pd (q);
        return _mm_cvtpd_ps (
            _mm_sub_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (qf, h1)), _mm_mul_pd (qf, h2)), _mm_mul_pd (qf, h3)));
    };
    __m128i q01, q23;
    const __m128 r01 = reduce (x01, q01), r23 = reduce (x23, q23);
    const __m128 r = _mm_movelh_ps (r01, r23);
    const __m128i q = _mm_unpacklo_epi64 (q01, q23);
    const __m128 r2 = _mm_mul_ps (r, r);
    __m128 ps = _mm_mul_ps (r2, _mm_set1_ps (1.0f / 362880.0f));
    ps = _mm_mul_ps (r2, _mm_add_ps (_mm_set1_ps (-1.0f / 5040.0f), ps));
    ps = _mm_mul_ps (r2, _mm_add_ps (_mm_set1_ps (1.0f / 120.0f), ps));
    ps = _mm_add_ps (_mm_set1_ps (-1.0f / 6.0f), ps);
    const __m128 sr = _mm_add_ps (r, _mm_mul_ps (_mm_mul_ps (r, r2), ps));
    __m128 pc = _mm_mul_ps (r2, _mm_set1_ps (-1.0f / 3628800.0f));
    pc = _mm_mul_ps (r2, _mm_add_ps (_mm_set1_ps (1.0f / 40320.0f), pc));
    pc = _mm_mul_ps (r2, _mm_add_ps (_mm_set1_ps (-1.0f / 720.0f), pc));
    pc = _mm_mul_ps (r2, _mm_add_ps (_mm_set1_ps (1.0f / 24.0f), pc));
    pc = _mm_mul_ps (r2, _mm_add_ps (_mm_set1_ps (-0.5f), pc));
    const __m128 cr = _mm_add_ps (_mm_set1_ps (1.0f), pc);
    const __m128i one = _mm_set1_epi32 (1), two = _mm_set1_epi32 (2);
    const __m128 swap = _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (q, one), one));
    const __m128 floatSign = _mm_set1_ps (-0.0f);
    const __m128 sineSign = _mm_and_ps (floatSign, _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (q, two), two)));
    const __m128 cosineSign = _mm_and_ps (
        floatSign, _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_add_epi32 (q, one), two), two)));
    s = _mm_xor_ps (_mm_or_ps (_mm_and_ps (swap, cr), _mm_andnot_ps (swap, sr)), sineSign);
    c = _mm_xor_ps (_mm_or_ps (_mm_and_ps (swap, sr), _mm_andnot_ps (swap, cr)), cosineSign);
}

// Natural logarithm of two positive, finite, normal values, accurate to a
// few units in the last place of a double, so that rounded to single
// precision it is the correctly rounded logarithm but for the rarest cases.
inline __m128d logPair (__m128d x) noexcept
{
    const __m128i bits = _mm_castpd_si128 (x);
    const __m128i exponentBits = _mm_srli_epi64 (bits, 52);
    __m128d e = _mm_cvtepi32_pd (_mm_sub_epi32 (_mm_shuffle_epi32 (exponentBits, _MM_SHUFFLE (3, 3, 2, 0)),
                                                _mm_set1_epi32 (1023)));
    __m128d m = _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000fffffffffffffLL)),
                                                _mm_set1_epi64x (0x3ff0000000000000LL))); // 1 .. 2
    const __m128d high = _mm_cmpgt_pd (m, _mm_set1_pd (1.4142135623730951));
    m = detail::select (high, _mm_mul_pd (m, _mm_set1_pd (0.5)), m);
    e = _mm_add_pd (e, _mm_and_pd (high, _mm_set1_pd (1.0)));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d s = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one)); // |s| <= 0.1716
    const __m128d s2 = _mm_mul_pd (s, s);
    __m128d p = _mm_mul_pd (s2, _mm_set1_pd (2.0 / 17.0));
    p = _mm_mul_pd (s2, _mm_add_pd (_mm_set1_pd (2.0 / 15.0), p));
    p = _mm_mul_pd (s2, _mm_add_pd (_mm_set1_pd (2.0 / 13.0), p));
    p = _mm_mul_pd (s2, _mm_add_pd (_mm_set1_pd (2.0 / 11.0), p));
    p = _mm_mul_pd (s2, _mm_add_pd (_mm_set1_pd (2.0 / 9.0), p));
    p = _mm_mul_pd (s2, _mm_add_pd (_mm_set1_pd (2.0 / 7.0), p));
    p = _mm_mul_pd (s2, _mm_add_pd (_mm_set1_pd (2.0 / 5.0), p));
    p = _mm_mul_pd (s2, _mm_add_pd (_mm_set1_pd (2.0 / 3.0), p));
    const __m128d logM = _mm_add_pd (_mm_add_pd (s, s), _mm_mul_pd (s, p));
    // ln 2 in two parts, the first exact times any exponent.
    return _mm_add_pd (_mm_mul_pd (e, _mm_set1_pd (0.6931471803691238)),
                       _mm_add_pd (logM, _mm_mul_pd (e, _mm_set1_pd (1.9082149292705877e-10))));
}

// e to the power of two values within -700 .. 700, accurate to a few units in
// the last place of a double.
inline __m128d expPair (__m128d y) noexcept
{
    const __m128d shift = _mm_set1_pd (6755399441055744.0); // 1.5 * 2^52: rounds to a whole number
    const __m128d n = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (y, _mm_set1_pd (1.4426950408889634)), shift), shift);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (n, _mm_set1_pd (0.6931471803691238))),
                                  _mm_mul_pd (n, _mm_set1_pd (1.9082149292705877e-10))); // |r| <= 0.35
    __m128d p = _mm_mul_pd (r, _mm_set1_pd (1.0 / 479001600.0));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 39916800.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 3628800.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 362880.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 40320.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 5040.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 720.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 120.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 24.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0 / 6.0), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (0.5), p));
    p = _mm_mul_pd (r, _mm_add_pd (_mm_set1_pd (1.0), p));
    const __m128d er = _mm_add_pd (_mm_set1_pd (1.0), p);
    const __m128i whole = _mm_add_epi32 (_mm_cvtpd_epi32 (n), _mm_set1_epi32 (1023));
    const __m128d scale = _mm_castsi128_pd (_mm_slli_epi64 (_mm_unpacklo_epi32 (whole, _mm_setzero_si128 ()), 52));
    return _mm_mul_pd (er, scale);
}
#endif
// The first count samples of the frame of frameSize samples that starts at ring index oldest
// (oldest first, wrapping at the ring's end), each times its window weight.
inline void windowRingFrame (const float* ring, const float* window, float* frame, int frameSize, int oldest,
                             int count) noexcept
{
    const int firstPart = frameSize - oldest < count ? frameSize - oldest : count;
    for (int n = 0; n < firstPart; ++n)
        frame[n] = ring[oldest + n] * window[n];
    for (int n = firstPart; n < count; ++n)
        frame[n] = ring[n - (frameSize - oldest)] * window[n];
}

// Each bin's magnitude, in single precision.
inline void binMagnitudes (const float* re, const float* im, float* magnitude, int count) noexcept
{
    int k = 0;
#if defined(__SSE2__)
    for (; k + 3 < count; k += 4)
    {
        const __m128 r = _mm_loadu_ps (re + k), i = _mm_loadu_ps (im + k);
        _mm_storeu_ps (magnitude + k, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (r, r), _mm_mul_ps (i, i))));
    }
#endif
    for (; k < count; ++k)
        magnitude[k] = std::sqrt (re[k] * re[k] + im[k] * im[k]);
}

#if defined(__SSE2__)
// The phases (atan2Pair) of the bins from .. to - 1, two at a time; to - from is even.
inline void binPhasePairs (const float* re, const float* im, double* phase, int from, int to) noexcept
{
    for (int k = from; k < to; k += 2)
    {
        const __m128d y = _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps (), (const __m64*)(im + k)));
        const __m128d x = _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps (), (const __m64*)(re + k)));
        _mm_storeu_pd (phase + k, atan2Pair (y, x));
    }
}

// x - 2 pi * nearbyint (x / 2 pi), then into -pi .. pi, lane by lane as phaseMath::wrapToPi: the
// shift rounds to the nearest, ties to even, as nearbyint does.
inline __m128d wrapToPiPair (__m128d x) noexcept
{
    const __m128d twoPiV = _mm_set1_pd (2.0 * detail::pi), piV = _mm_set1_pd (detail::pi),
                  minusPi = _mm_set1_pd (-detail::pi);
    const __m128d roundingShift = _mm_set1_pd (6755399441055744.0); // 1.5 * 2^52
    const __m128d turns = _mm_sub_pd (_mm_add_pd (_mm_div_pd (x, twoPiV), roundingShift), roundingShift);
    x = _mm_sub_pd (x, _mm_mul_pd (twoPiV, turns));
    const __m128d above = _mm_cmpgt_pd (x, piV), below = _mm_cmplt_pd (x, minusPi);
    return detail::select (above, _mm_sub_pd (x, twoPiV), detail::select (below, _mm_add_pd (x, twoPiV), x));
}
#endif

// One step of a spread overlap-add: frame samples next .. next + count - 1
// (up to the frame's end), each times its window weight and the gain, added
// into a ring of frameSize samples at base + n, wrapping at the ring's end.
// Returns the first frame sample still to add.
inline int addWindowedOverlap (const float* frame, const float* window, float* ring, int frameSize, int base, int next,
                               int count, float gain) noexcept
{
    const int end = next + count < frameSize ? next + count : frameSize;
    const int beforeWrap = end < frameSize - base ? end : frameSize - base; // samples below this go before the wrap
    int n = next;
    for (; n < beforeWrap; ++n)
        ring[base + n] += frame[n] * window[n] * gain;
    for (; n < end; ++n)
        ring[base + n - frameSize] += frame[n] * window[n] * gain;
    return end;
}
} // namespace spectralMath
} // namespace kelvo
