#pragma once

#include "fm/TwoOperatorPairs.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
// Four floats side by side, for the sines, levels and sums of four sub-voices
// at once. The phases and frequencies stay in double (DoublePair halves): a
// float phase increment would drift audibly over seconds, while a float sine of
// a double phase stays far below what can be heard.
#if defined(__SSE2__)
struct FloatQuad
{
    __m128 v;

    static FloatQuad all (float x) noexcept { return {_mm_set1_ps (x)}; }
    static FloatQuad zero () noexcept { return {_mm_setzero_ps ()}; }
    // Lanes 0 and 1 from low, 2 and 3 from high.
    static FloatQuad fromHalves (DoublePair low, DoublePair high) noexcept
    {
        return {_mm_movelh_ps (_mm_cvtpd_ps (low.v), _mm_cvtpd_ps (high.v))};
    }
    DoublePair lowHalf () const noexcept { return {_mm_cvtps_pd (v)}; }
    DoublePair highHalf () const noexcept { return {_mm_cvtps_pd (_mm_movehl_ps (v, v))}; }
    float sum () const noexcept
    {
        const __m128 pairs = _mm_add_ps (v, _mm_movehl_ps (v, v));
        return _mm_cvtss_f32 (_mm_add_ss (pairs, _mm_shuffle_ps (pairs, pairs, 1)));
    }
};

// Whether any lane of the two pairs is at or above limit.
inline bool anyAtOrAbove (DoublePair x, DoublePair y, DoublePair limit) noexcept
{
    return _mm_movemask_pd (_mm_or_pd (_mm_cmpge_pd (x.v, limit.v), _mm_cmpge_pd (y.v, limit.v))) != 0;
}

// How many of the values have a magnitude above limit (a NaN counts), two at
// a time: the same test as !(std::abs (x) <= limit) on each.
inline int countActing (const double* values, int length, double limit) noexcept
{
    const __m128d magnitudeMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d bound = _mm_set1_pd (limit);
    // Each acting lane's mask is -1: subtracting the masks counts them.
    __m128i counts = _mm_setzero_si128 ();
    int n = 0;
    for (; n + 1 < length; n += 2)
        counts = _mm_sub_epi64 (
            counts, _mm_castpd_si128 (_mm_cmpnle_pd (_mm_and_pd (_mm_loadu_pd (values + n), magnitudeMask), bound)));
    int count = static_cast<int> (_mm_cvtsi128_si64 (counts) + _mm_cvtsi128_si64 (_mm_unpackhi_epi64 (counts, counts)));
    if (n < length)
        count += std::abs (values[n]) <= limit ? 0 : 1;
    return count;
}

inline FloatQuad operator+ (FloatQuad a, FloatQuad b) noexcept { return {_mm_add_ps (a.v, b.v)}; }
inline FloatQuad operator- (FloatQuad a, FloatQuad b) noexcept { return {_mm_sub_ps (a.v, b.v)}; }
inline FloatQuad operator* (FloatQuad a, FloatQuad b) noexcept { return {_mm_mul_ps (a.v, b.v)}; }

// Constants of the quad sine with all lanes equal, kept in memory (never
// written, but not const) so that each is a memory operand of the instruction
// that uses it rather than built in a register at every use.
struct alignas (16) QuadConstant
{
    float lanes[4];
    operator __m128 () const noexcept { return _mm_load_ps (lanes); }
};

struct QuadConstants
{
    QuadConstant inverseTwoPi {{0.15915494309189533577f, 0.15915494309189533577f, 0.15915494309189533577f,
                                0.15915494309189533577f}};
    QuadConstant twoPi {{6.283185307179586477f, 6.283185307179586477f, 6.283185307179586477f, 6.283185307179586477f}};
    // Adding and removing 1.5 * 2^23 rounds to the nearest whole number for
    // |t| below 2^22.
    QuadConstant roundingShift {{12582912.0f, 12582912.0f, 12582912.0f, 12582912.0f}};
    QuadConstant signBit {{-0.0f, -0.0f, -0.0f, -0.0f}};
    QuadConstant half {{0.5f, 0.5f, 0.5f, 0.5f}};
    QuadConstant c[6] = {{{1.0f / 6227020800.0f, 1.0f / 6227020800.0f, 1.0f / 6227020800.0f, 1.0f / 6227020800.0f}},
                         {{-1.0f / 39916800.0f, -1.0f / 39916800.0f, -1.0f / 39916800.0f, -1.0f / 39916800.0f}},
                         {{1.0f / 362880.0f, 1.0f / 362880.0f, 1.0f / 362880.0f, 1.0f / 362880.0f}},
                         {{-1.0f / 5040.0f, -1.0f / 5040.0f, -1.0f / 5040.0f, -1.0f / 5040.0f}},
                         {{1.0f / 120.0f, 1.0f / 120.0f, 1.0f / 120.0f, 1.0f / 120.0f}},
                         {{-1.0f / 6.0f, -1.0f / 6.0f, -1.0f / 6.0f, -1.0f / 6.0f}}};
};
inline QuadConstants quadConstants;

// sin(x) on four lanes: x is reduced to a remainder in [-1/2, 1/2] turn, folded
// into a quarter turn, and the odd Taylor series to x^13 runs there (its
// remainder, below 1e-9 at a quarter turn, is far under the float rounding).
inline FloatQuad fastSineQuad (FloatQuad x) noexcept
{
    const QuadConstants& k = quadConstants;
    __m128 t = _mm_mul_ps (x.v, k.inverseTwoPi);
    t = _mm_sub_ps (t, _mm_sub_ps (_mm_add_ps (t, k.roundingShift), k.roundingShift));
    // sin(pi - a) = sin(a): min (r, 1/2 - r) with the sign of t.
    const __m128 sign = _mm_and_ps (t, k.signBit);
    const __m128 r = _mm_andnot_ps (k.signBit, t);
    const __m128 a = _mm_xor_ps (_mm_min_ps (r, _mm_sub_ps (k.half, r)), sign);
    const __m128 y = _mm_mul_ps (a, k.twoPi);
    const __m128 y2 = _mm_mul_ps (y, y);
    __m128 p = k.c[0];
    for (int n = 1; n < 6; ++n)
        p = _mm_add_ps (k.c[n], _mm_mul_ps (y2, p));
    return {_mm_add_ps (y, _mm_mul_ps (_mm_mul_ps (y, y2), p))};
}
#else
struct FloatQuad
{
    float v[4];

    static FloatQuad all (float x) noexcept { return {{x, x, x, x}}; }
    static FloatQuad zero () noexcept { return all (0.0f); }
    static FloatQuad fromHalves (DoublePair low, DoublePair high) noexcept
    {
        return {{static_cast<float> (low.a), static_cast<float> (low.b), static_cast<float> (high.a),
                 static_cast<float> (high.b)}};
    }
    DoublePair lowHalf () const noexcept { return {v[0], v[1]}; }
    DoublePair highHalf () const noexcept { return {v[2], v[3]}; }
    float sum () const noexcept { return (v[0] + v[2]) + (v[1] + v[3]); }
};

inline bool anyAtOrAbove (DoublePair x, DoublePair y, DoublePair limit) noexcept
{
    return anyAtOrAbove (x, limit) || anyAtOrAbove (y, limit);
}

inline int countActing (const double* values, int length, double limit) noexcept
{
    int count = 0;
    for (int n = 0; n < length; ++n)
        count += std::abs (values[n]) <= limit ? 0 : 1;
    return count;
}

inline FloatQuad operator+ (FloatQuad a, FloatQuad b) noexcept
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline FloatQuad operator- (FloatQuad a, FloatQuad b) noexcept
{
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3]}};
}
inline FloatQuad operator* (FloatQuad a, FloatQuad b) noexcept
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}

inline FloatQuad fastSineQuad (FloatQuad x) noexcept
{
    FloatQuad s;
    for (int k = 0; k < 4; ++k)
    {
        float t = x.v[k] * 0.15915494309189533577f;
        t -= (t + 12582912.0f) - 12582912.0f;
        const float r = std::abs (t);
        const float folded = r < 0.5f - r ? r : 0.5f - r;
        const float y = std::copysign (folded, t) * 6.283185307179586477f;
        const float y2 = y * y;
        float p = 1.0f / 6227020800.0f;
        p = -1.0f / 39916800.0f + y2 * p;
        p = 1.0f / 362880.0f + y2 * p;
        p = -1.0f / 5040.0f + y2 * p;
        p = 1.0f / 120.0f + y2 * p;
        p = -1.0f / 6.0f + y2 * p;
        s.v[k] = y + y * y2 * p;
    }
    return s;
}
#endif
} // namespace kelvo
