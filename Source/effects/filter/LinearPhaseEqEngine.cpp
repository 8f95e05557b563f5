#include "effects/filter/LinearPhaseEqEngine.h"

#include "effects/pitch/SpectralMath.h"
#include "effects/primitives/EqBiquad.h"
#include "effects/primitives/SeriesMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace kelvo
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float redesignTolerance = 0.02f;
// The magnitudes at the curve's -120 dB floor and +24 dB ceiling.
const double floorGain = std::pow (10.0, -120.0 / 20.0);
const double ceilingGain = std::pow (10.0, 24.0 / 20.0);

using CosineTable = std::array<double, LinearPhaseEqEngine::gridSize>;

// cos(2 pi m / 512) for m = 0..511, built once under the static guard.
const CosineTable& cosineTable () noexcept
{
    static const CosineTable table = []
    {
        CosineTable t{};
        for (int m = 0; m < LinearPhaseEqEngine::gridSize; ++m)
            t[(size_t)m] = std::cos (twoPi * (double)m / (double)LinearPhaseEqEngine::gridSize);
        return t;
    }();
    return table;
}
using OctaveTable = std::array<double, LinearPhaseEqEngine::binCount>;

// log2 k for the bins k = 1..256 (0 for bin 0), built once under the static guard.
const OctaveTable& binOctaveTable () noexcept
{
    static const OctaveTable table = []
    {
        OctaveTable t{};
        for (int k = 1; k < LinearPhaseEqEngine::binCount; ++k)
            t[(size_t)k] = std::log2 ((double)k);
        return t;
    }();
    return table;
}

using ReversalTable = std::array<uint16_t, LinearPhaseEqEngine::gridSize>;

// The 9-bit reversal of each index of the 512-point grid, built once under the static guard.
const ReversalTable& reversalTable () noexcept
{
    static const ReversalTable table = []
    {
        ReversalTable t{};
        for (int n = 0; n < LinearPhaseEqEngine::gridSize; ++n)
        {
            int reversed = 0;
            for (int bit = 1, mirror = LinearPhaseEqEngine::gridSize / 2; bit < LinearPhaseEqEngine::gridSize;
                 bit <<= 1, mirror >>= 1)
                if ((n & bit) != 0)
                    reversed |= mirror;
            t[(size_t)n] = (uint16_t)reversed;
        }
        return t;
    }();
    return table;
}
} // namespace

void LinearPhaseEqEngine::warmUpTables () noexcept
{
    (void)cosineTable ();
    (void)reversalTable ();
    (void)binOctaveTable ();
}

void LinearPhaseEqEngine::prepare () noexcept
{
    warmUpTables ();
    history.fill (0.0);
    taps.fill (0.0);
    taps[latency] = 1.0;
    pairTaps ();
    writeIndex = 0;
    checkCounter = checkInterval - 1;
    redesignPending = true;
}

void LinearPhaseEqEngine::targetMagnitudes (const EffectSlotSettings& settings, double sampleRate,
                                            std::array<double, binCount>& magnitudes) noexcept
{
    const char gainKnobs[4] = {'A', 'B', 'E', 'G'};
    const char frequencyKnobs[4] = {'C', 'D', 'F', 'H'};
    const char qKnobs[4] = {'I', 'J', 'K', 'L'};
    // Knobs outside 0..100 (a damaged record) act as their nearest end.
    auto percent = [&settings] (char letter) { return std::min (std::max (settings.macro (letter), 0.0f), 100.0f); };
    double gainDb[4], centre[4], octaveOfCentre[4], bandwidth[4];
    for (int i = 0; i < 4; ++i)
    {
        gainDb[i] = ((double)percent (gainKnobs[i]) - 50.0) * 0.24;
        centre[i] = eqFrequencyHz (percent (frequencyKnobs[i]));
        octaveOfCentre[i] = std::log2 (centre[i]);
        const double q = std::min (std::max ((double)settings.macro (qKnobs[i]), 0.0), 100.0) * 0.0475 + 0.25;
        bandwidth[i] = std::min (std::max (1.35 / std::sqrt (q), 0.12), 2.2);
    }

    // The knobs are floats: "HP Freq" 0.05 and "LP Freq" 99.95 as set still count as off.
    const float m = percent ('M');
    const float o = percent ('O');
    const bool highPassOn = m > 0.05f;
    const bool lowPassOn = o < 99.95f;
    const double highPassHz = eqFrequencyHz (m);
    const double lowPassHz = eqFrequencyHz (o);
    const double highPassSlope = settings.macro ('N') >= 50.0f ? 24.0 : 12.0;
    const double lowPassSlope = settings.macro ('P') >= 50.0f ? 24.0 : 12.0;

    // No logarithm per bin: log2 f is log2 k plus the octave of the bin width,
    // and log2 (f / centre) the difference of the octaves.
    const OctaveTable& binOctave = binOctaveTable ();
    const double octaveOfBinWidth = std::log2 (sampleRate / (double)gridSize);
    const double octaveOfHighPass = std::log2 (highPassHz);
    const double octaveOfLowPass = std::log2 (lowPassHz);
    // The curve in dB per bin first, the four bands two bins at a time, then 10^(dB / 20) two at a time;
    // the exponentials are the series forms, within a few units in the last place of the library's.
    double octaveOf[binCount], dBs[binCount];
    for (int k = 0; k < binCount; ++k)
    {
        const double f = (double)k * sampleRate / (double)gridSize;
        // Below 1 Hz the curve holds its value at 1 Hz.
        octaveOf[k] = f >= 1.0 ? binOctave[(size_t)k] + octaveOfBinWidth : 0.0;
    }
    constexpr int pairsEnd = binCount & ~1;
    for (int k = 0; k < pairsEnd; k += 2)
    {
        const __m128d octave = _mm_loadu_pd (octaveOf + k);
        __m128d dB = _mm_setzero_pd ();
        for (int i = 0; i < 4; ++i)
        {
            const __m128d d = _mm_div_pd (_mm_sub_pd (octave, _mm_set1_pd (octaveOfCentre[i])), _mm_set1_pd (bandwidth[i]));
            const __m128d e = spectralMath::expPair (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (-0.5), d), d));
            dB = _mm_add_pd (dB, _mm_mul_pd (_mm_set1_pd (gainDb[i]), e));
        }
        _mm_storeu_pd (dBs + k, dB);
    }
    for (int k = pairsEnd; k < binCount; ++k)
    {
        double dB = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            const double d = (octaveOf[k] - octaveOfCentre[i]) / bandwidth[i];
            dB += gainDb[i] * seriesMath::exponential (-0.5 * d * d);
        }
        dBs[k] = dB;
    }
    for (int k = 0; k < binCount; ++k)
    {
        const double f = (double)k * sampleRate / (double)gridSize;
        double dB = dBs[k];
        if (highPassOn && f < highPassHz)
            dB += (octaveOf[k] - octaveOfHighPass) * highPassSlope;
        if (lowPassOn && f > lowPassHz)
            dB -= (octaveOf[k] - octaveOfLowPass) * lowPassSlope;
        dBs[k] = std::min (std::max (dB, -120.0), 24.0);
    }
    // 10^(dB / 20) = e^(dB ln 10 / 20); the floor and the ceiling as the library gives them.
    constexpr double nepersPerDb = 0.11512925464970229; // ln 10 / 20
    for (int k = 0; k < pairsEnd; k += 2)
        _mm_storeu_pd (magnitudes.data () + k, spectralMath::expPair (_mm_mul_pd (_mm_loadu_pd (dBs + k), _mm_set1_pd (nepersPerDb))));
    for (int k = pairsEnd; k < binCount; ++k)
        magnitudes[(size_t)k] = seriesMath::exponential (dBs[k] * nepersPerDb);
    for (int k = 0; k < binCount; ++k)
        if (dBs[k] == -120.0 || dBs[k] == 24.0)
            magnitudes[(size_t)k] = dBs[k] < 0.0 ? floorGain : ceilingGain;
}

void LinearPhaseEqEngine::tapsFromMagnitudes (const std::array<double, binCount>& magnitudes,
                                              std::array<double, tapCount>& out) noexcept
{
    const CosineTable& table = cosineTable ();
    const ReversalTable& reversal = reversalTable ();
    constexpr int mask = gridSize - 1;
    constexpr int half = gridSize / 2; // 256
    // The magnitude curve mirrored to the whole 512-point grid, m[n] = m[512 - n], is real and even,
    // so its transform is real: tap t is bin t of it (m0 + m256 cos(pi t) + 2 sum m_k cos(2 pi k t / 512)).
    // A real sequence's transform comes from a complex one of half the length on its even samples
    // (real parts) and odd samples (imaginary parts), then one pass that separates the two.
    // Values as (re, im) pairs, one complex value a register.
    alignas (16) double z[2 * half];
    const auto mirrored = [&magnitudes] (int n) { return magnitudes[(size_t)(n <= half ? n : gridSize - n)]; };
    for (int j = 0; j < half; ++j)
    {
        // The 8-bit reversal of j is the 9-bit reversal of 2 j.
        const int at = 2 * (int)reversal[(size_t)(2 * j)];
        z[at] = mirrored (2 * j);
        z[at + 1] = mirrored (2 * j + 1);
    }
    for (int length = 2; length <= half; length <<= 1)
    {
        const int step = length / 2;
        const int stride = gridSize / length; // twiddles of the 256-point transform from the 512-point table
        for (int j = 0; j < step; ++j)
        {
            // e^(-i 2 pi j stride / 512): cos from the table, sin a quarter turn back.
            const double wr = table[(size_t)(j * stride)];
            const double wi = -table[(size_t)((j * stride - gridSize / 4) & mask)];
            const __m128d real = _mm_set1_pd (wr);
            const __m128d crossed = _mm_set_pd (wi, -wi);
            for (int a = j; a < half; a += length)
            {
                double* const pa = z + 2 * a;
                double* const pb = z + 2 * (a + step);
                const __m128d x = _mm_load_pd (pb);
                // (re wr - im wi, im wr + re wi)
                const __m128d t = _mm_add_pd (_mm_mul_pd (x, real), _mm_mul_pd (_mm_shuffle_pd (x, x, 1), crossed));
                const __m128d y = _mm_load_pd (pa);
                _mm_store_pd (pb, _mm_sub_pd (y, t));
                _mm_store_pd (pa, _mm_add_pd (y, t));
            }
        }
    }
    // Bin t of the whole: Re (E[t] + e^(-2 pi i t / 512) O[t]) with E[t] = (Z[t] + conj Z[256 - t]) / 2 and
    // O[t] = -i (Z[t] - conj Z[256 - t]) / 2; the taps are even around the centre, so each pair t, -t
    // takes bin t.
    for (int t = 0; t <= latency; ++t)
    {
        const int u = (half - t) & (half - 1);
        const double sumRe = z[2 * t] + z[2 * u], differenceRe = z[2 * t] - z[2 * u];
        const double sumIm = z[2 * t + 1] + z[2 * u + 1];
        const double c = table[(size_t)t], sine = table[(size_t)((t - gridSize / 4) & mask)]; // cos, sin of 2 pi t / 512
        const double bin = 0.5 * (sumRe + c * sumIm - sine * differenceRe);
        const double sum = bin / (double)gridSize;
        for (const int n : {latency + t, latency - t})
        {
            // Hann window 0.5 - 0.5 cos(2 pi n / 256), read from the same table.
            const double window = 0.5 - 0.5 * table[(size_t)((2 * n) & mask)];
            out[(size_t)n] = sum * window;
        }
    }
}

void LinearPhaseEqEngine::design (const EffectSlotSettings& settings) noexcept
{
    std::array<double, binCount> magnitudes;
    targetMagnitudes (settings, sampleRate, magnitudes);
    tapsFromMagnitudes (magnitudes, taps);
    pairTaps ();
}

void LinearPhaseEqEngine::pairTaps () noexcept
{
    for (int k = 0; k <= halfTaps; ++k)
    {
        pairedTaps[(size_t)(2 * k)] = taps[(size_t)k];
        pairedTaps[(size_t)(2 * k + 1)] = taps[(size_t)k];
    }
}

void LinearPhaseEqEngine::process (float& left, float& right, const EffectSlotSettings& settings,
                                   float mixGain) noexcept
{
    if (++checkCounter >= checkInterval)
    {
        checkCounter = 0;
        bool changed = redesignPending;
        for (size_t i = 0; i < designedKnobs.size () && !changed; ++i)
            changed = std::abs (settings.macros[i] - designedKnobs[i]) > redesignTolerance;
        if (changed)
        {
            design (settings);
            designedKnobs = settings.macros;
            redesignPending = false;
        }
    }

    double* const pairs = history.data ();
    const int newest = writeIndex + tapCount;
    pairs[2 * writeIndex] = pairs[2 * newest] = (double)left;
    pairs[2 * writeIndex + 1] = pairs[2 * newest + 1] = (double)right;

    // The taps are even around the centre tap (k and 256 - k carry the same weight), so
    // the two samples of each pair are added before their one multiply; both channels
    // run side by side in one register.
    const double* const paired = pairedTaps.data ();
    __m128d sum0 = _mm_mul_pd (_mm_load_pd (pairs + 2 * (newest - halfTaps)), _mm_load_pd (paired + 2 * halfTaps));
    __m128d sum1 = _mm_setzero_pd ();
    const double* recent = pairs + 2 * newest;                 // k = 0, going back
    const double* old = pairs + 2 * (newest - (tapCount - 1)); // k = 256, going forward
    for (int k = 0; k < halfTaps; k += 4)
    {
        const __m128d a = _mm_add_pd (_mm_load_pd (recent), _mm_load_pd (old));
        const __m128d b = _mm_add_pd (_mm_load_pd (recent - 2), _mm_load_pd (old + 2));
        const __m128d c = _mm_add_pd (_mm_load_pd (recent - 4), _mm_load_pd (old + 4));
        const __m128d d = _mm_add_pd (_mm_load_pd (recent - 6), _mm_load_pd (old + 6));
        sum0 = _mm_add_pd (sum0, _mm_mul_pd (a, _mm_load_pd (paired + 2 * k)));
        sum1 = _mm_add_pd (sum1, _mm_mul_pd (b, _mm_load_pd (paired + 2 * k + 2)));
        sum0 = _mm_add_pd (sum0, _mm_mul_pd (c, _mm_load_pd (paired + 2 * k + 4)));
        sum1 = _mm_add_pd (sum1, _mm_mul_pd (d, _mm_load_pd (paired + 2 * k + 6)));
        recent -= 8;
        old += 8;
    }
    alignas (16) double wet[2];
    _mm_store_pd (wet, _mm_add_pd (sum0, sum1));
    const double wetLeft = wet[0], wetRight = wet[1];

    const float dryLeft = (float)pairs[2 * (newest - latency)];
    const float dryRight = (float)pairs[2 * (newest - latency) + 1];
    writeIndex = writeIndex + 1 == tapCount ? 0 : writeIndex + 1;

    const float g = std::min (std::max (mixGain, 0.0f), 1.0f);
    left = g * (float)wetLeft + (1.0f - g) * dryLeft;
    right = g * (float)wetRight + (1.0f - g) * dryRight;
}

} // namespace kelvo
