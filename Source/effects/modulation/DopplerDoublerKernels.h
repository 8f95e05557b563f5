#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <vector>

// Small per-sample pieces of the Doppler Orbit and the Doubler: a delay ring
// whose reads wrap with a mask, and a sine/cosine pair that turns by a fixed
// angle each sample instead of calling the library per sample.
namespace kelvo
{
namespace orbitKernels
{
// A delay ring of a power-of-two size, so reads wrap with a mask instead of a
// modulo. `length` is the size the owner asked for: reads are limited by it as
// a ring of exactly that length would limit them, and as long as a read reaches
// back at most `length` samples it sees the same samples such a ring holds.
struct MaskedRing
{
    std::vector<float> samples;
    int mask = 0;
    int writeIndex = 0;
    int length = 0;

    // Sizes for `size` samples (message thread); zero-filled. Keeps the
    // storage when the rounded size is unchanged, so preparing again at the
    // same rate allocates nothing.
    void prepare (int size)
    {
        length = size > 0 ? size : 0;
        int rounded = 1;
        while (rounded < length)
            rounded *= 2;
        samples.assign ((size_t)(length > 0 ? rounded : 0), 0.0f);
        mask = length > 0 ? rounded - 1 : 0;
        writeIndex = 0;
    }

    void clear () noexcept
    {
        std::fill (samples.begin (), samples.end (), 0.0f);
        writeIndex = 0;
    }

    bool empty () const noexcept { return samples.empty (); }

    float at (int index) const noexcept { return samples[(size_t)(index & mask)]; }

    // Stores at writeIndex and advances; an empty ring ignores the write.
    void write (float x) noexcept
    {
        if (samples.empty ())
            return;
        samples[(size_t)writeIndex] = x;
        writeIndex = (writeIndex + 1) & mask;
    }

    // Four-point Catmull-Rom read `delaySamples` back from `reference`, delay 0
    // being the sample at `reference` (no limits applied).
    float catmullRom (int reference, double delaySamples) const noexcept
    {
        const int i = (int)delaySamples;
        const double t = delaySamples - (double)i;
        const int base = reference - i;
        const double p0 = at (base + 1); // one sample newer
        const double y0 = at (base);
        const double y1 = at (base - 1);
        const double y2 = at (base - 2); // older
        const double c1 = 0.5 * (y1 - p0);
        const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
        const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
        return (float)(((c3 * t + c2) * t + c1) * t + y0);
    }

    // A read before this sample's write: a delay of 1 returns the sample the
    // previous write stored; delays below 1 read 1, above length - 4 read
    // length - 4; an empty ring reads 0.
    float readSamples (double d) const noexcept
    {
        if (samples.empty ())
            return 0.0f;
        const double longest = (double)(length - 4);
        if (d < 1.0)
            d = 1.0;
        else if (d > longest)
            d = longest;
        return catmullRom (writeIndex, d);
    }
};

// sin and cos of an angle that grows by a fixed step each sample, by rotation.
// The owner sets the exact values again every control step, so rounding
// cannot build up.
struct TurningSine
{
    double sine = 0.0, cosine = 1.0;
    double stepSine = 0.0, stepCosine = 1.0;

    void setStep (double radians) noexcept
    {
        stepSine = std::sin (radians);
        stepCosine = std::cos (radians);
    }

    void setAngle (double radians) noexcept
    {
        sine = std::sin (radians);
        cosine = std::cos (radians);
    }

    void turn () noexcept
    {
        const double s = sine * stepCosine + cosine * stepSine;
        cosine = cosine * stepCosine - sine * stepSine;
        sine = s;
    }
};

// Two TurningSines side by side (lanes 0 and 1), turned together; each lane
// gives what a TurningSine of its own would give.
struct TurningSinePair
{
    __m128d sine = _mm_setzero_pd (), cosine = _mm_set1_pd (1.0);
    __m128d stepSine = _mm_setzero_pd (), stepCosine = _mm_set1_pd (1.0);

    void setStep (double radians0, double radians1) noexcept
    {
        stepSine = _mm_set_pd (std::sin (radians1), std::sin (radians0));
        stepCosine = _mm_set_pd (std::cos (radians1), std::cos (radians0));
    }

    void setAngle (double radians0, double radians1) noexcept
    {
        sine = _mm_set_pd (std::sin (radians1), std::sin (radians0));
        cosine = _mm_set_pd (std::cos (radians1), std::cos (radians0));
    }

    void turn () noexcept
    {
        const __m128d s = _mm_add_pd (_mm_mul_pd (sine, stepCosine), _mm_mul_pd (cosine, stepSine));
        cosine = _mm_sub_pd (_mm_mul_pd (cosine, stepCosine), _mm_mul_pd (sine, stepSine));
        sine = s;
    }
};

// Whether `count` floats differ bit for bit from a copy taken earlier; NaN
// compares equal to itself, so a value that stays NaN is not a change.
inline bool floatsChanged (const float* now, const float* seen, size_t count) noexcept
{
    size_t i = 0;
    __m128i same = _mm_set1_epi32 (-1);
    for (; i + 4 <= count; i += 4)
        same = _mm_and_si128 (same, _mm_cmpeq_epi32 (_mm_loadu_si128 ((const __m128i*)(const void*)(now + i)),
                                                     _mm_loadu_si128 ((const __m128i*)(const void*)(seen + i))));
    if (_mm_movemask_epi8 (same) != 0xFFFF)
        return true;
    uint32_t difference = 0;
    for (; i < count; ++i)
    {
        uint32_t a, b;
        std::memcpy (&a, now + i, sizeof (a));
        std::memcpy (&b, seen + i, sizeof (b));
        difference |= a ^ b;
    }
    return difference != 0;
}

// Two rings of the same length read at once (lane 0 from `a`, lane 1 from
// `b`), each exactly as its readSamples would read it.
inline __m128 readSamplesPair (const MaskedRing& a, const MaskedRing& b, __m128d delaySamples) noexcept
{
    if (a.samples.empty () || b.samples.empty ())
        return _mm_set_ps (0.0f, 0.0f, b.readSamples (_mm_cvtsd_f64 (_mm_unpackhi_pd (delaySamples, delaySamples))),
                           a.readSamples (_mm_cvtsd_f64 (delaySamples)));
    const __m128d d = _mm_min_pd (_mm_max_pd (delaySamples, _mm_set1_pd (1.0)), _mm_set1_pd ((double)(a.length - 4)));
    const __m128i whole = _mm_cvttpd_epi32 (d);
    const __m128d t = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));
    const int baseA = a.writeIndex - _mm_cvtsi128_si32 (whole);
    const int baseB = b.writeIndex - _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    const __m128d p0 = _mm_set_pd (b.at (baseB + 1), a.at (baseA + 1)); // one sample newer
    const __m128d y0 = _mm_set_pd (b.at (baseB), a.at (baseA));
    const __m128d y1 = _mm_set_pd (b.at (baseB - 1), a.at (baseA - 1));
    const __m128d y2 = _mm_set_pd (b.at (baseB - 2), a.at (baseA - 2)); // older
    const __m128d half = _mm_set1_pd (0.5), oneHalf = _mm_set1_pd (1.5);
    const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, p0));
    const __m128d c2 = _mm_sub_pd (
        _mm_add_pd (_mm_sub_pd (p0, _mm_mul_pd (_mm_set1_pd (2.5), y0)), _mm_mul_pd (_mm_set1_pd (2.0), y1)),
        _mm_mul_pd (half, y2));
    const __m128d c3 =
        _mm_add_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneHalf, y0), _mm_mul_pd (half, p0)), _mm_mul_pd (oneHalf, y1)),
                    _mm_mul_pd (half, y2));
    __m128d r = _mm_add_pd (_mm_mul_pd (c3, t), c2);
    r = _mm_add_pd (_mm_mul_pd (r, t), c1);
    r = _mm_add_pd (_mm_mul_pd (r, t), y0);
    return _mm_cvtpd_ps (r);
}

// e^y to within a few units in the last place, without a library call:
// y = k ln 2 + r with |r| <= ln 2 / 2, e^r by its series, 2^k from the bits.
// Below -708 it gives 0, above 709 infinity; NaN stays NaN.
inline double exponential (double y) noexcept
{
    if (!(y > -708.0))
        return y != y ? y : 0.0;
    if (y > 709.0)
        return HUGE_VAL;
    constexpr double shifter = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to an integer
    constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
    const double kd = (y * 1.4426950408889634 + shifter) - shifter;
    const double r = (y - kd * ln2High) - kd * ln2Low;
    double p = 1.0 / 6227020800.0; // 1 / 13!
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const uint64_t bits = (uint64_t)((int64_t)kd + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

// ln t for a positive normal t, to within a few units in the last place:
// t = m 2^e with m in sqrt(1/2) .. sqrt(2), ln m = 2 atanh ((m - 1) / (m + 1)).
inline double logarithm (double t) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &t, sizeof (bits));
    int e = (int)(bits >> 52) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
    double m;
    std::memcpy (&m, &bits, sizeof (m));
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++e;
    }
    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    double p = 1.0 / 19.0;
    p = p * z2 + 1.0 / 17.0;
    p = p * z2 + 1.0 / 15.0;
    p = p * z2 + 1.0 / 13.0;
    p = p * z2 + 1.0 / 11.0;
    p = p * z2 + 1.0 / 9.0;
    p = p * z2 + 1.0 / 7.0;
    p = p * z2 + 1.0 / 5.0;
    p = p * z2 + 1.0 / 3.0;
    constexpr double ln2High = 6.93147180369123816490e-01, ln2Low = 1.90821492927058770002e-10;
    const double ed = (double)e;
    return ed * ln2High + (ed * ln2Low + 2.0 * z + 2.0 * z * z2 * p);
}

// t to the power e for t >= 0 and e > 0 (what std::pow gives there, to within
// a few units in the last place); tiny and non-normal t go to the library.
inline double powerOf (double t, double e) noexcept
{
    if (t >= 1.0e-300 && t <= 1.0e300)
        return exponential (e * logarithm (t));
    return std::pow (t, e);
}

// tanh of a float through the double exponential, rounded to float.
inline float tanhOf (float x) noexcept
{
    const double a = std::abs ((double)x);
    if (!(a < 20.0))
        return a != a ? x : (x < 0.0f ? -1.0f : 1.0f);
    double t;
    if (a < 0.01)
    {
        // The series: 1 - 2 / (e^2a + 1) would lose the small value's digits.
        const double a2 = a * a;
        t = a * (1.0 - a2 * (1.0 / 3.0 - a2 * (2.0 / 15.0 - a2 * (17.0 / 315.0))));
    }
    else
    {
        const double e2 = exponential (2.0 * a);
        t = (e2 - 1.0) / (e2 + 1.0);
    }
    return (float)(x < 0.0f ? -t : t);
}
} // namespace orbitKernels
} // namespace kelvo
