#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kelvo
{
// Double-precision exponential and natural logarithm by their series, within
// a few units in the last place of the library's results and without a
// library call: for per-sample paths that must not call libm. Every caller
// gets the same operations, so the same results on every machine.
namespace seriesMath
{
// ln 2 in two parts; the first has few enough bits that k times it is exact for |k| < 2^20.
constexpr double ln2High = 6.93147180369123816490e-01;
constexpr double ln2Low = 1.90821492927058770002e-10;

// e^y: y = k ln 2 + r with |r| <= ln 2 / 2, e^r by its series to r^13, 2^k
// from the bits. Below -708 it gives 0, above 709 infinity; NaN stays NaN.
[[gnu::always_inline]] inline double exponential (double y) noexcept
{
    if (!(y > -708.0))
        return y != y ? y : 0.0;
    if (y > 709.0)
        return HUGE_VAL;
    constexpr double shifter = 6755399441055744.0; // 1.5 * 2^52: adding it rounds to a whole number
    const double kd = (y * 1.4426950408889634 + shifter) - shifter;
    const double r = (y - kd * ln2High) - kd * ln2Low;
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    const uint64_t bits = (uint64_t)((int64_t)kd + 1023) << 52;
    double scale;
    std::memcpy (&scale, &bits, sizeof (scale));
    return p * scale;
}

// ln t for a positive normal t: t = m 2^e with m in sqrt(1/2) .. sqrt(2),
// ln m = 2 atanh ((m - 1) / (m + 1)) by its series.
[[gnu::always_inline]] inline double logarithm (double t) noexcept
{
    uint64_t bits;
    std::memcpy (&bits, &t, sizeof (bits));
    int e = (int)(bits >> 52) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
    double m;
    std::memcpy (&m, &bits, sizeof (m));
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++e;
    }
    const double z = (m - 1.0) / (m + 1.0);
    const double z2 = z * z;
    double p = 1.0 / 19.0;
    p = p * z2 + 1.0 / 17.0;
    p = p * z2 + 1.0 / 15.0;
    p = p * z2 + 1.0 / 13.0;
    p = p * z2 + 1.0 / 11.0;
    p = p * z2 + 1.0 / 9.0;
    p = p * z2 + 1.0 / 7.0;
    p = p * z2 + 1.0 / 5.0;
    p = p * z2 + 1.0 / 3.0;
    const double ed = (double)e;
    return ed * ln2High + (ed * ln2Low + 2.0 * z + 2.0 * z * z2 * p);
}

} // namespace seriesMath
} // namespace kelvo
