#pragma once

#include "fm/FastSine.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
// Two doubles side by side, for rendering two sub-voices at once. With SSE2
// (the x86-64 baseline) each operation is one instruction on both lanes; the
// arithmetic is the same IEEE double arithmetic as the scalar code, so the
// results do not depend on the machine.
#if defined(__SSE2__)
struct DoublePair
{
    __m128d v;

    static DoublePair of (double lane0, double lane1) noexcept { return {_mm_set_pd (lane1, lane0)}; }
    static DoublePair both (double x) noexcept { return {_mm_set1_pd (x)}; }
    double lane0 () const noexcept { return _mm_cvtsd_f64 (v); }
    double lane1 () const noexcept { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
};

inline DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return {_mm_add_pd (a.v, b.v)}; }
inline DoublePair operator- (DoublePair a, DoublePair b) noexcept { return {_mm_sub_pd (a.v, b.v)}; }
inline DoublePair operator* (DoublePair a, DoublePair b) noexcept { return {_mm_mul_pd (a.v, b.v)}; }
// std::max (a, b) lane by lane: a unless a < b.
inline DoublePair maxOf (DoublePair a, DoublePair b) noexcept
{
    // maxpd (b, a) gives b where b > a and a otherwise (a NaN a included):
    // exactly a < b ? b : a.
    return {_mm_max_pd (b.v, a.v)};
}
// Adds step to the lanes above limit (a wrapped phase: step is minus a turn).
inline DoublePair addWhereAbove (DoublePair x, DoublePair limit, DoublePair step) noexcept
{
    return {_mm_add_pd (x.v, _mm_and_pd (_mm_cmpgt_pd (x.v, limit.v), step.v))};
}
inline bool anyAtOrAbove (DoublePair x, DoublePair limit) noexcept
{
    return _mm_movemask_pd (_mm_cmpge_pd (x.v, limit.v)) != 0;
}


#else
struct DoublePair
{
    double a, b;

    static DoublePair of (double lane0, double lane1) noexcept { return {lane0, lane1}; }
    static DoublePair both (double x) noexcept { return {x, x}; }
    double lane0 () const noexcept { return a; }
    double lane1 () const noexcept { return b; }
};

inline DoublePair operator+ (DoublePair x, DoublePair y) noexcept { return {x.a + y.a, x.b + y.b}; }
inline DoublePair operator- (DoublePair x, DoublePair y) noexcept { return {x.a - y.a, x.b - y.b}; }
inline DoublePair operator* (DoublePair x, DoublePair y) noexcept { return {x.a * y.a, x.b * y.b}; }
inline DoublePair maxOf (DoublePair x, DoublePair y) noexcept
{
    return {x.a < y.a ? y.a : x.a, x.b < y.b ? y.b : x.b};
}
inline DoublePair addWhereAbove (DoublePair x, DoublePair limit, DoublePair step) noexcept
{
    return {x.a > limit.a ? x.a + step.a : x.a, x.b > limit.b ? x.b + step.b : x.b};
}
inline bool anyAtOrAbove (DoublePair x, DoublePair limit) noexcept { return x.a >= limit.a || x.b >= limit.b; }
#endif

// Constants of the pair code with both lanes equal. They are data that is
// never written but not const: the compiler then reads each one as a memory
// operand of the instruction that uses it, instead of building it in a register
// (two instructions) at every use in loops that have no register to spare.
struct alignas (16) PairConstant
{
    double lanes[2];
#if defined(__SSE2__)
    operator __m128d () const noexcept { return _mm_load_pd (lanes); }
    operator DoublePair () const noexcept { return {_mm_load_pd (lanes)}; }
#else
    operator DoublePair () const noexcept { return {lanes[0], lanes[1]}; }
#endif
};

struct PairConstants
{
    PairConstant inverseTwoPi {{0.15915494309189533576888376337251, 0.15915494309189533576888376337251}};
    PairConstant twoPi {{6.283185307179586476925286766559, 6.283185307179586476925286766559}};
    PairConstant minusTwoPi {{-6.283185307179586476925286766559, -6.283185307179586476925286766559}};
    PairConstant fourPi {{12.566370614359172953850573533118, 12.566370614359172953850573533118}};
    PairConstant roundingShift {{6755399441055744.0, 6755399441055744.0}};
    PairConstant signBit {{-0.0, -0.0}};
    PairConstant half {{0.5, 0.5}};
    PairConstant lowestHz {{0.1, 0.1}};
    PairConstant c[8] = {{{1.0 / 355687428096000.0, 1.0 / 355687428096000.0}},
                         {{-1.0 / 1307674368000.0, -1.0 / 1307674368000.0}},
                         {{1.0 / 6227020800.0, 1.0 / 6227020800.0}},
                         {{-1.0 / 39916800.0, -1.0 / 39916800.0}},
                         {{1.0 / 362880.0, 1.0 / 362880.0}},
                         {{-1.0 / 5040.0, -1.0 / 5040.0}},
                         {{1.0 / 120.0, 1.0 / 120.0}},
                         {{-1.0 / 6.0, -1.0 / 6.0}}};
};
inline PairConstants pairConstants;

#if defined(__SSE2__)
// fastSine on both lanes with the same result. The fold of the outer quarter
// turns is written without branches: with r = |t|, the folded turn is
// min (r, 1/2 - r) with the sign of t, which is exactly what the scalar fold
// computes (1/2 - r is exact for r in [1/4, 1/2]).
inline DoublePair fastSinePair (DoublePair x) noexcept
{
    const PairConstants& k = pairConstants;
    __m128d t = _mm_mul_pd (x.v, k.inverseTwoPi);
    t = _mm_sub_pd (t, _mm_sub_pd (_mm_add_pd (t, k.roundingShift), k.roundingShift));
    const __m128d sign = _mm_and_pd (t, k.signBit);
    const __m128d r = _mm_andnot_pd (k.signBit, t);
    const __m128d a = _mm_xor_pd (_mm_min_pd (r, _mm_sub_pd (k.half, r)), sign);
    const __m128d y = _mm_mul_pd (a, k.twoPi);
    const __m128d y2 = _mm_mul_pd (y, y);
    __m128d p = k.c[0];
    for (int n = 1; n < 8; ++n)
        p = _mm_add_pd (k.c[n], _mm_mul_pd (y2, p));
    return {_mm_add_pd (y, _mm_mul_pd (_mm_mul_pd (y, y2), p))};
}
#else
inline DoublePair fastSinePair (DoublePair x) noexcept { return {fastSine (x.a), fastSine (x.b)}; }
#endif
} // namespace kelvo
