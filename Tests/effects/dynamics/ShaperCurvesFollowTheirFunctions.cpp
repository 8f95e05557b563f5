// The rational tanh and the polynomial sine the drive engines run per oversampled
// point: close to the library functions everywhere, odd, flat beyond the limit, and
// the four-lane forms giving the scalar form's bits.
#include "effects/dynamics/ShaperCurves.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;

namespace
{
float lane0 (__m128 v)
{
    alignas (16) float out[4];
    _mm_store_ps (out, v);
    return out[0];
}
} // namespace

TEST (RationalTanh, StaysWithinFourTenthsOfAMillionthOfTanh)
{
    double worst = 0.0;
    for (int i = -240000; i <= 240000; ++i)
    {
        const float x = (float)i * 0.00005f; // -12 .. 12
        const double error = std::abs ((double)rationalTanh (x) - std::tanh ((double)x));
        worst = std::max (worst, error);
    }
    EXPECT_LT (worst, 4.0e-7);
}

TEST (RationalTanh, IsOddAndFlatBeyondItsLimit)
{
    for (const float x : {1.0e-6f, 0.1f, 0.5f, 1.0f, 2.5f, 6.0f})
        EXPECT_EQ (rationalTanh (-x), -rationalTanh (x)) << x;
    EXPECT_EQ (rationalTanh (0.0f), 0.0f);
    // Past the limit the input is held at it: the same value for every larger input.
    EXPECT_EQ (rationalTanh (9.0f), rationalTanh (1000.0f));
    EXPECT_NEAR (rationalTanh (9.0f), 1.0f, 1.0e-6f);
    // Near zero it is the identity to float precision.
    EXPECT_NEAR (rationalTanh (1.0e-4f), 1.0e-4f, 1.0e-10f);
}

TEST (RationalTanh, FourLanesGiveTheScalarBits)
{
    for (int i = -3000; i <= 3000; ++i)
    {
        const float x = (float)i * 0.0037f;
        alignas (16) float out[4];
        _mm_store_ps (out, rationalTanh (_mm_set_ps (-x, 2.0f * x, 0.5f * x, x)));
        ASSERT_EQ (out[0], rationalTanh (x)) << x;
        ASSERT_EQ (out[1], rationalTanh (0.5f * x)) << x;
        ASSERT_EQ (out[2], rationalTanh (2.0f * x)) << x;
        ASSERT_EQ (out[3], rationalTanh (-x)) << x;
    }
}

TEST (SineUpToHalfPi, StaysWithinThreeTenthsOfAMillionthOfSine)
{
    double worst = 0.0;
    const double halfPi = 1.5707963267948966;
    for (int i = -100000; i <= 100000; ++i)
    {
        const float x = (float)(halfPi * (double)i / 100000.0);
        worst = std::max (worst, std::abs ((double)lane0 (sineUpToHalfPi (_mm_set1_ps (x))) - std::sin ((double)x)));
    }
    EXPECT_LT (worst, 3.0e-7);
}
