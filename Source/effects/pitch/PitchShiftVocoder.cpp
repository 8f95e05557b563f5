#include "effects/pitch/PitchShiftVocoder.h"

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
}

float PitchShiftVocoder::processSample (float input, float semitones, float phaseLock, float spectralSmooth,
                                        float transientReset, float formantAmount, int envelopeWidth) noexcept
{
    const float out = outputAccumulator[(size_t)outputPosition];
    outputAccumulator[(size_t)outputPosition] = 0.0f;
    inputRing[(size_t)ringPosition] = input;
    ringPosition = (ringPosition + 1) % frameSize;
    outputPosition = (outputPosition + 1) % frameSize;

    ++hopCounter;
    if (fillCount < frameSize)
        ++fillCount;

    if (fillCount >= frameSize && hopCounter >= hopSize)
    {
        hopCounter = 0;
        processFrame ((double)semitones, std::clamp (phaseLock, 0.0f, 1.0f), std::clamp (spectralSmooth, 0.0f, 1.0f),
                      std::clamp (transientReset, 0.0f, 1.0f), std::clamp (formantAmount, 0.0f, 1.0f),
                      std::clamp (envelopeWidth, 1, maxEnvelopeWidth));
    }
    return out;
}

void PitchShiftVocoder::processFrame (double semitones, float lock, float smooth, float transientReset, float formant,
                                      int width) noexcept
{
    constexpr int last = binCount - 1;
    const double ratio = std::pow (2.0, semitones / 12.0);

    // Analysis of the last frame, oldest sample first.
    for (int n = 0; n < frameSize; ++n)
        timeBuffer[(size_t)n] = Complex (inputRing[(size_t)((ringPosition + n) % frameSize)] * window[(size_t)n], 0.0f);
    fft.perform (timeBuffer.data (), spectrum.data (), false);

    float total = 0.0f;
    for (int k = 0; k < binCount; ++k)
    {
        magnitude[(size_t)k] = std::hypot (spectrum[(size_t)k].real (), spectrum[(size_t)k].imag ());
        total += magnitude[(size_t)k];
    }

    for (int k = 0; k < binCount; ++k)
    {
        auto m = [this] (int i) { return magnitude[(size_t)std::clamp (i, 0, binCount - 1)]; };
        const float neighbours = (m (k - 2) + m (k - 1) + 2.0f * m (k) + m (k + 1) + m (k + 2)) / 6.0f;
        smoothedMagnitude[(size_t)k] = (1.0f - smooth) * magnitude[(size_t)k] + smooth * neighbours;
    }

    for (int k = 0; k < binCount; ++k)
    {
        const int from = std::max (k - width, 0), to = std::min (k + width, last);
        float sum = 0.0f;
        for (int i = from; i <= to; ++i)
            sum += smoothedMagnitude[(size_t)i];
        envelope[(size_t)k] = sum / (float)(to - from + 1);
    }

    const bool transient = transientReset > 0.001f && previousEnergy > 0.0f &&
                           total > ((1.0f - transientReset) * 1.85f + 1.15f) * previousEnergy;
    previousEnergy = 0.75f * previousEnergy + 0.25f * total;

    std::fill (targetMagnitude.begin (), targetMagnitude.end (), 0.0);
    std::fill (targetFrequency.begin (), targetFrequency.end (), 0.0);
    std::fill (sourcePhase.begin (), sourcePhase.end (), 0.0);
    for (int k = 0; k < binCount; ++k)
    {
        const double phase = std::atan2 ((double)spectrum[(size_t)k].imag (), (double)spectrum[(size_t)k].real ());
        const double deviation = phaseMath::wrapToPi (phase - lastPhase[(size_t)k] - (double)k * twoPiHop / frameSize);
        lastPhase[(size_t)k] = phase;
        const double trueBin = (double)k + deviation * frameSize / twoPiHop;

        const long target = std::lround ((double)k * ratio);
        if (target > last || target < 0)
            continue;
        const auto t = (size_t)target;

        double amount = smoothedMagnitude[(size_t)k];
        if (formant > 0.001f)
            amount *= std::pow (std::max (envelope[t], 1e-6f) / std::max (envelope[(size_t)k], 1e-6f), formant);

        targetMagnitude[t] += amount;
        targetFrequency[t] += trueBin * ratio * amount;
        sourcePhase[t] = phase;
    }

    std::fill (spectrum.begin (), spectrum.end (), Complex (0.0f, 0.0f));
    for (int t = 0; t < binCount; ++t)
    {
        const double amount = targetMagnitude[(size_t)t];
        if (amount <= 1e-8)
            continue;
        if (transient)
            synthesisPhase[(size_t)t] = sourcePhase[(size_t)t];
        else
            synthesisPhase[(size_t)t] += targetFrequency[(size_t)t] / std::max (amount, 1e-8) * twoPiHop / frameSize;
        const float p = (float)(lock * sourcePhase[(size_t)t] + (1.0 - lock) * synthesisPhase[(size_t)t]);
        const auto a = (float)amount;
        spectrum[(size_t)t] = Complex (a * std::cos (p), a * std::sin (p));
        if (t >= 1 && t < last)
            spectrum[(size_t)(frameSize - t)] = std::conj (spectrum[(size_t)t]);
    }

    // The inverse divides by the frame size, so an unchanged spectrum returns the windowed frame.
    fft.perform (spectrum.data (), timeBuffer.data (), true);

    // Squared Hann windows at a quarter-frame hop sum to 1.5; 2/3 brings the pair to unity gain.
    for (int n = 0; n < frameSize; ++n)
        outputAccumulator[(size_t)((outputPosition + n) % frameSize)] +=
            timeBuffer[(size_t)n].real () * window[(size_t)n] * 0.6666667f;
}
} // namespace kelvo
