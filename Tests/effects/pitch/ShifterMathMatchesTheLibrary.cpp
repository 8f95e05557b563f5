/*
 * Holds the shifterMath functions to the standard library and to two of the project's own
 * functions, polynomialCosine and phaseMath::fraction. The scalar exponential, power and tanhOf
 * are first compared with the library within a tolerance. The SSE2 pair forms are then compared
 * with the scalar forms bit for bit, so a change to the rounding of one form has to be repeated in
 * the other.
 */
#include <gtest/gtest.h>

#include "effects/pitch/ShifterMath.h"
#include "effects/primitives/PhaseMath.h"
#include "effects/time/PolynomialSine.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace kelvo;

namespace
{
// Comparing the bytes tells -0.0 from 0.0 and lets a NaN equal an identical NaN; == does neither.
bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Arguments spread over a range, with its ends.
std::vector<double> spread (double from, double to, int count)
{
    // count is the number of intervals, so count + 1 values come back: spread (0.0, 1.0, 2000)
    // gives 2001 values 0.0005 apart. A count of 0 would divide zero by zero and yield a NaN.
    std::vector<double> x;
    for (int i = 0; i <= count; ++i)
        x.push_back (from + (to - from) * (double)i / (double)count);
    return x;
}
} // namespace

TEST (ShifterMathMatchesTheLibrary, ExponentialLogarithmAndPowerWithinAFewUnitsInTheLastPlace)
{
    for (const double y : spread (-700.0, 700.0, 7001))
        EXPECT_NEAR (shifterMath::exponential (y), std::exp (y), 5e-16 * std::exp (y)) << y;
    // Past the ends of the double range the result must be exact: e^-800 lies below the smallest
    // subnormal and e^800 above the largest finite double.
    EXPECT_EQ (shifterMath::exponential (-800.0), 0.0);
    EXPECT_TRUE (std::isinf (shifterMath::exponential (800.0)));
    EXPECT_TRUE (std::isnan (shifterMath::exponential (std::nan (""))));

    // The logarithm of 1.0 is 0, where a purely relative bound would shrink to nothing, so the
    // bound never falls below 4e-16.
    for (const double t : {1.0e-300, 1.0e-12, 0.001, 0.25, 0.7071, 1.0, 1.4142, 2.0, 3.0, 1234.5, 1.0e200})
        EXPECT_NEAR (shifterMath::logarithm (t), std::log (t), 4e-16 * std::max (1.0, std::abs (std::log (t)))) << t;

    // The crossfade's use: a Hann value in 0 .. 1 to the exponents of its knob.
    for (const double e : {0.55, 1.0, 1.65, 2.75})
    {
        for (const double t : spread (0.0, 1.0, 2000))
            EXPECT_NEAR (shifterMath::power (t, e), std::pow (t, e), 1e-14 * std::pow (t, e) + 1e-300) << t << "^" << e;
        // The bound above would still let a result of 1e-300 through at t = 0; this asks for a
        // true zero.
        EXPECT_EQ (shifterMath::power (0.0, e), 0.0);
    }
}

TEST (ShifterMathMatchesTheLibrary, TanhAndSmallPowersOfTwo)
{
    for (const double x : spread (-25.0, 25.0, 50001))
    {
        // Narrowed first, so that both functions receive the same float.
        const auto f = (float)x;
        // Worked in double: at most one step of float rounding from the library's float tanh.
        EXPECT_NEAR (shifterMath::tanhOf (f), std::tanh (f), 2.5e-7f * std::abs (std::tanh (f)) + 1e-45f) << f;
    }
    EXPECT_TRUE (sameBits (shifterMath::tanhOf (0.0f), 0.0f));
    EXPECT_TRUE (sameBits (shifterMath::tanhOf (-0.0f), -0.0f));
    EXPECT_TRUE (std::isnan (shifterMath::tanhOf (std::nanf (""))));

    // A few cents of wow, and beyond the series' range (the library).
    for (const double x : spread (-0.02, 0.02, 4001))
        EXPECT_NEAR (shifterMath::smallPowerOfTwo (x), std::exp2 (x), 3e-16) << x;
    // The next double above 1 is only 2.2e-16 away and would pass the 3e-16 bound, so exactness
    // needs its own check.
    EXPECT_EQ (shifterMath::smallPowerOfTwo (0.0), 1.0);
}

TEST (ShifterMathMatchesTheLibrary, PairsGiveTheScalarResultsBitForBit)
{
#if defined(__SSE2__)
    const auto lanes = [] (__m128d v, double& lo, double& hi)
    {
        // _mm_cvtsd_f64 reads only the low lane; the unpack brings the high one down to it.
        lo = _mm_cvtsd_f64 (v);
        hi = _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
    };
    const auto ys = spread (-720.0, 720.0, 1441);
    // Neighbouring pairs overlap, so each inner value is tried in both lanes.
    for (size_t i = 0; i + 1 < ys.size (); ++i)
    {
        double lo, hi;
        // _mm_set_pd takes the high lane first, which puts ys[i] in lo.
        lanes (shifterMath::exponentialPair (_mm_set_pd (ys[i + 1], ys[i])), lo, hi);
        EXPECT_TRUE (sameBits (lo, shifterMath::exponential (ys[i])) && sameBits (hi, shifterMath::exponential (ys[i + 1])))
            << ys[i];
    }
    const auto ts = spread (0.0, 1.0, 1001);
    for (size_t i = 0; i + 1 < ts.size (); ++i)
        for (const double e : {0.55, 1.65, 2.75})
        {
            double lo, hi;
            lanes (shifterMath::powerPair (_mm_set_pd (ts[i + 1], ts[i]), e), lo, hi);
            EXPECT_TRUE (sameBits (lo, shifterMath::power (ts[i], e)) && sameBits (hi, shifterMath::power (ts[i + 1], e)))
                << ts[i] << "^" << e;
        }
    // Angles of a phase in 0 .. 1 turns, negative ones, and a few hundred turns.
    const auto xs = spread (-40.0, 2000.0, 20001);
    for (size_t i = 0; i + 1 < xs.size (); ++i)
    {
        double lo, hi;
        lanes (shifterMath::cosinePair (_mm_set_pd (xs[i + 1], xs[i])), lo, hi);
        EXPECT_TRUE (sameBits (lo, polynomialCosine (xs[i])) && sameBits (hi, polynomialCosine (xs[i + 1]))) << xs[i];
    }
    const auto fs = spread (-25.0, 25.0, 5001);
    for (size_t i = 0; i + 1 < fs.size (); ++i)
    {
        float lo, hi;
        shifterMath::tanhPair ((float)fs[i], (float)fs[i + 1], lo, hi);
        EXPECT_TRUE (sameBits (lo, shifterMath::tanhOf ((float)fs[i])) &&
                     sameBits (hi, shifterMath::tanhOf ((float)fs[i + 1])))
            << fs[i];
    }
#else
    GTEST_SKIP () << "no SSE2";
#endif
}

TEST (ShifterMathMatchesTheLibrary, WrapPhaseIsTheFractionBitForBit)
{
    std::vector<double> xs = spread (-3.0, 3.0, 6000);
    // 1.0 - 1.0e-17 rounds back to 1.0, so nextafter supplies the real neighbours of the whole
    // numbers. For -1.0e-17, x minus its floor rounds up to 1.0.
    for (const double x : {-1.0, -0.0, 0.0, 1.0, 2.0, -1.0e-17, 1.0 - 1.0e-17, 2.0 - 1.0e-16, -1.0 + 1.0e-17,
                           std::nextafter (1.0, 0.0), std::nextafter (0.0, -1.0), std::nextafter (2.0, 0.0)})
        xs.push_back (x);
    for (const double x : xs)
        EXPECT_TRUE (sameBits (shifterMath::wrapPhase (x), phaseMath::fraction (x))) << x;
}
