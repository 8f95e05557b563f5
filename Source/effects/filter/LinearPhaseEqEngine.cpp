#include "effects/filter/LinearPhaseEqEngine.h"

#include "effects/primitives/EqBiquad.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace kelvo
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;
constexpr float redesignTolerance = 0.02f;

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
} // namespace

void LinearPhaseEqEngine::warmUpTables () noexcept
{
    (void)cosineTable ();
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
    double gainDb[4], centre[4], bandwidth[4];
    for (int i = 0; i < 4; ++i)
    {
        gainDb[i] = ((double)percent (gainKnobs[i]) - 50.0) * 0.24;
        centre[i] = eqFrequencyHz (percent (frequencyKnobs[i]));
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

    for (int k = 0; k < binCount; ++k)
    {
        const double f = (double)k * sampleRate / (double)gridSize;
        const double floored = std::max (f, 1.0);
        double dB = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            const double d = std::log2 (floored / centre[i]) / bandwidth[i];
            dB += gainDb[i] * std::exp (-0.5 * d * d);
        }
        if (highPassOn && f < highPassHz)
            dB += std::log2 (floored / highPassHz) * highPassSlope;
        if (lowPassOn && f > lowPassHz)
            dB -= std::log2 (f / lowPassHz) * lowPassSlope;
        dB = std::min (std::max (dB, -120.0), 24.0);
        magnitudes[(size_t)k] = std::pow (10.0, dB / 20.0);
    }
}

void LinearPhaseEqEngine::tapsFromMagnitudes (const std::array<double, binCount>& magnitudes,
                                              std::array<double, tapCount>& out) noexcept
{
    const CosineTable& table = cosineTable ();
    constexpr int mask = gridSize - 1;
    // The taps are even around the centre, so each pair t, -t is computed once.
    for (int t = 0; t <= latency; ++t)
    {
        double sum = magnitudes[0] + magnitudes[binCount - 1] * table[(size_t)((256 * t) & mask)];
        for (int k = 1; k < binCount - 1; ++k)
            sum += 2.0 * magnitudes[(size_t)k] * table[(size_t)((k * t) & mask)];
        sum /= (double)gridSize;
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
