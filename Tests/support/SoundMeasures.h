#pragma once

// Measures of a stereo render that a listener's judgement rests on: the
// integrated loudness (ITU-R BS.1770-4: K-weighting, 400 ms blocks with 75 %
// overlap, an absolute gate at -70 LUFS and a relative gate 10 LU below the
// absolute-gated level), the side signal against the mid, and how far one
// render lies from another. Plain arithmetic on sample vectors, shared by the
// factory bank's test and the sound-check tool.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace kelvo::measure
{
constexpr double silenceDb = -300.0;

inline double gainToDb (double gain)
{
    return gain > 1.0e-15 ? 20.0 * std::log10 (gain) : silenceDb;
}

// A second-order section, direct form I in double precision.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The two stages of the K-weighting at any sample rate, from their analogue
// prototypes (the standard lists the 48 kHz coefficients these give): a
// high shelf of about +4 dB modelling the head, then the revised low-frequency
// B-curve, a second-order high-pass near 38 Hz.
inline Biquad kWeightingShelf (double sampleRate)
{
    constexpr double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan (M_PI * f0 / sampleRate);
    const double vh = std::pow (10.0, gainDb / 20.0);
    const double vb = std::pow (vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = (vh + vb * k / q + k * k) / a0;
    f.b1 = 2.0 * (k * k - vh) / a0;
    f.b2 = (vh - vb * k / q + k * k) / a0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

inline Biquad kWeightingHighPass (double sampleRate)
{
    constexpr double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan (M_PI * f0 / sampleRate);
    const double a0 = 1.0 + k / q + k * k;
    Biquad f;
    f.b0 = 1.0;
    f.b1 = -2.0;
    f.b2 = 1.0;
    f.a1 = 2.0 * (k * k - 1.0) / a0;
    f.a2 = (1.0 - k / q + k * k) / a0;
    return f;
}

// Integrated loudness in LUFS of a stereo signal (both channels weighted 1);
// silenceDb when no block passes the absolute gate.
inline double integratedLoudness (const std::vector<float>& left, const std::vector<float>& right, double sampleRate)
{
    constexpr double absoluteGate = -70.0, relativeGate = -10.0, offset = -0.691;
    const size_t n = std::min (left.size (), right.size ());
    const auto blockLength = (size_t)std::lround (0.4 * sampleRate);
    const auto step = (size_t)std::lround (0.1 * sampleRate);
    if (n < blockLength)
        return silenceDb;

    // Per 100 ms step: the summed K-weighted mean squares of both channels.
    const std::vector<float>* channels[] = {&left, &right};
    std::vector<double> energy (n / step, 0.0);
    for (const auto* channel : channels)
    {
        auto shelf = kWeightingShelf (sampleRate);
        auto highPass = kWeightingHighPass (sampleRate);
        for (size_t i = 0; i < energy.size () * step; ++i)
        {
            const double y = highPass.process (shelf.process ((double)(*channel)[i]));
            energy[i / step] += y * y;
        }
    }
    const size_t stepsPerBlock = blockLength / step;
    std::vector<double> blocks; // mean square of each 400 ms block
    for (size_t first = 0; first + stepsPerBlock <= energy.size (); ++first)
    {
        double sum = 0.0;
        for (size_t s = first; s < first + stepsPerBlock; ++s)
            sum += energy[s];
        blocks.push_back (sum / (double)(stepsPerBlock * step));
    }
    const auto loudness = [offset] (double meanSquare)
    { return meanSquare > 0.0 ? offset + 10.0 * std::log10 (meanSquare) : -std::numeric_limits<double>::infinity (); };
    const auto gatedMean = [&] (double gate, double& mean)
    {
        double sum = 0.0;
        int count = 0;
        for (double z : blocks)
            if (loudness (z) > gate)
            {
                sum += z;
                ++count;
            }
        mean = count > 0 ? sum / count : 0.0;
        return count;
    };
    double mean = 0.0;
    if (gatedMean (absoluteGate, mean) == 0)
        return silenceDb;
    const double gate = loudness (mean) + relativeGate;
    if (gatedMean (std::max (gate, absoluteGate), mean) == 0)
        return silenceDb;
    return loudness (mean);
}

// The side signal (L-R)/2 against the mid (L+R)/2 over samples from..to, in
// dB: 0 for two unrelated channels, silenceDb for a mono signal.
inline double sideToMidDb (const std::vector<float>& left, const std::vector<float>& right, size_t from, size_t to)
{
    double mid = 0.0, side = 0.0;
    to = std::min ({to, left.size (), right.size ()});
    for (size_t i = from; i < to; ++i)
    {
        const double m = 0.5 * ((double)left[i] + right[i]);
        const double s = 0.5 * ((double)left[i] - right[i]);
        mid += m * m;
        side += s * s;
    }
    if (side <= 0.0)
        return silenceDb;
    if (mid <= 0.0)
        return -silenceDb;
    return 10.0 * std::log10 (side / mid);
}

// How far a variant lies from a render: the RMS of their difference against
// the RMS of the render, both channels, in dB. silenceDb when they are equal.
inline double differenceDb (const std::vector<float>& renderLeft, const std::vector<float>& renderRight,
                            const std::vector<float>& variantLeft, const std::vector<float>& variantRight)
{
    const size_t n = std::min ({renderLeft.size (), renderRight.size (), variantLeft.size (), variantRight.size ()});
    double difference = 0.0, render = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double dl = (double)renderLeft[i] - variantLeft[i];
        const double dr = (double)renderRight[i] - variantRight[i];
        difference += dl * dl + dr * dr;
        render += (double)renderLeft[i] * renderLeft[i] + (double)renderRight[i] * renderRight[i];
    }
    if (difference <= 0.0)
        return silenceDb;
    if (render <= 0.0)
        return -silenceDb;
    return 10.0 * std::log10 (difference / render);
}
} // namespace kelvo::measure
