#pragma once

#include <cmath>

namespace kelvo
{
namespace spectralMath
{
// Double-precision forms of the per-bin maths of the spectral engines,
// accurate to a few units in the last place (far below anything audible) and
// several times cheaper than the library calls: no library call on the path
// of a finite argument.

namespace detail
{
// atan (j / 16), j = 0 .. 16.
constexpr double atanSixteenths[17] = {0.0,
                                       0.06241880999595735,
                                       0.12435499454676144,
                                       0.18534794999569476,
                                       0.24497866312686414,
                                       0.3028848683749714,
                                       0.35877067027057225,
                                       0.4124104415973873,
                                       0.4636476090008061,
                                       0.5123894603107377,
                                       0.5585993153435624,
                                       0.6022873461349642,
                                       0.6435011087932844,
                                       0.6823165548747481,
                                       0.7188299996216245,
                                       0.7531512809621944,
                                       0.7853981633974483};
constexpr double halfPi = 1.5707963267948966;
constexpr double pi = 3.141592653589793;
// pi / 2 in three parts, the first two of 33 significant bits so that a
// whole number of quarter turns below 2^20 times them is exact.
constexpr double halfPi1 = 1.5707963267341256;
constexpr double halfPi2 = 6.077100506303966e-11;
constexpr double halfPi3 = 2.0222662487959506e-21;
constexpr double twoOverPi = 0.6366197723675814;
} // namespace detail

// atan2 with the library's signs and quadrants (atan2 (+-0, -x) = +-pi,
// atan2 (0, 0) = 0 with the signs of the zeros).
inline double atan2 (double y, double x) noexcept
{
    const double ax = std::fabs (x), ay = std::fabs (y);
    const bool steep = ay > ax;
    const double big = steep ? ay : ax, small = steep ? ax : ay;
    double a;
    if (big == 0.0)
        a = 0.0;
    else
    {
        const double t = small / big; // 0 .. 1
        if (!(t <= 1.0))              // a NaN, or infinity over infinity
            return std::atan2 (y, x);
        const int j = (int)(t * 16.0 + 0.5);
        const double c = (double)j * 0.0625;
        // atan t = atan c + atan u, u = (t - c) / (1 + t c), |u| <= 1/32.
        const double u = (t - c) / (1.0 + t * c);
        const double u2 = u * u;
        a = detail::atanSixteenths[j] +
            u * (1.0 + u2 * (-1.0 / 3.0 + u2 * (1.0 / 5.0 + u2 * (-1.0 / 7.0 + u2 * (1.0 / 9.0)))));
    }
    if (steep)
        a = detail::halfPi - a;
    if (std::signbit (x))
        a = detail::pi - a;
    return std::copysign (a, y);
}

// sine and cosine of one angle.
inline void sinCos (double x, double& s, double& c) noexcept
{
    if (!(std::fabs (x) < 1.0e15))
    {
        s = std::sin (x);
        c = std::cos (x);
        return;
    }
    const double qd = x * detail::twoOverPi;
    const auto q = (long long)(qd + (qd >= 0.0 ? 0.5 : -0.5));
    const double qf = (double)q;
    const double r = ((x - qf * detail::halfPi1) - qf * detail::halfPi2) - qf * detail::halfPi3; // about -pi/4 .. pi/4
    const double r2 = r * r;
    // Taylor series to the 17th and 16th power: below 1e-16 on |r| <= pi/4.
    const double sr =
        r + r * r2 *
                (-1.0 / 6.0 +
                 r2 * (1.0 / 120.0 +
                       r2 * (-1.0 / 5040.0 +
                             r2 * (1.0 / 362880.0 +
                                   r2 * (-1.0 / 39916800.0 +
                                         r2 * (1.0 / 6227020800.0 +
                                               r2 * (-1.0 / 1307674368000.0 + r2 * (1.0 / 355687428096000.0))))))));
    const double cr =
        1.0 + r2 * (-0.5 +
                    r2 * (1.0 / 24.0 +
                          r2 * (-1.0 / 720.0 +
                                r2 * (1.0 / 40320.0 +
                                      r2 * (-1.0 / 3628800.0 +
                                            r2 * (1.0 / 479001600.0 +
                                                  r2 * (-1.0 / 87178291200.0 + r2 * (1.0 / 20922789888000.0))))))));
    switch (q & 3)
    {
    case 0:
        s = sr, c = cr;
        break;
    case 1:
        s = cr, c = -sr;
        break;
    case 2:
        s = -sr, c = -cr;
        break;
    default:
        s = -cr, c = sr;
        break;
    }
}

// std::lround of a value that is used only if it falls in 0 .. limit;
// anything else (negative, too large, not a number) gives -1.
inline long roundedIndex (double x, long limit) noexcept
{
    if (!(x > -0.5 && x < (double)limit + 0.5))
        return -1;
    auto r = (long)x; // toward zero
    if (x - (double)r >= 0.5) // exact: |x| is far below 2^52
        ++r;
    return r;
}
} // namespace spectralMath
} // namespace kelvo
