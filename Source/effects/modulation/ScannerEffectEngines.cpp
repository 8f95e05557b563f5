#include "effects/modulation/ScannerEffectEngines.h"

#include "effects/catalogue/TempoSyncDivisions.h"
#include "effects/core/ModulationEffectMath.h"
#include "effects/modulation/ModulationPairs.h"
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

// scannerTapRead of a prepared line at a position in 0 .. 1 (or NaN, which
// reads as 0, as fraction makes it), with the tap reads worked out before:
// both taps' cubic reads in one pass, and both crossfade weights.
[[gnu::always_inline]] inline float headRead (const MirroredDelayLine& line, const TapReads& reads, double position) noexcept
{
    // A position in 0 .. 1 is its own fraction, and truncation floors its x (never negative).
    const double p = position >= 0.0 && position < 1.0 ? position : fractionOf (position);
    const double x = p * tapCount; // 0 .. 12
    int k = (int)x;
    const double whole = (double)k;
    if (k >= tapCount)
        k -= tapCount;
    const int k2 = k + 1 == tapCount ? 0 : k + 1;
    const double t = x - whole;

    const float* data = line.ring.at (line.writeIndex - 2);
    const __m128 a = _mm_loadu_ps (data - reads.whole[k]);  // oldest .. newest of tap k
    const __m128 b = _mm_loadu_ps (data - reads.whole[k2]); // and of tap k2
    const __m128 older = _mm_unpacklo_ps (a, b);
    const __m128 newer = _mm_unpackhi_ps (a, b);
    const __m128d y2 = _mm_cvtps_pd (older);
    const __m128d y1 = _mm_cvtps_pd (_mm_movehl_ps (older, older));
    const __m128d y0 = _mm_cvtps_pd (newer);
    const __m128d p0 = _mm_cvtps_pd (_mm_movehl_ps (newer, newer));
    const __m128d value = modulationPairs::catmullRom (p0, y0, y1, y2, _mm_set_pd (reads.fraction[k2], reads.fraction[k]));
    const __m128d taps = _mm_cvtps_pd (_mm_cvtpd_ps (value)); // each tap read as a float

    const double u = t * pi / 2.0;
    const __m128d weights = modulationPairs::sineWithinQuarterTurn (_mm_set_pd (u, 1.5707963267948966 - u));
    const __m128d products = _mm_mul_pd (taps, weights);
    return (float)(modulationPairs::low (products) + modulationPairs::high (products));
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

        float headL1, headL2, headR1, headR2;
        if (prepared)
        {
            headL1 = headRead (lineLeft, readsLeft, posL);
            headL2 = headRead (lineLeft, readsLeft, fractionOf (posL + headOffset));
            headR1 = headRead (lineRight, readsRight, posR);
            headR2 = headRead (lineRight, readsRight, fractionOf (posR + headOffset));
        }
        else
        {
            headL1 = scannerTapRead (lineLeft, posL, centre, spread);
            headL2 = scannerTapRead (lineLeft, phaseMath::fraction (posL + headOffset), centre, spread);
            headR1 = scannerTapRead (lineRight, posR, centre, spread);
            headR2 = scannerTapRead (lineRight, phaseMath::fraction (posR + headOffset), centre, spread);
        }

        lineLeft.write (dryL);
        lineRight.write (dryR);

        const float wetL = ((headL1 + headL2) * 0.5f + direct * dryL) / (direct + 1.0f);
        const float wetR = ((headR1 + headR2) * 0.5f + direct * dryR) / (direct + 1.0f);
        left[j] = mixLinear (wetL, dryL, mixGains[j]);
        right[j] = mixLinear (wetR, dryR, mixGains[j]);
    }
}

} // namespace kelvo
