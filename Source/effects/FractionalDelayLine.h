/*
 * Reads a ring buffer at fractional delays and blends dry with wet at constant power. The two
 * time-based reads convert to samples with the stored sampleRate and end in readSamples, so that
 * field must match the rate the line runs at.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvo
{
// Circular delay line read with four-point Catmull-Rom interpolation.
struct FractionalDelayLine
{
    std::vector<float> samples;
    int writeIndex = 0;
    double sampleRate = 44100.0;

    void clear() noexcept
    {
        std::fill (samples.begin(), samples.end(), 0.0f);
        writeIndex = 0;
    }

    float read (double seconds) const noexcept { return readSamples (seconds * sampleRate); }
    float readMilliseconds (double ms) const noexcept { return readSamples (ms * 0.001 * sampleRate); }

    float readSamples (double d) const noexcept
    {
        if (samples.empty())
            return 0.0f;
        const int n = (int) samples.size();
        // The lower limit keeps the newer neighbour p0 from passing writeIndex; the upper one
        // leaves room for y2, two samples further back.
        if (d < 1.0)
            d = 1.0;
        if (d > (double) (n - 4))
            d = (double) (n - 4);
        const int i = (int) d;
        const double t = d - (double) i;
        auto at = [&] (int k) { return (double) samples[(size_t) (((k % n) + n) % n)]; };
        const double p0 = at (writeIndex - i + 1), y0 = at (writeIndex - i), y1 = at (writeIndex - i - 1),
                     y2 = at (writeIndex - i - 2);
        // A delay of 10.25 gives i = 10 and t = 0.25, a quarter of the way from y0 to y1. The
        // cubic returns y0 exactly at t = 0 and approaches y1 as t nears 1.
        const double c1 = 0.5 * (y1 - p0);
        const double c2 = p0 - 2.5 * y0 + 2.0 * y1 - 0.5 * y2;
        const double c3 = 1.5 * y0 - 0.5 * p0 - 1.5 * y1 + 0.5 * y2;
        return (float) (((c3 * t + c2) * t + c1) * t + y0);
    }
};

inline void equalPowerMix (float dryL, float dryR, float wetL, float wetR, float mix, float& outL, float& outR) noexcept
{
    // Cosine and sine of one angle keep the squared gains summing to 1: mix 0.5 gives about 0.707
    // each.
    const float a = std::clamp (mix, 0.0f, 1.0f) * 1.5707964f;
    const float c = std::cos (a), s = std::sin (a);
    const float l = s * wetL + c * dryL;
    const float r = s * wetR + c * dryR;
    outL = l;
    outR = r;
}
} // namespace kelvo
