#include "effects/pitch/PitchShiftVocoder.h"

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

// 2 pi times the hop: the phase a bin-centred partial of bin 1 turns through
// per hop is this over the frame size.
constexpr double twoPiHop = 804.247719318987;
// Squared Hann windows at a quarter-frame hop sum to 1.5; 2/3 brings the pair to unity gain.
constexpr float overlapGain = 0.6666667f;
} // namespace

PitchShiftVocoder::PitchShiftVocoder ()
{
    for (int n = 0; n < frameSize; ++n)
        window[(size_t)n] = (float)(0.5 - 0.5 * std::cos (twoPi * (double)n / (double)(frameSize - 1)));
    for (int k = 0; k < binCount; ++k)
        expectedAdvance[(size_t)k] = (double)k * twoPiHop / frameSize;
}

void PitchShiftVocoder::reset () noexcept
{
    std::fill (inputRing.begin (), inputRing.end (), 0.0f);
    std::fill (outputAccumulator.begin (), outputAccumulator.end (), 0.0f);
    std::fill (lastPhase.begin (), lastPhase.end (), 0.0);
    std::fill (synthesisPhase.begin (), synthesisPhase.end (), 0.0);
    std::fill (magnitude.begin (), magnitude.end (), 0.0f);
    std::fill (smoothedMagnitude.begin (), smoothedMagnitude.end (), 0.0f);
    std::fill (envelope.begin (), envelope.end (), 1.0f);
    std::fill (targetMagnitude.begin (), targetMagnitude.end (), 0.0);
    std::fill (targetFrequency.begin (), targetFrequency.end (), 0.0);
    std::fill (sourcePhase.begin (), sourcePhase.end (), 0.0);
    ringPosition = 0;
    outputPosition = 0;
    hopCounter = 0;
    fillCount = 0;
    previousEnergy = 0.0f;
    synthesisPending = inversePending = false;
    spreadTransform.reset ();
    overlapNext = frameSize;
}

float PitchShiftVocoder::processSample (float input, float semitones, float phaseLock, float spectralSmooth,
                                        float transientReset, float formantAmount, int envelopeWidth) noexcept
{
    const float out = outputAccumulator[(size_t)outputPosition];
    outputAccumulator[(size_t)outputPosition] = 0.0f;
    inputRing[(size_t)ringPosition] = input;
    if (++ringPosition == frameSize)
        ringPosition = 0;
    if (++outputPosition == frameSize)
        outputPosition = 0;

    if (synthesisPending)
        synthesiseFrame ();
    else if (inversePending)
        inverseFrame ();
    else if (overlapNext < frameSize)
        addOverlap (overlapStep);

    ++hopCounter;
    if (fillCount < frameSize)
        ++fillCount;

    if (fillCount >= frameSize && hopCounter >= hopSize)
    {
        hopCounter = 0;
        analyseFrame (input, (double)semitones, std::clamp (phaseLock, 0.0f, 1.0f),
                      std::clamp (spectralSmooth, 0.0f, 1.0f), std::clamp (transientReset, 0.0f, 1.0f),
                      std::clamp (formantAmount, 0.0f, 1.0f), std::clamp (envelopeWidth, 1, maxEnvelopeWidth));
    }
    else if (frameDueNext ())
    {
        spreadTransform.finish (ringFrame (), ringPosition);
        measureFrame ();
    }
    else if (frameDueInTwo ())
        spreadTransform.start (ringFrame (), ringPosition);
    return out;
}

void PitchShiftVocoder::measureFrame () noexcept
{
    spectralMath::binMagnitudes (spectrumRe.data (), spectrumIm.data (), magnitude.data (), binCount);
    float total = 0.0f;
    for (int k = 0; k < binCount; ++k)
        total += magnitude[(size_t)k];
    frameTotal = total;
    measurePhases (0, phasesBeforeTheHop);
}

void PitchShiftVocoder::analyseFrame (float input, double semitones, float lock, float smooth, float transientReset,
                                      float formant, int width) noexcept
{
    constexpr int last = binCount - 1;
    const double ratio = std::pow (2.0, semitones / 12.0);

    if (spreadTransform.hop (ringFrame (), ringPosition, std::isfinite (input)))
        measureFrame ();
    measurePhases (phasesBeforeTheHop, binCount);
    std::copy (binPhase.begin (), binPhase.end (), lastPhase.begin ());
    const float total = frameTotal;

    {
        const float* mag = magnitude.data ();
        float* out = smoothedMagnitude.data ();
        auto m = [mag] (int i) { return mag[std::clamp (i, 0, binCount - 1)]; };
        auto smoothAt = [&] (int k, float neighbours) { out[k] = (1.0f - smooth) * mag[k] + smooth * neighbours; };
        for (int k : {0, 1})
            smoothAt (k, (m (k - 2) + m (k - 1) + 2.0f * m (k) + m (k + 1) + m (k + 2)) / 6.0f);
        int k = 2;
#if defined(__SSE2__)
        {
            const __m128 keep = _mm_set1_ps (1.0f - smooth), blend = _mm_set1_ps (smooth);
            const __m128 two = _mm_set1_ps (2.0f), six = _mm_set1_ps (6.0f);
            for (; k + 3 < binCount - 2; k += 4)
            {
                const __m128 centre = _mm_loadu_ps (mag + k);
                __m128 sum = _mm_add_ps (_mm_loadu_ps (mag + k - 2), _mm_loadu_ps (mag + k - 1));
                sum = _mm_add_ps (sum, _mm_mul_ps (two, centre));
                sum = _mm_add_ps (sum, _mm_loadu_ps (mag + k + 1));
                sum = _mm_add_ps (sum, _mm_loadu_ps (mag + k + 2));
                _mm_storeu_ps (out + k,
                               _mm_add_ps (_mm_mul_ps (keep, centre), _mm_mul_ps (blend, _mm_div_ps (sum, six))));
            }
        }
#endif
        for (; k < binCount - 2; ++k)
            smoothAt (k, (mag[k - 2] + mag[k - 1] + 2.0f * mag[k] + mag[k + 1] + mag[k + 2]) / 6.0f);
        for (int e : {binCount - 2, binCount - 1})
            smoothAt (e, (m (e - 2) + m (e - 1) + 2.0f * m (e) + m (e + 1) + m (e + 2)) / 6.0f);
    }

    const bool formantOn = formant > 0.001f;
    if (formantOn)
    {
        // Mean over k - width .. k + width (cut at the ends) from running sums.
        envelopePrefix[0] = 0.0;
        for (int k = 0; k < binCount; ++k)
            envelopePrefix[(size_t)k + 1] = envelopePrefix[(size_t)k] + (double)smoothedMagnitude[(size_t)k];
        for (int k = 0; k < binCount; ++k)
        {
            const int from = std::max (k - width, 0), to = std::min (k + width, last);
            envelope[(size_t)k] = (float)((envelopePrefix[(size_t)to + 1] - envelopePrefix[(size_t)from]) /
                                          (double)(to - from + 1));
        }
        const float* e = envelope.data ();
        float* logE = logEnvelope.data ();
        int k = 0;
#if defined(__SSE2__)
        const __m128 least = _mm_set1_ps (1e-6f);
        for (; k + 1 < binCount; k += 2)
        {
            const __m128 pair = _mm_max_ps (_mm_loadl_pi (_mm_setzero_ps (), (const __m64*)(e + k)), least);
            _mm_storel_pi ((__m64*)(logE + k), _mm_cvtpd_ps (spectralMath::logPair (_mm_cvtps_pd (pair))));
        }
#endif
        for (; k < binCount; ++k)
            logE[k] = std::log (std::max (e[k], 1e-6f));
    }

    const bool transient = transientReset > 0.001f && previousEnergy > 0.0f &&
                           total > ((1.0f - transientReset) * 1.85f + 1.15f) * previousEnergy;
    previousEnergy = 0.75f * previousEnergy + 0.25f * total;

    pendingLock = lock;
    pendingTransient = transient;
    pendingRatio = ratio;
    pendingFormant = formantOn ? formant : 0.0f;
    placeFrame ();
    synthesisPending = true;
}

void PitchShiftVocoder::measurePhases (int from, int to) noexcept
{
    // Each bin's phase, and its true frequency (in bins) from the phase's
    // advance over the hop against a bin-centred partial's.
    {
        const float* re = spectrumRe.data ();
        const float* im = spectrumIm.data ();
        const double* lastP = lastPhase.data (); // the last frame's; the hop replaces it once every bin is measured
        double* phaseOut = binPhase.data ();
        double* trueOut = trueBin.data ();
        const double* advance = expectedAdvance.data ();
        int k = from;
#if defined(__SSE2__)
        // Two passes, each a short chain per pair, so that many pairs are in flight at once: the
        // phases, then their deviations from the expected advance.
        const int pairsEnd = from + ((to - from) & ~1);
        spectralMath::binPhasePairs (re, im, phaseOut, from, pairsEnd);
        const __m128d bins = _mm_set1_pd ((double)frameSize), hop = _mm_set1_pd (twoPiHop);
        for (; k < pairsEnd; k += 2)
        {
            const __m128d x = spectralMath::wrapToPiPair (_mm_sub_pd (
                _mm_sub_pd (_mm_loadu_pd (phaseOut + k), _mm_loadu_pd (lastP + k)), _mm_loadu_pd (advance + k)));
            const __m128d index = _mm_set_pd ((double)(k + 1), (double)k);
            _mm_storeu_pd (trueOut + k, _mm_add_pd (index, _mm_div_pd (_mm_mul_pd (x, bins), hop)));
        }
#endif
        for (; k < to; ++k)
        {
            const double phase = spectralMath::atan2 ((double)im[k], (double)re[k]);
            const double deviation = phaseMath::wrapToPi (phase - lastP[k] - advance[k]);
            phaseOut[k] = phase;
            trueOut[k] = (double)k + deviation * frameSize / twoPiHop;
        }
    }
}

void PitchShiftVocoder::placeFrame () noexcept
{
    constexpr int last = binCount - 1;
    const double ratio = pendingRatio;
    const float formant = pendingFormant;

    // Each bin moved to its shifted place. The places only grow with the bin,
    // so the first bin past the top ends the loops. targetMagnitude,
    // targetFrequency and sourcePhase are all zero here: the synthesis clears
    // each bin once it has used it.
    if (ratio != targetRatio)
    {
        targetRatio = ratio;
        for (int k = 0; k < binCount; ++k)
            targetOf[(size_t)k] = (int)spectralMath::roundedIndex ((double)k * ratio, last);
    }
    int end = 0;
    while (end < binCount && targetOf[(size_t)end] >= 0)
        ++end;

    // The exponent of each moved bin's formant factor, formant (log E[t] - log E[k]); the next call
    // raises e to it.
    if (formant > 0.0f)
    {
        float* factor = formantFactor.data ();
        const float* logE = logEnvelope.data ();
        for (int k = 0; k < end; ++k)
            factor[k] = formant * (logE[targetOf[(size_t)k]] - logE[k]);
    }
    placedEnd = end;
}

void PitchShiftVocoder::scatterFrame () noexcept
{
    const double ratio = pendingRatio;
    const float formant = pendingFormant;
    float* factor = formantFactor.data ();
    const int end = placedEnd;
    // The formant factor exp (formant (log E[t] - log E[k])) in single precision.
    if (formant > 0.0f)
    {
        int k = 0;
#if defined(__SSE2__)
        for (; k + 1 < end; k += 2)
        {
            const __m128d y = _mm_cvtps_pd (_mm_loadl_pi (_mm_setzero_ps (), (const __m64*)(factor + k)));
            _mm_storel_pi ((__m64*)(factor + k), _mm_cvtpd_ps (spectralMath::expPair (y)));
        }
#endif
        for (; k < end; ++k)
            factor[k] = std::exp (factor[k]);
    }
    for (int k = 0; k < end; ++k)
    {
        const auto t = (size_t)targetOf[(size_t)k];
        double amount = smoothedMagnitude[(size_t)k];
        if (formant > 0.0f)
            amount *= factor[k];

        targetMagnitude[t] += amount;
        targetFrequency[t] += trueBin[(size_t)k] * ratio * amount;
        sourcePhase[t] = binPhase[(size_t)k];
    }
}

void PitchShiftVocoder::synthesiseFrame () noexcept
{
    synthesisPending = false;
    scatterFrame ();
    const double lock = pendingLock;
    const bool transient = pendingTransient;
    double* amountOf = targetMagnitude.data ();
    double* frequencyOf = targetFrequency.data ();
    double* sourceOf = sourcePhase.data ();
    double* phaseOf = synthesisPhase.data ();
    float* re = spectrumRe.data ();
    float* im = spectrumIm.data ();
    int t = 0;
#if defined(__SSE2__)
    {
        const __m128d floor = _mm_set1_pd (1e-8), hop = _mm_set1_pd (twoPiHop), bins = _mm_set1_pd ((double)frameSize);
        const __m128d lockV = _mm_set1_pd (lock), freeV = _mm_set1_pd (1.0 - lock);
        const __m128d takeSource = _mm_castsi128_pd (_mm_set1_epi32 (transient ? -1 : 0));
        // Two bins' phases finished in double precision (the new phase where
        // the bin sounds, the old one elsewhere); the output phase passes
        // through single precision, as the stored spectrum does.
        auto finish = [&] (int at, __m128& a, __m128d& sounding) {
            const __m128d amount = _mm_loadu_pd (amountOf + at), frequency = _mm_loadu_pd (frequencyOf + at);
            const __m128d source = _mm_loadu_pd (sourceOf + at);
            _mm_storeu_pd (amountOf + at, _mm_setzero_pd ());
            _mm_storeu_pd (frequencyOf + at, _mm_setzero_pd ());
            _mm_storeu_pd (sourceOf + at, _mm_setzero_pd ());
            sounding = _mm_cmpgt_pd (amount, floor);
            const __m128d old = _mm_loadu_pd (phaseOf + at);
            const __m128d advanced = _mm_add_pd (
                old, _mm_div_pd (_mm_mul_pd (_mm_div_pd (frequency, _mm_max_pd (amount, floor)), hop), bins));
            const __m128d next = spectralMath::detail::select (takeSource, source, advanced);
            const __m128d phase = spectralMath::detail::select (sounding, next, old);
            _mm_storeu_pd (phaseOf + at, phase);
            a = _mm_cvtpd_ps (amount);
            return _mm_cvtps_pd (_mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (lockV, source), _mm_mul_pd (freeV, phase))));
        };
        // Two passes, each a short chain, so that many bins are in flight at once: the phases and
        // amounts, then the sines and cosines.
        double* heardPhase = outputPhase.data ();
        float* heardAmount = outputAmount.data ();
        const int quadsEnd = binCount & ~3;
        for (int at = 0; at < quadsEnd; at += 4)
        {
            __m128 a01, a23;
            __m128d sounding01, sounding23;
            const __m128d phase01 = finish (at, a01, sounding01), phase23 = finish (at + 2, a23, sounding23);
            const __m128 heard =
                _mm_shuffle_ps (_mm_castpd_ps (sounding01), _mm_castpd_ps (sounding23), _MM_SHUFFLE (2, 0, 2, 0));
            _mm_storeu_pd (heardPhase + at, phase01);
            _mm_storeu_pd (heardPhase + at + 2, phase23);
            // Silent lanes give zero.
            _mm_storeu_ps (heardAmount + at, _mm_and_ps (heard, _mm_movelh_ps (a01, a23)));
        }
        for (; t < quadsEnd; t += 4)
        {
            const __m128 a = _mm_loadu_ps (heardAmount + t);
            // No lane heard: every amount was stored as +0.
            if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_castps_si128 (a), _mm_setzero_si128 ()))) == 15)
            {
                _mm_storeu_ps (re + t, _mm_setzero_ps ());
                _mm_storeu_ps (im + t, _mm_setzero_ps ());
                continue;
            }
            __m128 sine, cosine;
            spectralMath::sinCosFloat4 (_mm_loadu_pd (heardPhase + t), _mm_loadu_pd (heardPhase + t + 2), sine, cosine);
            _mm_storeu_ps (re + t, _mm_mul_ps (a, cosine));
            _mm_storeu_ps (im + t, _mm_mul_ps (a, sine));
        }
    }
#endif
    for (; t < binCount; ++t)
    {
        const double amount = amountOf[t];
        const double frequency = frequencyOf[t], source = sourceOf[t];
        amountOf[t] = frequencyOf[t] = sourceOf[t] = 0.0;
        if (amount <= 1e-8)
        {
            re[t] = im[t] = 0.0f;
            continue;
        }
        if (transient)
            phaseOf[t] = source;
        else
            phaseOf[t] += frequency / std::max (amount, 1e-8) * twoPiHop / frameSize;
        const float outPhase = (float)(lock * source + (1.0 - lock) * phaseOf[t]);
        const float a = (float)amount;
        double s = 0.0, c = 0.0;
        spectralMath::sinCos ((double)outPhase, s, c);
        re[t] = a * (float)c;
        im[t] = a * (float)s;
    }

    // The frame's first sample (window weight 0) belonged to the output this call has already read;
    // the second, read on the next call, comes straight from the spectrum, the rest from the inverse
    // transform on the next call.
    overlapBase = outputPosition == 0 ? frameSize - 1 : outputPosition - 1;
    const float second = fft.inverseAt (spectrumRe.data (), spectrumIm.data (), 1);
    outputAccumulator[(size_t)outputPosition] += second * window[1] * overlapGain;
    inversePending = true;
}

void PitchShiftVocoder::inverseFrame () noexcept
{
    inversePending = false;
    // The inverse divides by the frame size, so an unchanged spectrum returns the windowed frame.
    fft.inverse (spectrumRe.data (), spectrumIm.data (), timeBuffer.data ());
    overlapNext = 2;
    addOverlap (overlapFirst);
}

void PitchShiftVocoder::addOverlap (int count) noexcept
{
    overlapNext = spectralMath::addWindowedOverlap (timeBuffer.data (), window.data (), outputAccumulator.data (), frameSize,
                                                    overlapBase, overlapNext, count, overlapGain);
}
} // namespace kelvo
