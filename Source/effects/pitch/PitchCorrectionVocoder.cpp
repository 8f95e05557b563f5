#include "effects/pitch/PitchCorrectionVocoder.h"

#include "effects/pitch/PitchCorrectionEffectEngines.h"
#include "effects/primitives/PhaseMath.h"

#include <algorithm>
#include <cmath>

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
}

void PitchCorrectionVocoder::reset () noexcept
{
    std::fill (inputRing.begin (), inputRing.end (), 0.0f);
    std::fill (outputAccumulator.begin (), outputAccumulator.end (), 0.0f);
    std::fill (previousPhase.begin (), previousPhase.end (), 0.0);
    std::fill (synthesisPhase.begin (), synthesisPhase.end (), 0.0);
    std::fill (smoothedRatio.begin (), smoothedRatio.end (), 1.0);
    writePosition = readPosition = 0;
    hopCounter = sampleCounter = 0;
    runningEnergy = 0.0f;
    peaksFound = 0;
}

float PitchCorrectionVocoder::process (float input, int key, int scaleIndex, float strength, float threshold,
                                       int regionWidth, float glide, float transientSensitivity) noexcept
{
    const float out = outputAccumulator[(size_t)readPosition];
    outputAccumulator[(size_t)readPosition] = 0.0f;
    inputRing[(size_t)writePosition] = input;
    writePosition = (writePosition + 1) % frameSize;
    readPosition = writePosition;
    ++hopCounter;
    if (sampleCounter < frameSize)
        ++sampleCounter;

    if (sampleCounter >= frameSize && hopCounter >= hopSize)
    {
        hopCounter = 0;
        processFrame (key, scaleIndex, std::clamp (strength, 0.0f, 1.0f), std::clamp (threshold, 0.0f, 1.0f),
                      std::clamp (regionWidth, 2, 48), std::clamp (glide, 0.0f, 1.0f),
                      std::clamp (transientSensitivity, 0.0f, 1.0f));
    }
    return out;
}

void PitchCorrectionVocoder::processFrame (int key, int scaleIndex, float strength, float threshold, int regionWidth,
                                           float glide, float transientSensitivity) noexcept
{
    constexpr int last = binCount - 1;

    for (int n = 0; n < frameSize; ++n)
        timeBuffer[(size_t)n] =
            Complex (inputRing[(size_t)((writePosition + n) % frameSize)] * window[(size_t)n], 0.0f);
    fft.perform (timeBuffer.data (), spectrum.data (), false);

    float sum = 0.0f, maximum = 0.0f;
    for (int k = 0; k < binCount; ++k)
    {
        const auto& x = spectrum[(size_t)k];
        const float m = std::hypot (x.real (), x.imag ());
        binMagnitude[(size_t)k] = m;
        const double phase = std::atan2 ((double)x.imag (), (double)x.real ());
        const double deviation = phaseMath::wrapToPi (phase - previousPhase[(size_t)k] - (double)k * halfPi);
        previousPhase[(size_t)k] = phase;
        trueBin[(size_t)k] = (double)k + deviation / halfPi;
        sum += m;
        maximum = std::max (maximum, m);
    }

    // Up to twelve peaks; a full list keeps the strongest (a tie does not displace).
    peaksFound = 0;
    const float floor = (0.02f + 0.3f * threshold) * maximum;
    for (int k = 2; k <= 509; ++k)
    {
        const float m = binMagnitude[(size_t)k];
        if (!(m >= floor && m > binMagnitude[(size_t)(k - 1)] && m >= binMagnitude[(size_t)(k + 1)]))
            continue;
        const double hz = std::max (trueBin[(size_t)k] * sampleRate / frameSize, 20.0);
        const double note = 12.0 * std::log2 (hz / 440.0) + 69.0;
        const int allowed = nearestScaleNote (note, key, scaleIndex);
        const double ratio = std::pow (440.0 * std::pow (2.0, (allowed - 69) / 12.0) / hz, (double)strength);
        const Peak peak{k, m, ratio};
        if (peaksFound < maxPeaks)
        {
            peakList[(size_t)peaksFound++] = peak;
            continue;
        }
        int weakest = 0;
        for (int i = 1; i < maxPeaks; ++i)
            if (peakList[(size_t)i].magnitude < peakList[(size_t)weakest].magnitude)
                weakest = i;
        if (m > peakList[(size_t)weakest].magnitude)
            peakList[(size_t)weakest] = peak;
    }

    const float h = transientSensitivity;
    const bool transient = h > 0.001f && runningEnergy > 0.0f && sum > ((1.0f - h) * 1.8f + 1.18f) * runningEnergy;
    runningEnergy = 0.75f * runningEnergy + 0.25f * sum;

    std::fill (magnitudeSum.begin (), magnitudeSum.end (), 0.0);
    std::fill (frequencySum.begin (), frequencySum.end (), 0.0);
    const double a = 0.08 + 0.85 * (double)glide;
    for (int k = 0; k < binCount; ++k)
    {
        double target = 1.0;
        if (!transient && peaksFound > 0)
        {
            int nearest = -1, nearestDistance = regionWidth + 1;
            for (int i = 0; i < peaksFound; ++i)
            {
                const int distance = std::abs (k - peakList[(size_t)i].bin);
                if (distance < nearestDistance)
                    nearest = i, nearestDistance = distance;
            }
            if (nearest >= 0)
                target = peakList[(size_t)nearest].ratio;
        }
        auto& ratio = smoothedRatio[(size_t)k];
        ratio = a * ratio + (1.0 - a) * target;
        const long j = std::lround ((double)k * ratio);
        if (j < 0 || j > last)
            continue;
        const double m = binMagnitude[(size_t)k];
        magnitudeSum[(size_t)j] += m; // also each target bin's frequency weight
        frequencySum[(size_t)j] += ratio * trueBin[(size_t)k] * m;
    }

    std::fill (spectrum.begin (), spectrum.end (), Complex (0.0f, 0.0f));
    for (int j = 0; j < binCount; ++j)
    {
        const double m = magnitudeSum[(size_t)j];
        if (m <= 1e-8)
            continue;
        synthesisPhase[(size_t)j] += frequencySum[(size_t)j] / std::max (m, 1e-8) * halfPi;
        const double p = synthesisPhase[(size_t)j];
        spectrum[(size_t)j] = Complex ((float)(m * std::cos (p)), (float)(m * std::sin (p)));
        if (j >= 1 && j < last)
            spectrum[(size_t)(frameSize - j)] = std::conj (spectrum[(size_t)j]);
    }

    // The inverse divides by the frame size, so an unchanged spectrum returns the windowed frame.
    fft.perform (spectrum.data (), timeBuffer.data (), true);

    // Squared Hann windows at a quarter-frame hop sum to 1.5; 2/3 brings the pair to unity gain.
    for (int n = 0; n < frameSize; ++n)
        outputAccumulator[(size_t)((readPosition + n) % frameSize)] +=
            timeBuffer[(size_t)n].real () * window[(size_t)n] * (2.0f / 3.0f);
}
} // namespace kelvo
