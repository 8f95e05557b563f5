#pragma once

#include "fm/TwoOperatorPairs.h"
#include "fm/TwoOperatorQuads.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
// Phases as whole numbers of 2^-64 turn. Adding two of them wraps by itself
// (the arithmetic is modulo 2^64, that is modulo one turn) and gathers no
// rounding. Phases and steps are kept on multiples of 2^-48 turn (the lowest
// 16 bits stay zero): a phase stored between blocks as radians in a double
// then reads back to exactly the same whole number, so that a note rendered
// in blocks of any length keeps the very phases of one rendered sample by
// sample.
constexpr int turnFractionBits = 48;
constexpr double turnSteps = 281474976710656.0;           // 2^48
constexpr double turnStepsRounding = 6755399441055744.0;  // 1.5 * 2^52
constexpr double twoPiRadians = 6.283185307179586476925286766559;
constexpr double turnsPerRadian = 0.15915494309189533576888376337251;

// x rounded to a whole number (to even on a tie), for |x| below 2^51.
inline double roundedWhole (double x) noexcept
{
    return (x + turnStepsRounding) - turnStepsRounding;
}

// A phase in radians (from 0 to 2 pi as stored; anything finite is taken
// modulo a turn, anything else as 0) in turn units.
inline uint64_t turnUnitsOfRadians (double radians) noexcept
{
    double turns = radians * turnsPerRadian;
    if (!(std::abs (turns) < 1.0e6))
        return 0;
    turns -= roundedWhole (turns);
    const auto steps = static_cast<int64_t> (roundedWhole (turns * turnSteps));
    return static_cast<uint64_t> (steps) << (64 - turnFractionBits);
}

// A phase in turn units (a multiple of 2^-48 turn) as radians in [0, 2 pi].
inline double radiansOfTurnUnits (uint64_t units) noexcept
{
    // The shift keeps the sign: turns in [-1/2, 1/2), exact in a double.
    const int64_t steps = static_cast<int64_t> (units) >> (64 - turnFractionBits);
    double turns = static_cast<double> (steps) / turnSteps;
    if (turns < 0.0)
        turns += 1.0; // exact: a multiple of 2^-48 in [1/2, 1)
    return turns * twoPiRadians;
}

#if defined(__SSE2__)
// Two phases (or steps) in turn units side by side.
struct TurnPair
{
    __m128i v;

    static TurnPair of (uint64_t lane0, uint64_t lane1) noexcept
    {
        return {_mm_set_epi64x (static_cast<long long> (lane1), static_cast<long long> (lane0))};
    }
    static TurnPair zero () noexcept { return {_mm_setzero_si128 ()}; }
    uint64_t lane0 () const noexcept { return static_cast<uint64_t> (_mm_cvtsi128_si64 (v)); }
    uint64_t lane1 () const noexcept { return static_cast<uint64_t> (_mm_cvtsi128_si64 (_mm_unpackhi_epi64 (v, v))); }
};

inline TurnPair operator+ (TurnPair a, TurnPair b) noexcept { return {_mm_add_epi64 (a.v, b.v)}; }

// x rounded to whole numbers on both lanes, for |x| below 2^51.
inline DoublePair roundedWholePair (DoublePair x) noexcept
{
    const __m128d shift = _mm_set1_pd (turnStepsRounding);
    return {_mm_sub_pd (_mm_add_pd (x.v, shift), shift)};
}

// Whole numbers of 2^-48 turn (doubles, |x| below 2^51) as turn units.
inline TurnPair turnUnitsOfSteps (DoublePair steps) noexcept
{
    const __m128d shift = _mm_set1_pd (turnStepsRounding);
    const __m128i whole =
        _mm_sub_epi64 (_mm_castpd_si128 (_mm_add_pd (steps.v, shift)), _mm_castpd_si128 (shift));
    return {_mm_slli_epi64 (whole, 64 - turnFractionBits)};
}

// Lane masks: all bits set where the comparison holds.
inline DoublePair greaterThan (DoublePair a, DoublePair b) noexcept { return {_mm_cmpgt_pd (a.v, b.v)}; }
inline DoublePair lessThan (DoublePair a, DoublePair b) noexcept { return {_mm_cmplt_pd (a.v, b.v)}; }
inline DoublePair bothOf (DoublePair a, DoublePair b) noexcept { return {_mm_and_pd (a.v, b.v)}; }
inline DoublePair keptWhere (DoublePair mask, DoublePair x) noexcept { return {_mm_and_pd (mask.v, x.v)}; }
inline bool allLanes (DoublePair mask) noexcept { return _mm_movemask_pd (mask.v) == 3; }
inline DoublePair magnitudeOf (DoublePair x) noexcept
{
    return {_mm_andnot_pd (_mm_set1_pd (-0.0), x.v)};
}

struct alignas (16) TurnQuadConstants
{
    float radiansPerHighUnit[4] = {6.283185307179586477f / 4294967296.0f, 6.283185307179586477f / 4294967296.0f,
                                   6.283185307179586477f / 4294967296.0f, 6.283185307179586477f / 4294967296.0f};
};
inline TurnQuadConstants turnQuadConstants;

// The four phases of two pairs (lanes 0 and 1 from low, 2 and 3 from high) in
// radians in [-pi, pi), from their upper 32 bits: the float sine needs no more.
inline FloatQuad radiansQuadOf (TurnPair low, TurnPair high) noexcept
{
    const __m128 upper =
        _mm_shuffle_ps (_mm_castsi128_ps (low.v), _mm_castsi128_ps (high.v), _MM_SHUFFLE (3, 1, 3, 1));
    return {_mm_mul_ps (_mm_cvtepi32_ps (_mm_castps_si128 (upper)),
                        _mm_load_ps (turnQuadConstants.radiansPerHighUnit))};
}
#else
struct TurnPair
{
    uint64_t a, b;

    static TurnPair of (uint64_t lane0, uint64_t lane1) noexcept { return {lane0, lane1}; }
    static TurnPair zero () noexcept { return {0, 0}; }
    uint64_t lane0 () const noexcept { return a; }
    uint64_t lane1 () const noexcept { return b; }
};

inline TurnPair operator+ (TurnPair x, TurnPair y) noexcept { return {x.a + y.a, x.b + y.b}; }

inline DoublePair roundedWholePair (DoublePair x) noexcept { return {roundedWhole (x.a), roundedWhole (x.b)}; }

inline TurnPair turnUnitsOfSteps (DoublePair steps) noexcept
{
    auto units = [] (double x) {
        return static_cast<uint64_t> (static_cast<int64_t> (roundedWhole (x))) << (64 - turnFractionBits);
    };
    return {units (steps.a), units (steps.b)};
}

inline double laneMask (bool on) noexcept
{
    uint64_t bits = on ? ~uint64_t {0} : 0;
    double x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}
inline bool laneOn (double mask) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &mask, sizeof bits);
    return bits != 0;
}
inline DoublePair greaterThan (DoublePair x, DoublePair y) noexcept
{
    return {laneMask (x.a > y.a), laneMask (x.b > y.b)};
}
inline DoublePair lessThan (DoublePair x, DoublePair y) noexcept
{
    return {laneMask (x.a < y.a), laneMask (x.b < y.b)};
}
inline DoublePair bothOf (DoublePair x, DoublePair y) noexcept
{
    return {laneMask (laneOn (x.a) && laneOn (y.a)), laneMask (laneOn (x.b) && laneOn (y.b))};
}
inline DoublePair keptWhere (DoublePair mask, DoublePair x) noexcept
{
    return {laneOn (mask.a) ? x.a : 0.0, laneOn (mask.b) ? x.b : 0.0};
}
inline bool allLanes (DoublePair mask) noexcept { return laneOn (mask.a) && laneOn (mask.b); }
inline DoublePair magnitudeOf (DoublePair x) noexcept { return {std::abs (x.a), std::abs (x.b)}; }

inline FloatQuad radiansQuadOf (TurnPair low, TurnPair high) noexcept
{
    const float scale = 6.283185307179586477f / 4294967296.0f;
    auto radians = [scale] (uint64_t units) {
        return static_cast<float> (static_cast<int32_t> (static_cast<uint32_t> (units >> 32))) * scale;
    };
    return {{radians (low.a), radians (low.b), radians (high.a), radians (high.b)}};
}
#endif
} // namespace kelvo
