/*
 * Makes test sines and measures frequency and level in rendered audio. One analysis searches a
 * 65536-point spectrum for the strongest peak; the other correlates with a single known frequency
 * and returns its level. Both apply a Hann window, and their start argument lets a caller skip an
 * effect's settling time.
 */
#pragma once

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

namespace kelvo::test
{
constexpr double pitchPi = 3.141592653589793;

inline std::vector<float> sineWave (double hz, double rate, int samples, float level = 0.5f)
{
    std::vector<float> x ((size_t)samples);
    for (int n = 0; n < samples; ++n)
        x[(size_t)n] = level * (float)std::sin (2.0 * pitchPi * hz * n / rate);
    return x;
}

inline double noteHz (double note)
{
    // Note 69 is 440 Hz and 12 notes make an octave, so 57 gives 220; fractional notes work too.
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

// Frequency of the strongest component between loHz and hiHz in the 65536
// samples from `start` (Hann window, parabolic peak interpolation).
inline double dominantFrequency (const std::vector<float>& x, size_t start, double rate, double loHz = 20.0,
                                 double hiHz = 10000.0)
{
    constexpr int order = 16, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> buffer (2 * (size_t)size, 0.0f);
    // Input that ends early leaves the rest of the buffer at zero.
    for (int n = 0; n < size && start + (size_t)n < x.size (); ++n)
        buffer[(size_t)n] = x[start + (size_t)n] * (float)(0.5 - 0.5 * std::cos (2.0 * pitchPi * n / size));
    fft.performFrequencyOnlyForwardTransform (buffer.data (), true);
    // These limits keep the bins on both sides of the peak inside the spectrum for the
    // interpolation below.
    const int lo = std::max (2, (int)(loHz * size / rate)), hi = std::min (size / 2 - 2, (int)(hiHz * size / rate));
    int best = lo;
    for (int k = lo; k <= hi; ++k)
        if (buffer[(size_t)k] > buffer[(size_t)best])
            best = k;
    const double a = std::log (buffer[(size_t)best - 1] + 1e-20), b = std::log (buffer[(size_t)best] + 1e-20),
                 c = std::log (buffer[(size_t)best + 1] + 1e-20);
    // The parabola through three log magnitudes moves the peak toward the larger neighbour: logs
    // 1, 3, 2 give +0.167 bin. At 44100 Hz a bin is about 0.67 Hz.
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return ((double)best + offset) * rate / size;
}

// Amplitude of the component at `hz` in x[start .. start + length) (Hann-windowed
// single-bin DFT, scaled so that a sine of amplitude 1 gives about 1).
inline double componentAmplitude (const std::vector<float>& x, size_t start, size_t length, double hz, double rate)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (size_t n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pitchPi * (double)n / (double)length);
        const double v = x[start + n] * w;
        re += v * std::cos (2.0 * pitchPi * hz * (double)n / rate);
        im -= v * std::sin (2.0 * pitchPi * hz * (double)n / rate);
        windowSum += w;
    }
    // A sine of amplitude A correlates to about A * windowSum / 2, hence the factor 2; hypot makes
    // the result independent of phase.
    return 2.0 * std::hypot (re, im) / windowSum;
}
} // namespace kelvo::test
