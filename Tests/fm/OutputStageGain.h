#pragma once

// Gain of the voice output stage of the default sound (tone 65 %, filter cutoff
// 100 %, no resonance) for a steady sine, from the filters' transfer functions.
#include <algorithm>
#include <cmath>
#include <complex>

namespace kelvo::test
{
inline double defaultOutputStageGain (double hz, double sampleRate)
{
    constexpr double pi = 3.14159265358979323846;
    const double w = 2.0 * pi * hz / sampleRate;

    const double toneCutoff = std::pow (0.65, 1.6) * 12000.0 + 500.0;
    const double c = std::exp (-2.0 * pi * toneCutoff / sampleRate);
    const double toneGain = (1.0 - c) / std::abs (std::complex<double> (1.0, 0.0) - c * std::polar (1.0, -w));

    // The trapezoidal state-variable low-pass is the bilinear image of
    // 1 / (s^2 + k s + 1) with the cutoff prewarped: s = j tan(w / 2) / g.
    const double fc = std::min (17000.0 + 40.0, 0.245 * sampleRate);
    const double g = std::tan (pi * fc / sampleRate);
    const double omega = std::tan (w / 2.0) / g;
    const double k = 2.0;
    const double filterGain = 1.0 / std::sqrt ((1.0 - omega * omega) * (1.0 - omega * omega) + k * k * omega * omega);

    return toneGain * filterGain;
}
} // namespace kelvo::test
