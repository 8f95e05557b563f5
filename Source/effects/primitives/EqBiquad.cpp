/*
 * Turns frequency, gain and width settings into biquad coefficients and evaluates the resulting
 * response. The two shelf designers share shelfTerms, and each designer divides by its own a0, so
 * the per-sample code needs no division.
 */
#include "effects/primitives/EqBiquad.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace kelvo
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

struct ShelfTerms
{
    double a, cosW, beta;
};

ShelfTerms shelfTerms (double sampleRate, double frequencyHz, double gainDb, double slope)
{
    // Dividing by 40 makes a the square root of the linear gain, which the formulas apply twice:
    // +12 dB gives a = 1.995 and a * a = 3.98.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double f = std::min (std::max (frequencyHz, 20.0), 0.45 * sampleRate);
    const double s = std::min (std::max (slope, 0.1), 4.0);
    const double w = twoPi * f / sampleRate;
    // Slopes above 1 can turn the last root's argument negative: slope 4 with a = 3 gives 3.333 *
    // -0.75 + 2 = -0.5. The floor at 0 prevents a NaN there.
    const double beta =
        2.0 * std::sqrt (a) * (std::sin (w) / 2.0) * std::sqrt (std::max ((a + 1.0 / a) * (1.0 / s - 1.0) + 2.0, 0.0));
    return {a, std::cos (w), beta};
}
} // namespace

double EqBiquad::magnitudeAt (double frequencyHz, double sampleRate) const noexcept
{
    // z1 is a one-sample delay at this frequency, so only the coefficients matter and the memories
    // are not touched.
    const std::complex<double> z1 = std::polar (1.0, -twoPi * frequencyHz / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    return std::abs ((b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

double eqFrequencyHz (double percent) noexcept
{
    const double p = std::min (std::max (percent, 0.0), 100.0);
    // 1.30103 is log10 (20) and 0.03 * p spans three decades, so 50 % gives about 632 Hz.
    return std::pow (10.0, 0.03 * p + 1.30103);
}

void designPeakingBiquad (EqBiquad& section, double sampleRate, double frequencyHz, double gainDb, double q) noexcept
{
    const double a = std::pow (10.0, gainDb / 40.0);
    const double f = std::min (std::max (frequencyHz, 20.0), 0.45 * sampleRate);
    const double w = twoPi * f / sampleRate;
    const double alpha = std::sin (w) / (2.0 * std::max (q, 0.1));
    const double a0 = std::max (1.0 + alpha / a, 1e-12);
    section.b0 = (1.0 + alpha * a) / a0;
    section.b1 = -2.0 * std::cos (w) / a0;
    section.a1 = section.b1;
    section.b2 = (1.0 - alpha * a) / a0;
    section.a2 = (1.0 - alpha / a) / a0;
}

void designLowShelfBiquad (EqBiquad& section, double sampleRate, double frequencyHz, double gainDb,
                           double slope) noexcept
{
    const auto [a, c, beta] = shelfTerms (sampleRate, frequencyHz, gainDb, slope);
    const double a0 = std::max ((a + 1.0) + (a - 1.0) * c + beta, 1e-12);
    section.b0 = a * ((a + 1.0) - (a - 1.0) * c + beta) / a0;
    section.b1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * c) / a0;
    section.b2 = a * ((a + 1.0) - (a - 1.0) * c - beta) / a0;
    section.a1 = -2.0 * ((a - 1.0) + (a + 1.0) * c) / a0;
    section.a2 = ((a + 1.0) + (a - 1.0) * c - beta) / a0;
}

void designHighShelfBiquad (EqBiquad& section, double sampleRate, double frequencyHz, double gainDb,
                            double slope) noexcept
{
    // Mirrors the low shelf: every c term changes sign, and b1 and a1 are negated as well.
    const auto [a, c, beta] = shelfTerms (sampleRate, frequencyHz, gainDb, slope);
    const double a0 = std::max ((a + 1.0) - (a - 1.0) * c + beta, 1e-12);
    section.b0 = a * ((a + 1.0) + (a - 1.0) * c + beta) / a0;
    section.b1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * c) / a0;
    section.b2 = a * ((a + 1.0) + (a - 1.0) * c - beta) / a0;
    section.a1 = 2.0 * ((a - 1.0) - (a + 1.0) * c) / a0;
    section.a2 = ((a + 1.0) - (a - 1.0) * c - beta) / a0;
}

namespace eqMath
{
double gainFromDb (double dB) noexcept
{
    // A NaN level fails the comparison and also yields 0.
    return dB > -100.0 ? std::pow (10.0, dB / 20.0) : 0.0;
}
} // namespace eqMath

} // namespace kelvo
