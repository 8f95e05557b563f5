#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <algorithm>
#include <vector>

// Cheap per-sample replacements for the libm calls of the vibrato, frequency
// shifter and comb modulator engines: cubic Hermite tables built from exact
// values and slopes at their nodes (errors a few parts in 10^10, far below a
// float's rounding), a delay ring with a power-of-two mask, and a record of
// the inputs a cached coefficient was computed from.
namespace kelvo
{
namespace modulationLookup
{
// One cubic per table interval: value = ((c3 * t + c2) * t + c1) * t + c0 for
// t in 0..1 across the interval.
struct Cubic
{
    double c0, c1, c2, c3;
};

inline double evaluate (const Cubic& c, double t) noexcept
{
    return ((c.c3 * t + c.c2) * t + c.c1) * t + c.c0;
}

// The Hermite cubic through (0, y0) and (1, y1) with slopes m0, m1 per unit t.
inline Cubic hermite (double y0, double y1, double m0, double m1) noexcept
{
    const double d = y1 - y0;
    return {y0, m0, 3.0 * d - 2.0 * m0 - m1, m0 + m1 - 2.0 * d};
}

// sin over one turn in `sineIntervals` pieces; cos reads a quarter turn on.
constexpr int sineIntervals = 1024;
extern const std::array<Cubic, sineIntervals> sineCubics;

// Soft square tanh(2.8 sin p) / tanh(2.8) over one turn.
constexpr int squareIntervals = 1024;
extern const std::array<Cubic, squareIntervals> squareCubics;

// Rounded saw tanh(1.7 (2 u - 1)) / tanh(1.7) over one cycle u in 0..1.
constexpr int sawIntervals = 512;
extern const std::array<Cubic, sawIntervals> sawCubics;

// tanh over 0..tanhLimit (odd: negative inputs mirror).
constexpr double tanhLimit = 8.0;
constexpr int tanhIntervals = 512;
extern const std::array<Cubic, tanhIntervals> tanhCubics;

// 2^x over -1..1.
constexpr int exp2Intervals = 256;
extern const std::array<Cubic, exp2Intervals> exp2Cubics;

constexpr double twoPi = 6.283185307179586;
constexpr double sineScale = (double)sineIntervals / twoPi;

// sin of any phase 0 <= p < 2^21 radians.
inline double sine (double p) noexcept
{
    const double x = p * sineScale;
    const int k = (int)x;
    return evaluate (sineCubics[(size_t)(k & (sineIntervals - 1))], x - (double)k);
}

// sin and cos of any phase 0 <= p < 2^21 radians.
inline void sineCosine (double p, double& s, double& c) noexcept
{
    const double x = p * sineScale;
    const int k = (int)x;
    const double t = x - (double)k;
    s = evaluate (sineCubics[(size_t)(k & (sineIntervals - 1))], t);
    c = evaluate (sineCubics[(size_t)((k + sineIntervals / 4) & (sineIntervals - 1))], t);
}

// cos of any phase 0 <= p < 2^21 radians.
inline double cosine (double p) noexcept
{
    const double x = p * sineScale;
    const int k = (int)x;
    return evaluate (sineCubics[(size_t)((k + sineIntervals / 4) & (sineIntervals - 1))], x - (double)k);
}

// phaseMath::advanceRadians for a step known to be finite and shorter than a
// turn (checked once where the step is worked out): the same additions and
// wraps without the checks that such a step never needs.
inline void advanceByShortStep (double& phase, double step) noexcept
{
    phase += step;
    while (phase >= twoPi)
        phase -= twoPi;
    while (phase < 0.0)
        phase += twoPi;
}

// True when advanceByShortStep gives what phaseMath::advanceRadians gives for
// this step from any phase in -2 pi .. 4 pi.
inline bool isShortStep (double step) noexcept
{
    return std::isfinite (step) && std::fabs (step) < twoPi;
}

// The soft square of a phase 0 <= p < 2^21 radians.
inline double softSquare (double p) noexcept
{
    const double x = p * ((double)squareIntervals / twoPi);
    const int k = (int)x;
    return evaluate (squareCubics[(size_t)(k & (squareIntervals - 1))], x - (double)k);
}

// The rounded saw at a cycle position 0 <= u < 1.
inline double roundedSaw (double u) noexcept
{
    const double x = u * (double)sawIntervals;
    int k = (int)x;
    k = k < 0 ? 0 : (k > sawIntervals - 1 ? sawIntervals - 1 : k);
    return evaluate (sawCubics[(size_t)k], x - (double)k);
}

// tanh of any finite or infinite x; beyond the table it asks libm.
inline double hyperbolicTangent (double x) noexcept
{
    const double a = std::fabs (x);
    if (!(a < tanhLimit))
        return std::tanh (x);
    const double u = a * ((double)tanhIntervals / tanhLimit);
    const int k = (int)u;
    const double v = evaluate (tanhCubics[(size_t)k], u - (double)k);
    return x < 0.0 ? -v : v;
}

// 2^x for -1 <= x <= 1; outside that range it asks libm.
inline double powerOfTwo (double x) noexcept
{
    if (!(x >= -1.0 && x < 1.0))
        return std::exp2 (x);
    const double u = (x + 1.0) * (0.5 * (double)exp2Intervals);
    const int k = (int)u;
    return evaluate (exp2Cubics[(size_t)k], u - (double)k);
}

// lround for |x| < 2^31, without the libm call: halves away from zero.
inline double roundHalfAway (double x) noexcept
{
    double r = (double)(int32_t)x;
    const double rest = x - r;
    if (rest >= 0.5)
        r += 1.0;
    else if (rest <= -0.5)
        r -= 1.0;
    return r;
}

// The bits of knobs A..I, one more input (the tempo or the last note) and the
// sample rate that cached results were computed from, compared four knobs at
// a time: a block whose knobs stand still costs a handful of instructions.
struct KnobRecord
{
    static constexpr int knobCount = 9; // A..I
    alignas (16) uint32_t bits[12]{};
    uint64_t rateBits = 0;
    bool valid = false;

    // True (and remembers them) when the inputs differ from the last ones.
    bool changed (const float* knobsFromA, float extra, double rate) noexcept
    {
        const __m128i first = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (knobsFromA));
        const __m128i second = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (knobsFromA + 4));
        uint32_t tail[2];
        std::memcpy (&tail[0], knobsFromA + 8, sizeof (uint32_t));
        std::memcpy (&tail[1], &extra, sizeof (uint32_t));
        uint64_t nowRate;
        std::memcpy (&nowRate, &rate, sizeof (nowRate));
        const __m128i same = _mm_and_si128 (_mm_cmpeq_epi32 (first, _mm_load_si128 (reinterpret_cast<const __m128i*> (bits))),
                                            _mm_cmpeq_epi32 (second, _mm_load_si128 (reinterpret_cast<const __m128i*> (bits + 4))));
        if (valid && _mm_movemask_epi8 (same) == 0xffff && tail[0] == bits[8] && tail[1] == bits[9] && nowRate == rateBits)
            return false;
        _mm_store_si128 (reinterpret_cast<__m128i*> (bits), first);
        _mm_store_si128 (reinterpret_cast<__m128i*> (bits + 4), second);
        bits[8] = tail[0];
        bits[9] = tail[1];
        rateBits = nowRate;
        valid = true;
        return true;
    }

    // The next call counts as a change.
    void forget () noexcept { valid = false; }
};

// A delay ring read with the same Catmull-Rom cubic and limits as a
// FractionalDelayLine of `size` samples, stored in a power-of-two buffer so
// that wrapping is a mask. Delay 1 returns the previous write; shorter delays
// read 1 sample and longer ones size - 4 samples.
struct MaskedDelayRing
{
    std::vector<float> samples;
    int mask = 0;
    int size = 0; // the length of the line it stands for
    double longest = -4.0; // size - 4, the longest delay read
    int writeIndex = 0;
    double sampleRate = 44100.0;

    void prepare (double rate, int lineSize)
    {
        sampleRate = rate;
        size = lineSize > 0 ? lineSize : 0;
        longest = (double)(size - 4);
        int buffer = 1;
        while (buffer < size + 1)
            buffer *= 2;
        samples.assign (size > 0 ? (size_t)buffer : 0u, 0.0f);
        mask = size > 0 ? buffer - 1 : 0;
        writeIndex = 0;
    }

    void clear () noexcept
    {
        std::fill (samples.begin (), samples.end (), 0.0f);
        writeIndex = 0;
    }

    float readSamples (double d) const noexcept
    {
        if (size == 0)
            return 0.0f;
        const double original = d;
        if (d < 1.0)
            d = 1.0;
        if (original > (double)(size - 4))
            d = (double)(size - 4);
        const int i = (int)d;
        const double t = d - (double)i;
        const float* ring = samples.data ();
        const auto at = [ring, this] (int index) noexcept { return (double)ring[(size_t)(index & mask)]; };
        // A line of `size` samples holds in the slot about to be written the
        // sample written `size` writes ago: that is the newer neighbour of a
        // delay of 1 to 2 samples.
        const int newer = i == 1 ? writeIndex - size : writeIndex - i + 1;
        const double p0 = at (newer);
        const double y0 = at (writeIndex - i);
        const double y1 = at (writeIndex - i - 1);
        const double y2 = at (writeIndex - i - 2);
        const double c1 = 0.5 * (y1 - p0);
        const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
        const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
        return (float)(((c3 * t + c2) * t + c1) * t + y0);
    }

    float readMilliseconds (double milliseconds) const noexcept
    {
        return readSamples (milliseconds * 0.001 * sampleRate);
    }

    void write (float x) noexcept
    {
        if (size == 0)
            return;
        samples[(size_t)writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }
};
// Two rings read at once, a in the low lane and b in the high lane of SSE2
// doubles: the same operations in the same order as two readSamples calls, so
// the same samples bit for bit, with half the arithmetic instructions.
[[gnu::always_inline]] inline void readPair (const MaskedDelayRing& a, const MaskedDelayRing& b, double delayA,
                                             double delayB, float& outA, float& outB) noexcept
{
    if (a.size == 0 || b.size == 0)
    {
        outA = a.readSamples (delayA);
        outB = b.readSamples (delayB);
        return;
    }
    const __m128d original = _mm_set_pd (delayB, delayA);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d longest = _mm_set_pd (b.longest, a.longest);
    const __m128d below = _mm_cmplt_pd (original, one);
    __m128d d = _mm_or_pd (_mm_and_pd (below, one), _mm_andnot_pd (below, original));
    const __m128d beyond = _mm_cmpgt_pd (original, longest);
    d = _mm_or_pd (_mm_and_pd (beyond, longest), _mm_andnot_pd (beyond, d));
    const __m128i whole = _mm_cvttpd_epi32 (d);
    const __m128d t = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));
    const int ia = _mm_cvtsi128_si32 (whole);
    const int ib = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));

    const float* ra = a.samples.data ();
    const float* rb = b.samples.data ();
    const int wa = a.writeIndex, wb = b.writeIndex;
    const auto pair = [ra, rb, &a, &b] (int indexA, int indexB) noexcept {
        return _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (ra + (indexA & a.mask)), _mm_load_ss (rb + (indexB & b.mask))));
    };
    const __m128d p0 = pair (ia == 1 ? wa - a.size : wa - ia + 1, ib == 1 ? wb - b.size : wb - ib + 1);
    const __m128d y0 = pair (wa - ia, wb - ib);
    const __m128d y1 = pair (wa - ia - 1, wb - ib - 1);
    const __m128d y2 = pair (wa - ia - 2, wb - ib - 2);

    const __m128d half = _mm_set1_pd (0.5), oneAndHalf = _mm_set1_pd (1.5);
    const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, p0));
    const __m128d c2 = _mm_sub_pd (_mm_add_pd (_mm_sub_pd (p0, _mm_mul_pd (_mm_set1_pd (2.5), y0)),
                                               _mm_mul_pd (_mm_set1_pd (2.0), y1)),
                                   _mm_mul_pd (half, y2));
    const __m128d c3 = _mm_add_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneAndHalf, y0), _mm_mul_pd (half, p0)),
                                               _mm_mul_pd (oneAndHalf, y1)),
                                   _mm_mul_pd (half, y2));
    const __m128d value =
        _mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (_mm_add_pd (_mm_mul_pd (c3, t), c2), t), c1), t), y0);
    const __m128 narrow = _mm_cvtpd_ps (value);
    outA = _mm_cvtss_f32 (narrow);
    outB = _mm_cvtss_f32 (_mm_shuffle_ps (narrow, narrow, 1));
}

// readPair with the delays in milliseconds, as readMilliseconds takes them.
[[gnu::always_inline]] inline void readPairMilliseconds (const MaskedDelayRing& a, const MaskedDelayRing& b, double msA, double msB,
                                  float& outA, float& outB) noexcept
{
    readPair (a, b, msA * 0.001 * a.sampleRate, msB * 0.001 * b.sampleRate, outA, outB);
}

} // namespace modulationLookup
} // namespace kelvo
