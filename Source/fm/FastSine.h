#pragma once

#include <cmath>

namespace kelvo
{
// 2^(cents / 1200) without a pow call for the few tens of cents of unison
// spread, wander and drift: e^x by its Taylor series to x^9, whose remainder
// is below 1e-17 relative for |x| <= 0.05 (about 86 cents). Wider intervals go
// to std::pow.
inline double centsToFactor (double cents) noexcept
{
    constexpr double centsToNatural = 0.00057762265046662109118102676788; // ln 2 / 1200
    const double x = cents * centsToNatural;
    if (!(std::abs (x) <= 0.05))
        return std::pow (2.0, cents / 1200.0);
    return 1.0 +
           x * (1.0 + x * (1.0 / 2.0 +
                           x * (1.0 / 6.0 +
                                x * (1.0 / 24.0 +
                                     x * (1.0 / 120.0 +
                                          x * (1.0 / 720.0 +
                                               x * (1.0 / 5040.0 + x * (1.0 / 40320.0 + x * (1.0 / 362880.0)))))))));
}

// sin(x) without a libm call, for the operators' per-sample sines: the argument
// is reduced to a whole number of turns plus a remainder in [-1/2, 1/2] turn,
// folded into a quarter turn, and the odd Taylor series up to x^17 runs there
// (its remainder is below 5e-14 at a quarter turn). Plain double arithmetic, so
// the result is the same on every x86-64 machine. A NaN or infinite x gives NaN,
// as std::sin does.
inline double fastSine (double x) noexcept
{
    constexpr double inverseTwoPi = 0.15915494309189533576888376337251;
    constexpr double twoPi = 6.283185307179586476925286766559;
    // Adding and removing 1.5 * 2^52 rounds to the nearest whole number (in the
    // default rounding mode) for |t| below 2^51.
    constexpr double roundingShift = 6755399441055744.0;
    double t = x * inverseTwoPi;
    t -= (t + roundingShift) - roundingShift;
    // sin(pi - a) = sin(a): fold the outer quarters onto the inner ones.
    const double half = t < 0.0 ? -0.5 : 0.5;
    const double a = (t > 0.25 || t < -0.25) ? half - t : t;
    const double y = a * twoPi;
    const double y2 = y * y;
    constexpr double c3 = -1.0 / 6.0;
    constexpr double c5 = 1.0 / 120.0;
    constexpr double c7 = -1.0 / 5040.0;
    constexpr double c9 = 1.0 / 362880.0;
    constexpr double c11 = -1.0 / 39916800.0;
    constexpr double c13 = 1.0 / 6227020800.0;
    constexpr double c15 = -1.0 / 1307674368000.0;
    constexpr double c17 = 1.0 / 355687428096000.0;
    const double p =
        c3 + y2 * (c5 + y2 * (c7 + y2 * (c9 + y2 * (c11 + y2 * (c13 + y2 * (c15 + y2 * c17))))));
    return y + y * y2 * p;
}
} // namespace kelvo
