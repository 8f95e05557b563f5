#pragma once

#include <cmath>

namespace kelvo
{
namespace phaseMath
{
constexpr double twoPi = 6.283185307179586;
constexpr double pi = 3.141592653589793;

// Advances a phase in radians and brings it back into 0..2 pi by repeated
// subtraction or addition of 2 pi. A non-finite step (a rate taken from a
// broken tempo) leaves the phase where it is, so one bad block cannot poison
// the oscillator for good; a step of many cycles is folded first so the
// wrapping stays bounded.
inline void advanceRadians (double& phase, double step) noexcept
{
    if (!std::isfinite (step))
        return;
    phase += step;
    if (std::abs (phase) > 64.0 * twoPi)
        phase = std::fmod (phase, twoPi);
    while (phase >= twoPi)
        phase -= twoPi;
    while (phase < 0.0)
        phase += twoPi;
}

// Fractional part, 0 up to but excluding 1 (a tiny negative input would give
// exactly 1 after rounding; that counts as 0).
inline double fraction (double x) noexcept
{
    const double f = x - std::floor (x);
    return f < 1.0 ? f : 0.0;
}

// Advances a position in cycles and keeps its fractional part; a non-finite
// step leaves it unchanged.
inline void advanceCycles (double& position, double step) noexcept
{
    if (!std::isfinite (step))
        return;
    position = fraction (position + step);
}

// A phase difference brought into -pi..pi by whole turns, without a loop, so
// a non-finite value cannot hang the audio thread.
inline double wrapToPi (double x) noexcept
{
    x -= twoPi * std::nearbyint (x / twoPi);
    if (x > pi)
        x -= twoPi;
    else if (x < -pi)
        x += twoPi;
    return x;
}
} // namespace phaseMath
} // namespace kelvo
