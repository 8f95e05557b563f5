#include "effects/modulation/ScannerEffectEngines.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/core/ModulationEffectMath.h"
#include "effects/modulation/ModulationPairs.h"
#include "effects/pitch/StereoCubicRead.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace kelvo
{
using phaseMath::pi;
using phaseMath::twoPi;

namespace
{
constexpr int tapCount = 12;

double scanRateHz (const EffectSlotSettings& s, float bpm) noexcept
{
    const double a = knobUnit (s, 'A');
    if (tempoSynced (s))
    {
        const int j = std::clamp ((int)std::lround ((float)a * 10.0f) + 1, 1, tempoSyncDivisionCount - 1);
        return (double)bpm / ((double)tempoSyncDivisionBeats[j] * 60.0);
    }
    return 0.04 * std::pow (137.5, a);
}

// The delay of tap i in ms: spread evenly around the centre, at least 0.15 ms.
double tapMilliseconds (int i, double centreMs, double spreadMs) noexcept
{
    return std::max (centreMs + ((double)i / 11.0 - 0.5) * spreadMs, 0.15);
}

template <typename Line>
float tapRead (const Line& line, double position, double centreMs, double spreadMs) noexcept
{
    const double x = phaseMath::fraction (position) * tapCount;
    const double whole = std::floor (x);
    const int k = ((int)whole % tapCount + tapCount) % tapCount;
    const int k2 = (k + 1) % tapCount;
    const double t = x - whole;
    auto tap = [&] (int i) { return (double)line.readMilliseconds (tapMilliseconds (i, centreMs, spreadMs)); };
    return (float)(tap (k) * polynomialCosineWithinQuarterTurn (t * pi / 2.0) + tap (k2) * polynomialSineWithinQuarterTurn (t * pi / 2.0));
}

// std::floor for |x| below 2^52 without the library call; anything else (NaN
// too) goes to the library.
inline double floorOf (double x) noexcept
{
    if (!(std::abs (x) < 4.0e15))
        return std::floor (x);
    double whole = (double)(int64_t)x;
    if (whole > x)
        whole -= 1.0;
    return whole;
}

// phaseMath::fraction with floorOf: the same value for every input.
inline double fractionOf (double x) noexcept
{
    const double f = x - floorOf (x);
    return f < 1.0 ? f : 0.0;
}

// Where each of the twelve taps of one line reads, as MirroredDelayLine's
// readSamples would find it: the whole delay and its fraction after the
// line's limits.
struct TapReads
{
    int whole[tapCount];
    double fraction[tapCount];

    void set (const MirroredDelayLine& line, double centreMs, double spreadMs) noexcept
    {
        const int n = line.ring.size;
        for (int i = 0; i < tapCount; ++i)
        {
            const double original = tapMilliseconds (i, centreMs, spreadMs) * 0.001 * line.sampleRate;
            double d = original;
            if (d < 1.0)
                d = 1.0;
            if (original > (double)(n - 4))
                d = (double)(n - 4);
            whole[i] = (int)d;
            fraction[i] = d - (double)whole[i];
        }
    }
};

// The four samples around tap `tap` of a prepared line, oldest first.
[[gnu::always_inline]] inline __m128 tapSamples (const MirroredDelayLine& line, const TapReads& reads, int tap) noexcept
{
    return _mm_loadu_ps (line.ring.at (line.writeIndex - 2) - reads.whole[tap]);
}

// The cubic reads of two taps, lane 0 from the four samples a, lane 1 from b,
// each rounded to float as the line's read rounds it.
[[gnu::always_inline]] inline __m128d tapPair (__m128 a, __m128 b, double fractionA, double fractionB) noexcept
{
    const __m128 older = _mm_unpacklo_ps (a, b);
    const __m128 newer = _mm_unpackhi_ps (a, b);
    const __m128d y2 = _mm_cvtps_pd (older);
    const __m128d y1 = _mm_cvtps_pd (_mm_movehl_ps (older, older));
    const __m128d y0 = _mm_cvtps_pd (newer);
    const __m128d p0 = _mm_cvtps_pd (_mm_movehl_ps (newer, newer));
    const __m128d value = catmullRomPair (p0, y0, y1, y2, _mm_set_pd (fractionB, fractionA));
    return _mm_cvtps_pd (_mm_cvtpd_ps (value));
}

// The tap pair and fraction a head position in 0 .. 1 (or NaN, which reads as
// 0, as fraction makes it) falls on.
struct HeadPlace
{
    int first, second;
};

[[gnu::always_inline]] inline HeadPlace headPlace (int k) noexcept
{
    if (k >= tapCount)
        k -= tapCount;
    return {k, k + 1 == tapCount ? 0 : k + 1};
}

[[gnu::always_inline]] inline double withinCycle (double position) noexcept
{
    // A position in 0 .. 1 is its own fraction.
    return position >= 0.0 && position < 1.0 ? position : fractionOf (position);
}

// scannerTapRead of two prepared lines at once (lane 0 line a at position
// positionA, lane 1 line b), with the tap reads worked out before; each lane
// with the same operations as the shared read.
[[gnu::always_inline]] inline __m128 headPair (const MirroredDelayLine& a, const TapReads& readsA, double positionA,
                                               const MirroredDelayLine& b, const TapReads& readsB,
                                               double positionB) noexcept
{
    const __m128d x = _mm_mul_pd (_mm_set_pd (withinCycle (positionB), withinCycle (positionA)),
                                  _mm_set1_pd ((double)tapCount)); // 0 .. 12
    // x is never negative, so truncation is its floor.
    const __m128i wholes = _mm_cvttpd_epi32 (x);
    const __m128d t = _mm_sub_pd (x, _mm_cvtepi32_pd (wholes));
    const HeadPlace pa = headPlace (_mm_cvtsi128_si32 (wholes));
    const HeadPlace pb = headPlace (_mm_cvtsi128_si32 (_mm_shuffle_epi32 (wholes, 1)));

    const __m128d first = tapPair (tapSamples (a, readsA, pa.first), tapSamples (b, readsB, pb.first),
                                   readsA.fraction[pa.first], readsB.fraction[pb.first]);
    const __m128d second = tapPair (tapSamples (a, readsA, pa.second), tapSamples (b, readsB, pb.second),
                                    readsA.fraction[pa.second], readsB.fraction[pb.second]);

    // Equal-power weights cos and sin of t pi / 2.
    const __m128d u = _mm_mul_pd (_mm_mul_pd (t, _mm_set1_pd (pi)), _mm_set1_pd (0.5));
    const __m128d cosines = modulationPairs::sineWithinQuarterTurn (_mm_sub_pd (_mm_set1_pd (1.5707963267948966), u));
    const __m128d sines = modulationPairs::sineWithinQuarterTurn (u);
    return _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (first, cosines), _mm_mul_pd (second, sines)));
}
} // namespace

float scannerTapRead (const FractionalDelayLine& line, double position, double centreMs, double spreadMs) noexcept
{
    return tapRead (line, position, centreMs, spreadMs);
}

float scannerTapRead (const MirroredDelayLine& line, double position, double centreMs, double spreadMs) noexcept
{
    return tapRead (line, position, centreMs, spreadMs);
}

void ScannerEngine::prepare (double sampleRate)
{
    const int size = std::max (64, 16 + (int)(0.08 * sampleRate));
    lineLeft.prepare (sampleRate, size);
    lineRight.prepare (sampleRate, size);
    reset ();
}

void ScannerEngine::reset () noexcept
{
    scanPhase = 0.0;
    lineLeft.clear ();
    lineRight.clear ();
}

void ScannerEngine::process (float& left, float& right, const EffectSlotSettings& s, float mixGain, double sampleRate,
                             float bpm) noexcept
{
    run (&left, &right, &mixGain, 1, s, sampleRate, bpm);
}

void ScannerEngine::processSegment (float* left, float* right, const float* mixGains, int count,
                                    const EffectSlotSettings& s, const EffectProcessContext& context) noexcept
{
    run (left, right, mixGains, count, s, context.sampleRate, context.bpm);
}

void ScannerEngine::run (float* left, float* right, const float* mixGains, int count, const EffectSlotSettings& s,
                         double sampleRate, float bpm) noexcept
{
    if (s.macro ('A') != rateKnob || s.macro ('E') != syncKnob || bpm != rateTempo)
    {
        rateKnob = s.macro ('A');
        syncKnob = s.macro ('E');
        rateTempo = bpm;
        rateHz = scanRateHz (s, bpm);
    }
    const double step = rateHz / sampleRate;
    const double depth = knobUnit (s, 'B');
    const double centre = 4.0 + 18.0 * knobUnit (s, 'C');
    const double spread = 0.8 + 14.0 * knobUnit (s, 'D');
    const double headOffset = 0.08 + 0.42 * knobUnit (s, 'G');
    const float direct = (float)knobUnit (s, 'H');
    const double stereoOffset = 0.33 * knobUnit (s, 'I');
    constexpr double lastPosition = 0.999999999;

    // Lines not yet prepared take the general read.
    const bool prepared = lineLeft.ring.size >= MirroredRing::minimumSize && lineRight.ring.size >= MirroredRing::minimumSize;
    TapReads readsLeft, readsRight;
    if (prepared)
    {
        readsLeft.set (lineLeft, centre, spread);
        readsRight.set (lineRight, centre, spread);
    }

    const __m128 directs = _mm_set1_ps (direct), directsPlusOne = _mm_set1_ps (direct + 1.0f);
    for (int j = 0; j < count; ++j)
    {
        const float dryL = left[j], dryR = right[j];
        if (std::isfinite (step))
            scanPhase = fractionOf (scanPhase + step);

        __m128d folded;
        const __m128d sines = modulationPairs::sine (
            _mm_set_pd (twoPi * fractionOf (scanPhase + stereoOffset), twoPi * scanPhase), folded);
        const double posL = std::clamp (0.5 + 0.5 * depth * modulationPairs::low (sines), 0.0, lastPosition);
        const double posR = std::clamp (0.5 + 0.5 * depth * modulationPairs::high (sines), 0.0, lastPosition);

        __m128 heads1, heads2; // lane 0 the left line's head, lane 1 the right line's
        if (prepared)
        {
            heads1 = headPair (lineLeft, readsLeft, posL, lineRight, readsRight, posR);
            heads2 = headPair (lineLeft, readsLeft, fractionOf (posL + headOffset), lineRight, readsRight,
                               fractionOf (posR + headOffset));
        }
        else
        {
            heads1 = _mm_setr_ps (scannerTapRead (lineLeft, posL, centre, spread),
                                  scannerTapRead (lineRight, posR, centre, spread), 0.0f, 0.0f);
            heads2 = _mm_setr_ps (scannerTapRead (lineLeft, phaseMath::fraction (posL + headOffset), centre, spread),
                                  scannerTapRead (lineRight, phaseMath::fraction (posR + headOffset), centre, spread),
                                  0.0f, 0.0f);
        }

        lineLeft.write (dryL);
        lineRight.write (dryR);

        // Both channels lane by lane: ((head 1 + head 2) / 2 + direct dry) / (direct + 1), mixed linearly.
        const __m128 dry = _mm_setr_ps (dryL, dryR, 0.0f, 0.0f);
        const __m128 wet = _mm_div_ps (_mm_add_ps (_mm_mul_ps (_mm_add_ps (heads1, heads2), _mm_set1_ps (0.5f)),
                                                   _mm_mul_ps (directs, dry)),
                                       directsPlusOne);
        const float m = std::clamp (mixGains[j], 0.0f, 1.0f);
        const __m128 out = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (m), wet), _mm_mul_ps (_mm_set1_ps (1.0f - m), dry));
        left[j] = _mm_cvtss_f32 (out);
        right[j] = _mm_cvtss_f32 (_mm_shuffle_ps (out, out, 1));
    }
}

} // namespace kelvo
