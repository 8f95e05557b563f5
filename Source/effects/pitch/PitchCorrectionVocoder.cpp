#include "effects/pitch/PitchCorrectionVocoder.h"

#include "effects/pitch/PitchCorrectionEffectEngines.h"
#include "effects/pitch/SpectralMath.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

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
// Squared Hann windows at a quarter-frame hop sum to 1.5; 2/3 brings the pair to unity gain.
constexpr float overlapGain = 2.0f / 3.0f;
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
    std::fill (framePhase.begin (), framePhase.end (), 0.0);
    std::fill (synthesisPhase.begin (), synthesisPhase.end (), 0.0);
    std::fill (smoothedRatio.begin (), smoothedRatio.end (), 1.0);
    std::fill (magnitudeSum.begin (), magnitudeSum.end (), 0.0);
    std::fill (frequencySum.begin (), frequencySum.end (), 0.0);
    writePosition = readPosition = 0;
    hopCounter = sampleCounter = 0;
    runningEnergy = 0.0f;
    peaksFound = 0;
    synthesisPending = inversePending = false;
    spreadTransform.reset ();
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
    else if (inversePending)
        inverseFrame ();
    else if (overlapNext < frameSize)
        addOverlap (overlapStep);
    ++hopCounter;
    if (sampleCounter < frameSize)
        ++sampleCounter;

    if (sampleCounter >= frameSize && hopCounter >= hopSize)
    {
        hopCounter = 0;
        analyseFrame (input, key, scaleIndex, std::clamp (strength, 0.0f, 1.0f), std::clamp (threshold, 0.0f, 1.0f),
                      std::clamp (regionWidth, 2, 48), std::clamp (glide, 0.0f, 1.0f),
                      std::clamp (transientSensitivity, 0.0f, 1.0f));
    }
    else if (frameDueNext ())
    {
        spreadTransform.finish (ringFrame (), writePosition);
        measureFrame ();
    }
    else if (frameDueInTwo ())
        spreadTransform.start (ringFrame (), writePosition);
    return out;
}

void PitchCorrectionVocoder::measureFrame () noexcept
{
    spectralMath::binMagnitudes (spectrumRe.data (), spectrumIm.data (), binMagnitude.data (), binCount);
    float sum = 0.0f, maximum = 0.0f;
    for (int k = 0; k < binCount; ++k)
    {
        const float m = binMagnitude[(size_t)k];
        sum += m;
        maximum = std::max (maximum, m);
    }
    magnitudeTotal = sum;
    magnitudeMaximum = maximum;
    analysePhases (0, phasesBeforeTheHop);
}

void PitchCorrectionVocoder::analysePhases (int from, int to) noexcept
{
    const float* re = spectrumRe.data ();
    const float* im = spectrumIm.data ();
    const double* previous = previousPhase.data ();
    double* current = framePhase.data ();
    double* trueOut = trueBin.data ();
    const double* advance = expectedAdvance.data ();
    int k = from;
#if defined(__SSE2__)
    // Two passes, each a short chain per pair, so that many pairs are in flight at once: the phases,
    // then their deviations from the expected advance.
    const int pairsEnd = from + ((to - from) & ~1);
    spectralMath::binPhasePairs (re, im, current, from, pairsEnd);
    const __m128d quarterTurn = _mm_set1_pd (halfPi);
    for (; k < pairsEnd; k += 2)
    {
        const __m128d x = spectralMath::wrapToPiPair (_mm_sub_pd (
            _mm_sub_pd (_mm_loadu_pd (current + k), _mm_loadu_pd (previous + k)), _mm_loadu_pd (advance + k)));
        const __m128d index = _mm_set_pd ((double)(k + 1), (double)k);
        _mm_storeu_pd (trueOut + k, _mm_add_pd (index, _mm_div_pd (x, quarterTurn)));
    }
#endif
    for (; k < to; ++k)
    {
        const double phase = spectralMath::atan2 ((double)im[k], (double)re[k]);
        const double deviation = phaseMath::wrapToPi (phase - previous[k] - advance[k]);
        current[k] = phase;
        trueOut[k] = (double)k + deviation / halfPi;
    }
}

namespace
{
// 440 * 2^((note - 69) / 12) for the notes a peak can be moved to.
const std::array<double, 256> allowedNoteHz = [] {
    std::array<double, 256> hz{};
    for (int note = 0; note < (int)hz.size (); ++note)
        hz[(size_t)note] = 440.0 * std::pow (2.0, (note - 69) / 12.0);
    return hz;
}();

double noteHz (int note) noexcept
{
    return note >= 0 && note < (int)allowedNoteHz.size () ? allowedNoteHz[(size_t)note]
                                                          : 440.0 * std::pow (2.0, (note - 69) / 12.0);
}
} // namespace

void PitchCorrectionVocoder::analyseFrame (float input, int key, int scaleIndex, float strength, float threshold,
                                           int regionWidth, float glide, float transientSensitivity) noexcept
{
    if (spreadTransform.hop (ringFrame (), writePosition, std::isfinite (input)))
        measureFrame ();
    analysePhases (phasesBeforeTheHop, binCount);
    std::swap (previousPhase, framePhase);
    const float sum = magnitudeTotal, maximum = magnitudeMaximum;

    // Up to twelve peaks; a full list keeps the strongest (a tie does not displace).
    peaksFound = 0;
    const float floor = (0.02f + 0.3f * threshold) * maximum;
    int weakest = 0; // of a full list: the first of its weakest entries
    const auto consider = [&] (int k) {
        const float m = binMagnitude[(size_t)k];
        if (peaksFound < maxPeaks)
            peakList[(size_t)peaksFound++] = Peak{k, m, 1.0};
        else if (m > peakList[(size_t)weakest].magnitude)
            peakList[(size_t)weakest] = Peak{k, m, 1.0};
        else
            return;
        if (peaksFound == maxPeaks)
        {
            // The first of the weakest, without a branch per entry.
            int first = 0;
            float least = peakList[0].magnitude;
            for (int i = 1; i < maxPeaks; ++i)
            {
                const float v = peakList[(size_t)i].magnitude;
                const bool lower = v < least;
                first = lower ? i : first;
                least = lower ? v : least;
            }
            weakest = first;
        }
    };
    {
        // Bins 2 .. 509 that stand above the floor and their neighbours, gathered in rising order
        // without a branch per bin (the peaks of a noisy spectrum fall at random), then listed.
        const float* mag = binMagnitude.data ();
        int* found = candidateBins.data ();
        int count = 0;
        int k = 2;
#if defined(__SSE2__)
        const __m128 floorV = _mm_set1_ps (floor);
        for (; k + 3 <= 509; k += 4)
        {
            const __m128 m = _mm_loadu_ps (mag + k);
            const __m128 standing = _mm_and_ps (_mm_and_ps (_mm_cmpge_ps (m, floorV), _mm_cmpgt_ps (m, _mm_loadu_ps (mag + k - 1))),
                                                _mm_cmpge_ps (m, _mm_loadu_ps (mag + k + 1)));
            const int bits = _mm_movemask_ps (standing);
            // Every lane is written; only the standing ones are kept, in order.
            for (int lane = 0; lane < 4; ++lane)
            {
                found[count] = k + lane;
                count += (bits >> lane) & 1;
            }
        }
#endif
        for (; k <= 509; ++k)
        {
            const float m = mag[k];
            found[count] = k;
            count += (m >= floor && m > mag[k - 1] && m >= mag[k + 1]) ? 1 : 0;
        }
        for (int i = 0; i < count; ++i)
            consider (found[i]);
    }
    // A peak's ratio matters only once it is on the final list.
    for (int i = 0; i < peaksFound; ++i)
    {
        auto& peak = peakList[(size_t)i];
        const double hz = std::max (trueBin[(size_t)peak.bin] * sampleRate / frameSize, 20.0);
        const double note = 12.0 * std::log2 (hz / 440.0) + 69.0;
        const int allowed = nearestScaleNote (note, key, scaleIndex);
        peak.ratio = std::pow (noteHz (allowed) / hz, (double)strength);
    }

    const float h = transientSensitivity;
    const bool transient = h > 0.001f && runningEnergy > 0.0f && sum > ((1.0f - h) * 1.8f + 1.18f) * runningEnergy;
    runningEnergy = 0.75f * runningEnergy + 0.25f * sum;
    pendingPulled = !transient && peaksFound > 0;
    pendingRegion = regionWidth;
    pendingGlide = glide;
    synthesisPending = true;
    fillTargets ();
    mapBins (0, binsMappedOnTheHop);
}

void PitchCorrectionVocoder::fillTargets () noexcept
{
    constexpr int last = binCount - 1;
    double* target = binTarget.data ();
    // The ranges below come in rising order; the bins between them and after the last keep 1.
    int unset = 0;
    const auto fill = [target, &unset] (int from, int through, double value) {
        if (from > through)
            return;
        for (; unset < from; ++unset)
            target[unset] = 1.0;
        for (; unset <= through; ++unset)
            target[unset] = value;
    };
    if (pendingPulled)
    {
        // The peaks in order of their bins (all different), so that the nearest peak of each bin is one
        // of the two around it.
        for (int i = 0; i < peaksFound; ++i)
        {
            int j = i;
            for (; j > 0 && peakList[(size_t)byBin[(size_t)(j - 1)]].bin > peakList[(size_t)i].bin; --j)
                byBin[(size_t)j] = byBin[(size_t)(j - 1)];
            byBin[(size_t)j] = i;
        }
        const int region = pendingRegion;
        const auto& first = peakList[(size_t)byBin[0]];
        fill (std::max (first.bin - region, 0), first.bin, first.ratio);
        for (int m = 0; m + 1 < peaksFound; ++m)
        {
            // Bins lower .. upper - 1 lie between the two peaks; the upper peak's own bin is its own.
            const int lowerIndex = byBin[(size_t)m], upperIndex = byBin[(size_t)(m + 1)];
            const auto& lower = peakList[(size_t)lowerIndex];
            const auto& upper = peakList[(size_t)upperIndex];
            const int twiceMiddle = lower.bin + upper.bin;
            // The last bin nearer the lower peak, a bin halfway going to the one listed first.
            const int lastNearerLower =
                (twiceMiddle & 1) != 0 ? (twiceMiddle - 1) / 2 : twiceMiddle / 2 - (lowerIndex < upperIndex ? 0 : 1);
            // A bin beyond the region of its nearer peak takes the other one if that is within reach.
            fill (lower.bin + 1, std::min (lower.bin + region, std::max (upper.bin - region - 1, lastNearerLower)),
                  lower.ratio);
            fill (std::max (upper.bin - region, lastNearerLower + 1), upper.bin, upper.ratio);
        }
        const auto& top = peakList[(size_t)byBin[(size_t)(peaksFound - 1)]];
        fill (top.bin + 1, std::min (top.bin + region, last), top.ratio);
    }
    for (; unset < binCount; ++unset)
        target[unset] = 1.0;
}

void PitchCorrectionVocoder::mapBins (int from, int to) noexcept
{
    constexpr int last = binCount - 1;
    // magnitudeSum and frequencySum are all zero before the first bin: the
    // synthesis clears each bin once it has used it.
    const double a = 0.08 + 0.85 * (double)pendingGlide;
    const double* target = binTarget.data ();
    double* ratios = smoothedRatio.data ();
    for (int k = from; k < to; ++k)
    {
        const double ratio = a * ratios[k] + (1.0 - a) * target[k];
        ratios[k] = ratio;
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
    // The frame's first sample (window weight 0) belonged to the output this call has already read;
    // the second, read on the next call, comes straight from the spectrum, the rest from the inverse
    // transform on the next call.
    overlapBase = readPosition == 0 ? frameSize - 1 : readPosition - 1;
    const float second = fft.inverseAt (spectrumRe.data (), spectrumIm.data (), 1);
    outputAccumulator[(size_t)readPosition] += second * window[1] * overlapGain;
    inversePending = true;
}

void PitchCorrectionVocoder::inverseFrame () noexcept
{
    inversePending = false;
    // The inverse divides by the frame size, so an unchanged spectrum returns the windowed frame.
    fft.inverse (spectrumRe.data (), spectrumIm.data (), timeBuffer.data ());
    overlapNext = 2;
    addOverlap (overlapFirst);
}

void PitchCorrectionVocoder::addOverlap (int count) noexcept
{
    overlapNext = spectralMath::addWindowedOverlap (timeBuffer.data (), window.data (), outputAccumulator.data (), frameSize,
                                                    overlapBase, overlapNext, count, overlapGain);
}
} // namespace kelvo
