/*
 * Sweeps a chain of six first-order allpass stages per channel and blends the result with the
 * input. The LFO sets a corner frequency per channel, which becomes the coefficient for all six
 * stages, while the stage memories carry over from call to call.
 */
#include "effects/builtin/BuiltInPhaser.h"

#include <algorithm>
#include <cmath>

namespace kelvo
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

double allpassCoefficient (double hz, double sampleRate) noexcept
{
    // Each stage turns the phase by 90 degrees at hz, so six add up to 540 and oppose the dry
    // signal there, cutting a notch at mix 0.5.
    const double t = std::tan (pi * hz / sampleRate);
    return (t - 1.0) / (t + 1.0);
}

double runStages (double x, double a, double (&stages)[6]) noexcept
{
    for (double& s : stages)
    {
        const double y = a * x + s;
        s = x - a * y;
        x = y;
    }
    return x;
}
} // namespace

void BuiltInPhaser::process (float& left, float& right, double rateHz, float depth, float mix,
                             double sampleRate) noexcept
{
    lfoPhase += twoPi * rateHz / sampleRate;
    if (lfoPhase > twoPi)
        lfoPhase -= twoPi;

    const double range = (200.0 + std::clamp (depth, 0.0f, 1.0f) * 3000.0) - 200.0;
    // Depth 1 sweeps from 200 to 3200 Hz. The 0.45 limit keeps the tangent away from its pole at
    // half the sample rate.
    const double fL = std::min (0.45 * sampleRate, 200.0 + (0.5 * std::sin (lfoPhase) + 0.5) * range);
    const double fR = std::min (0.45 * sampleRate, 200.0 + (0.5 * std::sin (lfoPhase + pi / 2.0) + 0.5) * range);

    const double yL = runStages (left, allpassCoefficient (fL, sampleRate), stagesLeft);
    const double yR = runStages (right, allpassCoefficient (fR, sampleRate), stagesRight);

    const float m = std::clamp (mix, 0.0f, 1.0f);
    left = m * (float)yL + (1.0f - m) * left;
    right = m * (float)yR + (1.0f - m) * right;
}
} // namespace kelvo
