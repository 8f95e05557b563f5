#include "effects/pitch/PitchShiftVocoder.h"

#include "effects/pitch/SpectralMath.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
using phaseMath::pi;
using phaseMath::twoPi;

// 2 pi times the hop: the phase a bin-centred partial of bin 1 turns through
// per hop is this over the frame size.
constexpr double twoPiHop = 804.247719318987;
} // namespace

PitchShiftVocoder::PitchShiftVocoder ()
{
    for (int n = 0; n < frameSize; ++n)
        window[(size_t)n] = (float)(0.5 - 0.5 * std::cos (twoPi * (double)n / (double)(frameSize - 1)));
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
    ringPosition = 0;
    outputPosition = 0;
    hopCounter = 0;
    fillCount = 0;
    previousEnergy = 0.0f;
    synthesisPending = false;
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

    ++hopCounter;
    if (fillCount < frameSize)
        ++fillCount;

    if (fillCount >= frameSize && hopCounter >= hopSize)
    {
        hopCounter = 0;
        analyseFrame ((double)semitones, std::clamp (phaseLock, 0.0f, 1.0f), std::clamp (spectralSmooth, 0.0f, 1.0f),
                      std::clamp (transientReset, 0.0f, 1.0f), std::clamp (formantAmount, 0.0f, 1.0f),
                      std::clamp (envelopeWidth, 1, maxEnvelopeWidth));
    }
    return out;
}

void PitchShiftVocoder::analyseFrame (double semitones, float lock, float smooth, float transientReset, float formant,
                                      int width) noexcept
{
    constexpr int last = binCount - 1;
    const double ratio = std::pow (2.0, semitones / 12.0);

    // Analysis of the last frame, oldest sample first.
    {
        const int firstPart = frameSize - ringPosition;
        const float* ring = inputRing.data ();
        const float* w = window.data ();
        float* frame = timeBuffer.data ();
        for (int n = 0; n < firstPart; ++n)
            frame[n] = ring[ringPosition + n] * w[n];
        for (int n = firstPart; n < frameSize; ++n)
            frame[n] = ring[n - firstPart] * w[n];
    }
    fft.forward (timeBuffer.data (), spectrumRe.data (), spectrumIm.data ());

    float total = 0.0f;
    {
        const float* re = spectrumRe.data ();
        const float* im = spectrumIm.data ();
        float* mag = magnitude.data ();
        for (int k = 0; k < binCount; ++k)
            mag[k] = std::sqrt (re[k] * re[k] + im[k] * im[k]);
        for (int k = 0; k < binCount; ++k)
            total += mag[k];
    }

    {
        const float* mag = magnitude.data ();
        float* out = smoothedMagnitude.data ();
        auto m = [mag] (int i) { return mag[std::clamp (i, 0, binCount - 1)]; };
        auto smoothAt = [&] (int k, float neighbours) { out[k] = (1.0f - smooth) * mag[k] + smooth * neighbours; };
        for (int k : {0, 1})
            smoothAt (k, (m (k - 2) + m (k - 1) + 2.0f * m (k) + m (k + 1) + m (k + 2)) / 6.0f);
        for (int k = 2; k < binCount - 2; ++k)
            smoothAt (k, (mag[k - 2] + mag[k - 1] + 2.0f * mag[k] + mag[k + 1] + mag[k + 2]) / 6.0f);
        for (int k : {binCount - 2, binCount - 1})
            smoothAt (k, (m (k - 2) + m (k - 1) + 2.0f * m (k) + m (k + 1) + m (k + 2)) / 6.0f);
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
            logEnvelope[(size_t)k] = std::log (std::max (envelope[(size_t)k], 1e-6f));
        }
    }

    const bool transient = transientReset > 0.001f && previousEnergy > 0.0f &&
                           total > ((1.0f - transientReset) * 1.85f + 1.15f) * previousEnergy;
    previousEnergy = 0.75f * previousEnergy + 0.25f * total;

    // targetMagnitude, targetFrequency and sourcePhase are all zero here: the
    // loop after this one clears each bin once it has used it.
    for (int k = 0; k < binCount; ++k)
    {
        const double phase = spectralMath::atan2 ((double)spectrumIm[(size_t)k], (double)spectrumRe[(size_t)k]);
        const double deviation = phaseMath::wrapToPi (phase - lastPhase[(size_t)k] - (double)k * twoPiHop / frameSize);
        lastPhase[(size_t)k] = phase;
        const double trueBin = (double)k + deviation * frameSize / twoPiHop;

        const long target = spectralMath::roundedIndex ((double)k * ratio, last);
        if (target < 0)
            continue;
        const auto t = (size_t)target;

        double amount = smoothedMagnitude[(size_t)k];
        if (formantOn)
            amount *= std::exp (formant * (logEnvelope[t] - logEnvelope[(size_t)k]));

        targetMagnitude[t] += amount;
        targetFrequency[t] += trueBin * ratio * amount;
        sourcePhase[t] = phase;
    }

    for (int t = 0; t < binCount; ++t)
    {
        const double amount = targetMagnitude[(size_t)t];
        const double frequency = targetFrequency[(size_t)t], source = sourcePhase[(size_t)t];
        targetMagnitude[(size_t)t] = targetFrequency[(size_t)t] = sourcePhase[(size_t)t] = 0.0;
        if (amount <= 1e-8)
        {
            outputMagnitude[(size_t)t] = 0.0f;
            outputPhase[(size_t)t] = 0.0f;
            continue;
        }
        if (transient)
            synthesisPhase[(size_t)t] = source;
        else
            synthesisPhase[(size_t)t] += frequency / std::max (amount, 1e-8) * twoPiHop / frameSize;
        outputPhase[(size_t)t] = (float)(lock * source + (1.0 - lock) * synthesisPhase[(size_t)t]);
        outputMagnitude[(size_t)t] = (float)amount;
    }
    synthesisPending = true;
}

void PitchShiftVocoder::synthesiseFrame () noexcept
{
    synthesisPending = false;
    for (int t = 0; t < binCount; ++t)
    {
        const float a = outputMagnitude[(size_t)t];
        if (a == 0.0f)
        {
            spectrumRe[(size_t)t] = spectrumIm[(size_t)t] = 0.0f;
            continue;
        }
        double s = 0.0, c = 0.0;
        spectralMath::sinCos ((double)outputPhase[(size_t)t], s, c);
        spectrumRe[(size_t)t] = a * (float)c;
        spectrumIm[(size_t)t] = a * (float)s;
    }

    // The inverse divides by the frame size, so an unchanged spectrum returns the windowed frame.
    fft.inverse (spectrumRe.data (), spectrumIm.data (), timeBuffer.data ());

    // Squared Hann windows at a quarter-frame hop sum to 1.5; 2/3 brings the pair to unity gain. The
    // frame's first sample (window weight 0) belonged to the output this call has already read; the
    // rest starts at the read position.
    const int base = outputPosition - 1;
    const float* frame = timeBuffer.data ();
    const float* w = window.data ();
    float* acc = outputAccumulator.data ();
    const int firstPart = std::min (frameSize - outputPosition, frameSize - 1); // samples 1 .. firstPart before the wrap
    for (int n = 1; n <= firstPart; ++n)
        acc[base + n] += frame[n] * w[n] * 0.6666667f;
    for (int n = firstPart + 1; n < frameSize; ++n)
        acc[base + n - frameSize] += frame[n] * w[n] * 0.6666667f;
}
} // namespace kelvo
