#pragma once

namespace kelvo
{
// sin(x) without a library call, for the per-sample oscillators of the effect
// engines: the angle is folded into -pi/2 .. pi/2 and summed as the sine's
// Taylor series to the x^21 term, which there leaves an error of a few parts
// in 1e16, the size of the folding's own rounding. Meant for angles of at most
// a few dozen turns.
// sin(r) for r in -pi/2 .. pi/2 only (no folding).
inline double polynomialSineWithinQuarterTurn (double r) noexcept
{
    // Coefficients (-1)^n / (2n + 1)!, highest first.
    constexpr double c21 = 1.0 / 51090942171709440000.0;
    constexpr double c19 = -1.0 / 121645100408832000.0;
    constexpr double c17 = 1.0 / 355687428096000.0;
    constexpr double c15 = -1.0 / 1307674368000.0;
    constexpr double c13 = 1.0 / 6227020800.0;
    constexpr double c11 = -1.0 / 39916800.0;
    constexpr double c9 = 1.0 / 362880.0;
    constexpr double c7 = -1.0 / 5040.0;
    constexpr double c5 = 1.0 / 120.0;
    constexpr double c3 = -1.0 / 6.0;
    const double r2 = r * r;
    double p = c21;
    p = p * r2 + c19;
    p = p * r2 + c17;
    p = p * r2 + c15;
    p = p * r2 + c13;
    p = p * r2 + c11;
    p = p * r2 + c9;
    p = p * r2 + c7;
    p = p * r2 + c5;
    p = p * r2 + c3;
    return r + r * r2 * p;
}

inline double polynomialSine (double x) noexcept
{
    constexpr double pi = 3.141592653589793;
    constexpr double twoPi = 6.283185307179586;
    constexpr double halfPi = 1.5707963267948966;
    constexpr double inverseTwoPi = 0.15915494309189535;

    // Nearest whole number of turns, rounded half away from zero.
    const double turns = x * inverseTwoPi;
    const double whole = (double)(long long)(turns + (turns >= 0.0 ? 0.5 : -0.5));
    double r = x - whole * twoPi; // -pi .. pi
    if (r > halfPi)
        r = pi - r;
    else if (r < -halfPi)
        r = -pi - r;
    return polynomialSineWithinQuarterTurn (r);
}

// cos(r) for r in 0 .. pi/2 only, as the sine of the complement.
inline double polynomialCosineWithinQuarterTurn (double r) noexcept
{
    return polynomialSineWithinQuarterTurn (1.5707963267948966 - r);
}

// cos(x) as the sine a quarter turn on.
inline double polynomialCosine (double x) noexcept
{
    return polynomialSine (x + 1.5707963267948966);
}
} // namespace kelvo
