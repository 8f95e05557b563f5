#include "effects/pitch/PitchCorrectionVocoder.h"

#include "effects/pitch/PitchCorrectionEffectEngines.h"
#include "effects/pitch/SpectralMath.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvo
{
namespace
{
using phaseMath::pi;
using phaseMath::twoPi;
constexpr double halfPi = 0.5 * pi; // expected phase advance of bin 1 over one hop
} // namespace

PitchCorrectionVocoder::PitchCorrectionVocoder ()
{
    for (int n = 0; n < frameSize; ++n)
        window[(size_t)n] = (float)(0.5 - 0.5 * std::cos (twoPi * (double)n / (double)(frameSize - 1)));
    std::fill (smoothedRatio.begin (), smoothedRatio.end (), 1.0);
    for (int k = 0; k < binCount; ++k)
        expectedAdvance[(size_t)k] = (double)k * halfPi;
}

void PitchCorrectionVocoder::reset () noexcept
{
    std::fill (inputRing.begin (), inputRing.end (), 0.0f);
    std::fill (outputAccumulator.begin (), outputAccumulator.end (), 0.0f);
    std::fill (previousPhase.begin (), previousPhase.end (), 0.0);
    std::fill (synthesisPhase.begin (), synthesisPhase.end (), 0.0);
    std::fill (smoothedRatio.begin (), smoothedRatio.end (), 1.0);
    std::fill (magnitudeSum.begin (), magnitudeSum.end (), 0.0);
    std::fill (frequencySum.begin (), frequencySum.end (), 0.0);
    writePosition = readPosition = 0;
    hopCounter = sampleCounter = 0;
    runningEnergy = 0.0f;
    peaksFound = 0;
    synthesisPending = false;
    overlapNext = frameSize;
}

float PitchCorrectionVocoder::process (float input, int key, int scaleIndex, float strength, float threshold,
                                       int regionWidth, float glide, float transientSensitivity) noexcept
{
    const float out = outputAccumulator[(size_t)readPosition];
    outputAccumulator[(size_t)readPosition] = 0.0f;
    inputRing[(size_t)writePosition] = input;
    if (++writePosition == frameSize)
        writePosition = 0;
    readPosition = writePosition;
    if (synthesisPending)
        synthesiseFrame ();
    else if (overlapNext < frameSize)
        addOverlap (overlapStep);
    ++hopCounter;
    if (sampleCounter < frameSize)
        ++sampleCounter;

    if (sampleCounter >= frameSize && hopCounter >= hopSize)
    {
        hopCounter = 0;
        analyseFrame (key, scaleIndex, std::clamp (strength, 0.0f, 1.0f), std::clamp (threshold, 0.0f, 1.0f),
                      std::clamp (regionWidth, 2, 48), std::clamp (glide, 0.0f, 1.0f),
                      std::clamp (transientSensitivity, 0.0f, 1.0f));
    }
    return out;
}

void PitchCorrectionVocoder::analyseFrame (int key, int scaleIndex, float strength, float threshold, int regionWidth,
                                           float glide, float transientSensitivity) noexcept
{

    {
        const int firstPart = frameSize - writePosition;
        const float* ring = inputRing.data ();
        const float* w = window.data ();
        float* frame = timeBuffer.data ();
        for (int n = 0; n < firstPart; ++n)
            frame[n] = ring[writePosition + n] * w[n];
        for (int n = firstPart; n < frameSize; ++n)
            frame[n] = ring[n - firstPart] * w[n];
    }
    fft.forward (timeBuffer.data (), spectrumRe.data (), spectrumIm.data ());
    {
        const float* re = spectrumRe.data ();
        const float* im = spectrumIm.data ();
        float* mag = binMagnitude.data ();
        int k = 0;
#if defined(__SSE2__)
        for (; k + 3 < binCount; k += 4)
        {
            const __m128 r = _mm_loadu_ps (re + k), i = _mm_loadu_ps (im + k);
            _mm_storeu_ps (mag + k, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (r, r), _mm_mul_ps (i, i))));
        }
#endif
        for (; k < binCount; ++k)
            mag[k] = std::sqrt (re[k] * re[k] + im[k] * im[k]);
    }

    float sum = 0.0f, maximum = 0.0f;
    for (int k = 0; k < binCount; ++k)
    {
        const float m = binMagnitude[(size_t)k];
        sum += m;
        maximum = std::max (maximum, m);
    }
    {
        const float* re = spectrumRe.data ();
        const float* im = spectrumIm.data ();
        double* previous = previousPhase.data ();
        double* trueOut = trueBin.data ();
        const double* advance = expectedAdvance.data ();
        int k = 0;
#if defined(__SSE2__)
        const __m128d twoPiV = _mm_set1_pd (twoPi), piV = _mm_set1_pd (pi), minusPi = _mm_set1_pd (-pi);
        const __m128d roundingShift = _mm_set1_pd (6755399441055744.0); // 1.5 * 2^52
        const __m128d quarterTurn = _mm_set1_pd (halfPi);
        for (; k + 1 < binCount; k += 2)
        {
            const __m128d y = _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps (), (const __m64*)(im + k)));
            const __m128d x0 = _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps (), (const __m64*)(re + k)));
            const __m128d phase = spectralMath::atan2Pair (y, x0);
            __m128d x = _mm_sub_pd (_mm_sub_pd (phase, _mm_loadu_pd (previous + k)), _mm_loadu_pd (advance + k));
            // x - 2 pi * nearbyint (x / 2 pi): the shift rounds to the nearest, ties to even, as nearbyint does.
            const __m128d turns = _mm_sub_pd (_mm_add_pd (_mm_div_pd (x, twoPiV), roundingShift), roundingShift);
            x = _mm_sub_pd (x, _mm_mul_pd (twoPiV, turns));
            const __m128d above = _mm_cmpgt_pd (x, piV), below = _mm_cmplt_pd (x, minusPi);
            x = spectralMath::detail::select (above, _mm_sub_pd (x, twoPiV),
                                              spectralMath::detail::select (below, _mm_add_pd (x, twoPiV), x));
            _mm_storeu_pd (previous + k, phase);
            const __m128d index = _mm_set_pd ((double)(k + 1), (double)k);
            _mm_storeu_pd (trueOut + k, _mm_add_pd (index, _mm_div_pd (x, quarterTurn)));
        }
#endif
        for (; k < binCount; ++k)
        {
            const double phase = spectralMath::atan2 ((double)im[k], (double)re[k]);
            const double deviation = phaseMath::wrapToPi (phase - previous[k] - advance[k]);
            previous[k] = phase;
            trueOut[k] = (double)k + deviation / halfPi;
        }
    }

    // Up to twelve peaks; a full list keeps the strongest (a tie does not displace).
    peaksFound = 0;
    const float floor = (0.02f + 0.3f * threshold) * maximum;
    int weakest = 0; // of a full list: the first of its weakest entries
    for (int k = 2; k <= 509; ++k)
    {
        const float m = binMagnitude[(size_t)k];
        if (!(m >= floor && m > binMagnitude[(size_t)(k - 1)] && m >= binMagnitude[(size_t)(k + 1)]))
            continue;
        if (peaksFound < maxPeaks)
            peakList[(size_t)peaksFound++] = Peak{k, m, 1.0};
        else if (m > peakList[(size_t)weakest].magnitude)
            peakList[(size_t)weakest] = Peak{k, m, 1.0};
        else
            continue;
        if (peaksFound == maxPeaks)
        {
            weakest = 0;
            for (int i = 1; i < maxPeaks; ++i)
                if (peakList[(size_t)i].magnitude < peakList[(size_t)weakest].magnitude)
                    weakest = i;
        }
    }
    // A peak's ratio matters only once it is on the final list.
    for (int i = 0; i < peaksFound; ++i)
    {
        auto& peak = peakList[(size_t)i];
        const double hz = std::max (trueBin[(size_t)peak.bin] * sampleRate / frameSize, 20.0);
        const double note = 12.0 * std::log2 (hz / 440.0) + 69.0;
        const int allowed = nearestScaleNote (note, key, scaleIndex);
        peak.ratio = std::pow (440.0 * std::pow (2.0, (allowed - 69) / 12.0) / hz, (double)strength);
    }

    const float h = transientSensitivity;
    const bool transient = h > 0.001f && runningEnergy > 0.0f && sum > ((1.0f - h) * 1.8f + 1.18f) * runningEnergy;
    runningEnergy = 0.75f * runningEnergy + 0.25f * sum;
    pendingPulled = !transient && peaksFound > 0;
    pendingRegion = regionWidth;
    pendingGlide = glide;
    synthesisPending = true;
    mapBins (0, binsMappedOnTheHop);
}

void PitchCorrectionVocoder::mapBins (int from, int to) noexcept
{
    constexpr int last = binCount - 1;
    const bool pulled = pendingPulled;
    const int regionWidth = pendingRegion;

    // The peaks in order of their bins, so that the nearest peak of each bin
    // is one of the two around it.
    if (from == 0)
        for (int i = 0; i < peaksFound; ++i)
        {
            int j = i;
            for (; j > 0 && peakList[(size_t)byBin[(size_t)(j - 1)]].bin > peakList[(size_t)i].bin; --j)
                byBin[(size_t)j] = byBin[(size_t)(j - 1)];
            byBin[(size_t)j] = i;
        }
    int above = 0; // first of byBin whose bin is at or above k

    // magnitudeSum and frequencySum are all zero before the first bin: the
    // synthesis clears each bin once it has used it.
    const double a = 0.08 + 0.85 * (double)pendingGlide;
    for (int k = from; k < to; ++k)
    {
        double target = 1.0;
        if (pulled)
        {
            while (above < peaksFound && peakList[(size_t)byBin[(size_t)above]].bin < k)
                ++above;
            // The nearest within the region; of two equally near, the one listed first.
            int nearest = -1, nearestDistance = regionWidth + 1;
            if (above < peaksFound)
            {
                const int i = byBin[(size_t)above];
                const int distance = peakList[(size_t)i].bin - k;
                if (distance < nearestDistance)
                    nearest = i, nearestDistance = distance;
            }
            if (above > 0)
            {
                const int i = byBin[(size_t)(above - 1)];
                const int distance = k - peakList[(size_t)i].bin;
                if (distance < nearestDistance || (distance == nearestDistance && nearest >= 0 && i < nearest))
                    nearest = i, nearestDistance = distance;
            }
            if (nearest >= 0)
                target = peakList[(size_t)nearest].ratio;
        }
        auto& ratio = smoothedRatio[(size_t)k];
        ratio = a * ratio + (1.0 - a) * target;
        const long j = spectralMath::roundedIndex ((double)k * ratio, last);
        if (j < 0)
            continue;
        const double m = binMagnitude[(size_t)k];
        magnitudeSum[(size_t)j] += m; // also each target bin's frequency weight
        frequencySum[(size_t)j] += ratio * trueBin[(size_t)k] * m;
    }
}

void PitchCorrectionVocoder::synthesiseFrame () noexcept
{
    synthesisPending = false;
    mapBins (binsMappedOnTheHop, binCount);
    double* amountOf = magnitudeSum.data ();
    double* frequencyOf = frequencySum.data ();
    double* phaseOf = synthesisPhase.data ();
    float* re = spectrumRe.data ();
    float* im = spectrumIm.data ();
    int j = 0;
#if defined(__SSE2__)
    {
        const __m128d floor = _mm_set1_pd (1e-8), quarterTurn = _mm_set1_pd (halfPi);
        // Two bins' phases finished in double precision: the new phase where
        // the bin sounds, the old one elsewhere.
        auto finish = [&] (int at, __m128d& m, __m128d& sounding) {
            m = _mm_loadu_pd (amountOf + at);
            const __m128d frequency = _mm_loadu_pd (frequencyOf + at);
            _mm_storeu_pd (amountOf + at, _mm_setzero_pd ());
            _mm_storeu_pd (frequencyOf + at, _mm_setzero_pd ());
            sounding = _mm_cmpgt_pd (m, floor);
            const __m128d old = _mm_loadu_pd (phaseOf + at);
            const __m128d advanced =
                _mm_add_pd (old, _mm_mul_pd (_mm_div_pd (frequency, _mm_max_pd (m, floor)), quarterTurn));
            const __m128d phase = spectralMath::detail::select (sounding, advanced, old);
            _mm_storeu_pd (phaseOf + at, phase);
            return phase;
        };
        for (; j + 3 < binCount; j += 4)
        {
            __m128d m01, m23, sounding01, sounding23;
            const __m128d phase01 = finish (j, m01, sounding01), phase23 = finish (j + 2, m23, sounding23);
            const __m128 heard =
                _mm_shuffle_ps (_mm_castpd_ps (sounding01), _mm_castpd_ps (sounding23), _MM_SHUFFLE (2, 0, 2, 0));
            if (_mm_movemask_ps (heard) == 0)
            {
                _mm_storeu_ps (re + j, _mm_setzero_ps ());
                _mm_storeu_ps (im + j, _mm_setzero_ps ());
                continue;
            }
            __m128 sine, cosine;
            spectralMath::sinCosFloat4 (phase01, phase23, sine, cosine);
            // The magnitude stays in double precision up to the stored value; silent lanes give zero.
            auto scaled = [&] (__m128 v) {
                const __m128 low = _mm_cvtpd_ps (_mm_mul_pd (m01, _mm_cvtps_pd (v)));
                const __m128 high = _mm_cvtpd_ps (_mm_mul_pd (m23, _mm_cvtps_pd (_mm_movehl_ps (v, v))));
                return _mm_and_ps (heard, _mm_movelh_ps (low, high));
            };
            _mm_storeu_ps (re + j, scaled (cosine));
            _mm_storeu_ps (im + j, scaled (sine));
        }
    }
#endif
    for (; j < binCount; ++j)
    {
        const double m = amountOf[j];
        const double frequency = frequencyOf[j];
        amountOf[j] = frequencyOf[j] = 0.0;
        if (m <= 1e-8)
        {
            re[j] = im[j] = 0.0f;
            continue;
        }
        phaseOf[j] += frequency / std::max (m, 1e-8) * halfPi;
        double sine = 0.0, cosine = 0.0;
        spectralMath::sinCos (phaseOf[j], sine, cosine);
        re[j] = (float)(m * cosine);
        im[j] = (float)(m * sine);
    }
    // The inverse divides by the frame size, so an unchanged spectrum returns the windowed frame.
    fft.inverse (spectrumRe.data (), spectrumIm.data (), timeBuffer.data ());

    // The frame's first sample (window weight 0) belonged to the output this call has already read;
    // the rest starts at the read position.
    overlapBase = readPosition == 0 ? frameSize - 1 : readPosition - 1;
    overlapNext = 1;
    addOverlap (overlapFirst);
}

void PitchCorrectionVocoder::addOverlap (int count) noexcept
{
    // Squared Hann windows at a quarter-frame hop sum to 1.5; 2/3 brings the pair to unity gain.
    overlapNext = spectralMath::addWindowedOverlap (timeBuffer.data (), window.data (), outputAccumulator.data (), frameSize,
                                                    overlapBase, overlapNext, count, 2.0f / 3.0f);
}
} // namespace kelvo
