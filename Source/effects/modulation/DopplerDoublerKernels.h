#pragma once

#include "effects/primitives/QuadratureOscillator.h"
#include "effects/primitives/SeriesMath.h"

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
// The constants the two-lane code multiplies and adds by, each stored as a
// whole pair: read through a pointer the compiler cannot see through, each is
// one memory operand instead of a scalar load and a broadcast per use.
struct alignas (16) PairConstants
{
    double k1p0[2] = {1.0, 1.0};
    double k0p5[2] = {0.5, 0.5};
    double k1p5[2] = {1.5, 1.5};
    double k2p5[2] = {2.5, 2.5};
    double k2p0[2] = {2.0, 2.0};
    double k6755399441055744p0[2] = {6755399441055744.0, 6755399441055744.0};
    double k1p4426950408889634[2] = {1.4426950408889634, 1.4426950408889634};
    double k6p93147180369123816490em01[2] = {6.93147180369123816490e-01, 6.93147180369123816490e-01};
    double k1p90821492927058770002em10[2] = {1.90821492927058770002e-10, 1.90821492927058770002e-10};
    double k1p0over6227020800p0[2] = {1.0 / 6227020800.0, 1.0 / 6227020800.0};
    double k4503599627370496p0[2] = {4503599627370496.0, 4503599627370496.0};
    double k1p4142135623730951[2] = {1.4142135623730951, 1.4142135623730951};
    double k1023p0[2] = {1023.0, 1023.0};
    double k1p0over19p0[2] = {1.0 / 19.0, 1.0 / 19.0};
    double k1p0em300[2] = {1.0e-300, 1.0e-300};
    double k1p0e300[2] = {1.0e300, 1.0e300};
    double km708p0[2] = {-708.0, -708.0};
    double k709p0[2] = {709.0, 709.0};
    double km0p0[2] = {-0.0, -0.0};
    double k20p0[2] = {20.0, 20.0};
    double k1p0over3p0[2] = {1.0 / 3.0, 1.0 / 3.0};
    double k2p0over15p0[2] = {2.0 / 15.0, 2.0 / 15.0};
    double k17p0over315p0[2] = {17.0 / 315.0, 17.0 / 315.0};
    double k0p01[2] = {0.01, 0.01};
    double k1p2[2] = {1.2, 1.2};
    double k1p45[2] = {1.45, 1.45};
    double k0p62[2] = {0.62, 0.62};
    double k0p001[2] = {0.001, 0.001};
    double k0p3[2] = {0.3, 0.3};
    double k0p7[2] = {0.7, 0.7};
    double k3p0[2] = {3.0, 3.0};
    double expSeries[13][2] = {{1.0 / 479001600.0, 1.0 / 479001600.0},
                               {1.0 / 39916800.0, 1.0 / 39916800.0},
                               {1.0 / 3628800.0, 1.0 / 3628800.0},
                               {1.0 / 362880.0, 1.0 / 362880.0},
                               {1.0 / 40320.0, 1.0 / 40320.0},
                               {1.0 / 5040.0, 1.0 / 5040.0},
                               {1.0 / 720.0, 1.0 / 720.0},
                               {1.0 / 120.0, 1.0 / 120.0},
                               {1.0 / 24.0, 1.0 / 24.0},
                               {1.0 / 6.0, 1.0 / 6.0},
                               {0.5, 0.5},
                               {1.0, 1.0},
                               {1.0, 1.0}};
    double logSeries[8][2] = {{1.0 / 17.0, 1.0 / 17.0}, {1.0 / 15.0, 1.0 / 15.0}, {1.0 / 13.0, 1.0 / 13.0},
                              {1.0 / 11.0, 1.0 / 11.0}, {1.0 / 9.0, 1.0 / 9.0},   {1.0 / 7.0, 1.0 / 7.0},
                              {1.0 / 5.0, 1.0 / 5.0},   {1.0 / 3.0, 1.0 / 3.0}};
    float k0p72f[4] = {0.72f, 0.72f, 0.72f, 0.72f};
};

inline const PairConstants& pairConstants () noexcept
{
    static constexpr PairConstants table{};
    const PairConstants* p = &table;
    asm("" : "+r"(p)); // hides the values, so the pairs are read rather than rebuilt
    return *p;
}

// A delay ring of a power-of-two size, so reads wrap with a mask instead of a
// modulo. `length` is the size the owner asked for: reads are limited by it
// and see exactly the samples a ring of that length would hold.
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

    // The sample `offset` places after writeIndex as a ring of exactly `length`
    // would hold it: negative offsets are the last writes; writeIndex itself
    // and the places after it hold the oldest ones, written `length - offset`
    // calls ago, which this larger ring keeps further back.
    float atOffset (int offset) const noexcept { return at (writeIndex + offset - (offset >= 0 ? length : 0)); }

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
        const double p0 = reference == writeIndex ? atOffset (1 - i) : at (base + 1); // one sample newer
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

// sin and cos of an angle that grows by a fixed step each sample: the shared
// rotation, which the owner sets exactly again every control step.
using TurningSine = QuadratureOscillator;

// Two TurningSines side by side (lanes 0 and 1), turned together; each lane
// gives what a TurningSine of its own would give (setStep, setAngle and turn
// are its setIncrement, sync and advance).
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
[[gnu::always_inline]] inline __m128 readSamplesPair (const MaskedRing& a, const MaskedRing& b,
                                                      __m128d delaySamples) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    if (a.samples.empty () || b.samples.empty ())
        return _mm_set_ps (0.0f, 0.0f, b.readSamples (_mm_cvtsd_f64 (_mm_unpackhi_pd (delaySamples, delaySamples))),
                           a.readSamples (_mm_cvtsd_f64 (delaySamples)));
    const __m128d d =
        _mm_min_pd (_mm_max_pd (delaySamples, _mm_load_pd (pc.k1p0)), _mm_set1_pd ((double)(a.length - 4)));
    const __m128i whole = _mm_cvttpd_epi32 (d);
    const __m128d t = _mm_sub_pd (d, _mm_cvtepi32_pd (whole));
    const int iA = _mm_cvtsi128_si32 (whole), iB = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    const int baseA = a.writeIndex - iA;
    const int baseB = b.writeIndex - iB;
    // One sample newer; for a delay below 2 that is the oldest sample.
    const __m128d p0 = iA >= 2 && iB >= 2 ? _mm_set_pd (b.at (baseB + 1), a.at (baseA + 1))
                                          : _mm_set_pd (b.atOffset (1 - iB), a.atOffset (1 - iA));
    const __m128d y0 = _mm_set_pd (b.at (baseB), a.at (baseA));
    const __m128d y1 = _mm_set_pd (b.at (baseB - 1), a.at (baseA - 1));
    const __m128d y2 = _mm_set_pd (b.at (baseB - 2), a.at (baseA - 2)); // older
    const __m128d half = _mm_load_pd (pc.k0p5), oneHalf = _mm_load_pd (pc.k1p5);
    const __m128d c1 = _mm_mul_pd (half, _mm_sub_pd (y1, p0));
    const __m128d c2 = _mm_sub_pd (
        _mm_add_pd (_mm_sub_pd (p0, _mm_mul_pd (_mm_load_pd (pc.k2p5), y0)), _mm_mul_pd (_mm_load_pd (pc.k2p0), y1)),
        _mm_mul_pd (half, y2));
    const __m128d c3 =
        _mm_add_pd (_mm_sub_pd (_mm_sub_pd (_mm_mul_pd (oneHalf, y0), _mm_mul_pd (half, p0)), _mm_mul_pd (oneHalf, y1)),
                    _mm_mul_pd (half, y2));
    __m128d r = _mm_add_pd (_mm_mul_pd (c3, t), c2);
    r = _mm_add_pd (_mm_mul_pd (r, t), c1);
    r = _mm_add_pd (_mm_mul_pd (r, t), y0);
    return _mm_cvtpd_ps (r);
}

using seriesMath::exponential;
using seriesMath::logarithm;

// t to the power e for t >= 0 and e > 0 (what std::pow gives there, to within
// a few units in the last place); tiny and non-normal t go to the library.
[[gnu::always_inline]] inline double powerOf (double t, double e) noexcept
{
    if (t >= 1.0e-300 && t <= 1.0e300)
        return exponential (e * logarithm (t));
    return std::pow (t, e);
}

// exponential () of both lanes at once, each lane exactly as exponential ()
// gives it, for lanes in -708 .. 709 (the caller keeps them there).
[[gnu::always_inline]] inline __m128d exponentialPair (__m128d y) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    const __m128d shifter = _mm_load_pd (pc.k6755399441055744p0);
    const __m128d shifted = _mm_add_pd (_mm_mul_pd (y, _mm_load_pd (pc.k1p4426950408889634)), shifter);
    const __m128d kd = _mm_sub_pd (shifted, shifter);
    const __m128d r = _mm_sub_pd (_mm_sub_pd (y, _mm_mul_pd (kd, _mm_load_pd (pc.k6p93147180369123816490em01))),
                                  _mm_mul_pd (kd, _mm_load_pd (pc.k1p90821492927058770002em10)));
    __m128d p = _mm_load_pd (pc.k1p0over6227020800p0);
    for (const auto& c : pc.expSeries)
        p = _mm_add_pd (_mm_mul_pd (p, r), _mm_load_pd (c));
    // The shifted value's low bits hold k; 2^k is (k + 1023) in the exponent field.
    const __m128i k = _mm_sub_epi64 (_mm_castpd_si128 (shifted), _mm_castpd_si128 (shifter));
    const __m128i bits = _mm_slli_epi64 (_mm_add_epi64 (k, _mm_set1_epi64x (1023)), 52);
    return _mm_mul_pd (p, _mm_castsi128_pd (bits));
}

// logarithm () of both lanes at once (positive normal values), each lane
// exactly as logarithm () gives it.
[[gnu::always_inline]] inline __m128d logarithmPair (__m128d t) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    const __m128i bits = _mm_castpd_si128 (t);
    // The biased exponent as a double: put it under the mantissa of 2^52 and take 2^52 away.
    const __m128d two52 = _mm_load_pd (pc.k4503599627370496p0);
    const __m128d biased =
        _mm_sub_pd (_mm_castsi128_pd (_mm_or_si128 (_mm_srli_epi64 (bits, 52), _mm_castpd_si128 (two52))), two52);
    __m128d m = _mm_castsi128_pd (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi64x (0x000FFFFFFFFFFFFFll)),
                                                _mm_set1_epi64x (0x3FF0000000000000ll)));
    const __m128d high = _mm_cmpgt_pd (m, _mm_load_pd (pc.k1p4142135623730951));
    m = _mm_or_pd (_mm_and_pd (high, _mm_mul_pd (m, _mm_load_pd (pc.k0p5))), _mm_andnot_pd (high, m));
    const __m128d ed =
        _mm_add_pd (_mm_sub_pd (biased, _mm_load_pd (pc.k1023p0)), _mm_and_pd (high, _mm_load_pd (pc.k1p0)));
    const __m128d one = _mm_load_pd (pc.k1p0);
    const __m128d z = _mm_div_pd (_mm_sub_pd (m, one), _mm_add_pd (m, one));
    const __m128d z2 = _mm_mul_pd (z, z);
    __m128d p = _mm_load_pd (pc.k1p0over19p0);
    for (const auto& c : pc.logSeries)
        p = _mm_add_pd (_mm_mul_pd (p, z2), _mm_load_pd (c));
    const __m128d twoZ = _mm_mul_pd (_mm_load_pd (pc.k2p0), z);
    const __m128d inner = _mm_add_pd (_mm_add_pd (_mm_mul_pd (ed, _mm_load_pd (pc.k1p90821492927058770002em10)), twoZ),
                                      _mm_mul_pd (_mm_mul_pd (twoZ, z2), p));
    return _mm_add_pd (_mm_mul_pd (ed, _mm_load_pd (pc.k6p93147180369123816490em01)), inner);
}

// powerOf () of both lanes with one exponent; lanes outside the plain range
// go to the scalar one.
[[gnu::always_inline]] inline __m128d powerOfPair (__m128d t, double e) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    const __m128d inRange =
        _mm_and_pd (_mm_cmpge_pd (t, _mm_load_pd (pc.k1p0em300)), _mm_cmple_pd (t, _mm_load_pd (pc.k1p0e300)));
    if (_mm_movemask_pd (inRange) != 3)
        return _mm_set_pd (powerOf (_mm_cvtsd_f64 (_mm_unpackhi_pd (t, t)), e), powerOf (_mm_cvtsd_f64 (t), e));
    const __m128d y = _mm_mul_pd (_mm_set1_pd (e), logarithmPair (t));
    const __m128d plain =
        _mm_and_pd (_mm_cmpgt_pd (y, _mm_load_pd (pc.km708p0)), _mm_cmple_pd (y, _mm_load_pd (pc.k709p0)));
    if (_mm_movemask_pd (plain) != 3)
        return _mm_set_pd (exponential (_mm_cvtsd_f64 (_mm_unpackhi_pd (y, y))), exponential (_mm_cvtsd_f64 (y)));
    return exponentialPair (y);
}

// tanh of a float through the double exponential, rounded to float.
[[gnu::always_inline]] inline float tanhOf (float x) noexcept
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
// tanhOf () of lanes 0 and 1, each exactly as tanhOf () gives it.
[[gnu::always_inline]] inline __m128 tanhPair (__m128 x) noexcept
{
    const auto& pc = orbitKernels::pairConstants ();
    const __m128d xd = _mm_cvtps_pd (x);
    const __m128d signBit = _mm_load_pd (pc.km0p0);
    const __m128d a = _mm_andnot_pd (signBit, xd);
    if (_mm_movemask_pd (_mm_cmplt_pd (a, _mm_load_pd (pc.k20p0))) != 3)
        return _mm_set_ps (0.0f, 0.0f, tanhOf (_mm_cvtss_f32 (_mm_shuffle_ps (x, x, 1))), tanhOf (_mm_cvtss_f32 (x)));
    const __m128d a2 = _mm_mul_pd (a, a);
    const __m128d series = _mm_mul_pd (
        a, _mm_sub_pd (
               _mm_load_pd (pc.k1p0),
               _mm_mul_pd (
                   a2, _mm_sub_pd (_mm_load_pd (pc.k1p0over3p0),
                                   _mm_mul_pd (a2, _mm_sub_pd (_mm_load_pd (pc.k2p0over15p0),
                                                               _mm_mul_pd (a2, _mm_load_pd (pc.k17p0over315p0))))))));
    const __m128d e2 = exponentialPair (_mm_mul_pd (_mm_load_pd (pc.k2p0), a));
    const __m128d one = _mm_load_pd (pc.k1p0);
    const __m128d ratio = _mm_div_pd (_mm_sub_pd (e2, one), _mm_add_pd (e2, one));
    const __m128d small = _mm_cmplt_pd (a, _mm_load_pd (pc.k0p01));
    __m128d t = _mm_or_pd (_mm_and_pd (small, series), _mm_andnot_pd (small, ratio));
    t = _mm_xor_pd (t, _mm_and_pd (_mm_cmplt_pd (xd, _mm_setzero_pd ()), signBit));
    return _mm_cvtpd_ps (t);
}

} // namespace orbitKernels
} // namespace kelvo
