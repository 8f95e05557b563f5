#include <gtest/gtest.h>

#include "effects/pitch/SpectralMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace kelvo;

namespace
{
// A spread of magnitudes and both signs, with the exact edges of the table
// (tangents j / 16) and of the quadrants.
std::vector<double> testValues ()
{
    std::vector<double> v{0.0, -0.0, 1.0, -1.0, 0.0625, 0.5, 1.0e-30, -3.0e20, 7.25, 1.0 / 3.0};
    std::uint32_t seed = 12345u;
    for (int i = 0; i < 400; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        const double unit = (double)(seed >> 8) / (double)(1u << 24) * 2.0 - 1.0;
        v.push_back (unit * std::pow (10.0, (i % 9) - 4));
    }
    return v;
}
} // namespace

TEST (SpectralMath, Atan2AgreesWithTheLibraryInEveryQuadrant)
{
    const auto values = testValues ();
    for (double y : values)
        for (double x : values)
        {
            const double expected = std::atan2 (y, x);
            const double got = spectralMath::atan2 (y, x);
            ASSERT_NEAR (got, expected, 4.0e-16 * (1.0 + std::abs (expected))) << y << " " << x;
            ASSERT_EQ (std::signbit (got), std::signbit (expected)) << y << " " << x;
        }
    for (int j = 0; j <= 16; ++j) // tangents on the table's points
        ASSERT_NEAR (spectralMath::atan2 (j / 16.0, 1.0), std::atan (j / 16.0), 2.0e-16);
    EXPECT_TRUE (std::isnan (spectralMath::atan2 (std::numeric_limits<double>::quiet_NaN (), 1.0)));
}

TEST (SpectralMath, SinCosAgreesWithTheLibraryFromSmallToLargeAngles)
{
    for (double scale : {1.0e-3, 1.0, 30.0, 1.0e4, 1.0e6, 1.0e9})
        for (double x : testValues ())
        {
            const double angle = x * scale;
            double s = 0.0, c = 0.0;
            spectralMath::sinCos (angle, s, c);
            // Below a million radians the reduction is exact; above it the
            // error stays below one unit in the last place of the angle itself.
            const double tolerance = std::abs (angle) < 1.0e6 ? 4.0e-16 : std::abs (angle) * 2.3e-16;
            ASSERT_NEAR (s, std::sin (angle), tolerance) << angle;
            ASSERT_NEAR (c, std::cos (angle), tolerance) << angle;
        }
    double s = 0.0, c = 0.0;
    spectralMath::sinCos (std::numeric_limits<double>::infinity (), s, c);
    EXPECT_TRUE (std::isnan (s) && std::isnan (c));
}

TEST (SpectralMath, RoundedIndexIsLroundInsideTheRangeAndMinusOneOutside)
{
    struct Case
    {
        double x;
        long expected;
    };
    const Case cases[] = {{0.0, 0},        {0.49999999999999994, 0}, {0.5, 1},   {2.5, 3},  {255.5, 256},
                          {256.49, 256},   {256.5, -1},              {300.0, -1}, {-0.2, 0}, {-0.5, -1}, {-3.0, -1},
                          {std::numeric_limits<double>::quiet_NaN (), -1}, {1.0e300, -1}};
    for (const auto& c : cases)
        EXPECT_EQ (spectralMath::roundedIndex (c.x, 256), c.expected) << c.x;
    for (double x = -0.49; x < 256.4; x += 0.013)
        ASSERT_EQ (spectralMath::roundedIndex (x, 256), std::lround (x)) << x;
}

#if defined(__SSE2__)
namespace
{
bool sameBits (double a, double b)
{
    std::uint64_t x = 0, y = 0;
    std::memcpy (&x, &a, sizeof x);
    std::memcpy (&y, &b, sizeof y);
    return x == y || (std::isnan (a) && std::isnan (b));
}
} // namespace

// The two-lane forms must give each lane exactly what the single form gives,
// whatever the other lane holds (the lanes take different table entries,
// quadrants and special cases).
TEST (SpectralMath, PairFormsGiveTheSingleFormsBitForBit)
{
    auto values = testValues ();
    values.push_back (std::numeric_limits<double>::quiet_NaN ());
    values.push_back (std::numeric_limits<double>::infinity ());
    values.push_back (-std::numeric_limits<double>::infinity ());
    for (size_t i = 0; i < values.size (); ++i)
        for (size_t j = 0; j < values.size (); j += 3)
        {
            const double y0 = values[i], x0 = values[j];
            const double y1 = values[(i * 7 + 3) % values.size ()], x1 = values[(j * 5 + 1) % values.size ()];
            alignas (16) double got[2];
            _mm_store_pd (got, spectralMath::atan2Pair (_mm_set_pd (y1, y0), _mm_set_pd (x1, x0)));
            ASSERT_TRUE (sameBits (got[0], spectralMath::atan2 (y0, x0))) << y0 << " " << x0;
            ASSERT_TRUE (sameBits (got[1], spectralMath::atan2 (y1, x1))) << y1 << " " << x1;
        }
    for (double scale : {1.0e-3, 1.0, 30.0, 1.0e4, 1.0e6, 2.0e9})
        for (size_t i = 0; i < values.size (); ++i)
        {
            const double a0 = values[i] * scale, a1 = values[(i * 11 + 5) % values.size ()] * scale;
            __m128d s, c;
            spectralMath::sinCosPair (_mm_set_pd (a1, a0), s, c);
            alignas (16) double sines[2], cosines[2];
            _mm_store_pd (sines, s);
            _mm_store_pd (cosines, c);
            double s0 = 0.0, c0 = 0.0, s1 = 0.0, c1 = 0.0;
            spectralMath::sinCos (a0, s0, c0);
            spectralMath::sinCos (a1, s1, c1);
            ASSERT_TRUE (sameBits (sines[0], s0) && sameBits (cosines[0], c0)) << a0;
            ASSERT_TRUE (sameBits (sines[1], s1) && sameBits (cosines[1], c1)) << a1;
        }
}
// The single-precision form: every lane within a few float units of the
// library's sine and cosine, from small angles to ones past the double
// reduction's limit (which take the single form), each lane on its own.
TEST (SpectralMath, FourLaneSinglePrecisionSinCosStaysWithinAFewFloatUnits)
{
    const auto values = testValues ();
    for (double scale : {1.0e-3, 1.0, 30.0, 1.0e4, 1.0e6, 2.0e9})
        for (size_t i = 0; i + 3 < values.size (); i += 2)
        {
            alignas (16) double angles[4];
            for (size_t lane = 0; lane < 4; ++lane)
                angles[lane] = values[(i + lane * 97) % values.size ()] * scale;
            if (i == 0)
                angles[3] = 3.0e9; // one lane past the limit sends all four through the single form
            __m128 s, c;
            spectralMath::sinCosFloat4 (_mm_load_pd (angles), _mm_load_pd (angles + 2), s, c);
            alignas (16) float sines[4], cosines[4];
            _mm_store_ps (sines, s);
            _mm_store_ps (cosines, c);
            for (size_t lane = 0; lane < 4; ++lane)
            {
                const double x = angles[lane];
                // The reduction's own error grows with the angle, as sinCos's does.
                const double tolerance = 2.5e-7 + std::abs (x) * 2.3e-16;
                ASSERT_NEAR (sines[lane], std::sin (x), tolerance) << x;
                ASSERT_NEAR (cosines[lane], std::cos (x), tolerance) << x;
            }
        }
}
// The two-lane logarithm and exponential agree with the library to a few
// units in the last place of a double, lane by lane, over the ranges the
// formant factor uses and beyond.
TEST (SpectralMath, PairLogarithmAndExponentialAgreeWithTheLibrary)
{
    std::vector<double> positives{1.0, 2.0, 0.5, 1.4142135623730951, 1.4142135623730954, 1.0e-6, 3.0e-300, 1.0e300,
                                  0.999999, 1.000001};
    std::uint32_t seed = 777u;
    for (int i = 0; i < 2000; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        positives.push_back (std::pow (10.0, (double)(seed >> 8) / (double)(1u << 24) * 16.0 - 8.0));
    }
    for (size_t i = 0; i + 1 < positives.size (); ++i)
    {
        const double x0 = positives[i], x1 = positives[(i * 13 + 7) % positives.size ()];
        alignas (16) double got[2];
        _mm_store_pd (got, spectralMath::logPair (_mm_set_pd (x1, x0)));
        ASSERT_NEAR (got[0], std::log (x0), 4.0e-16 * std::max (1.0, std::abs (std::log (x0)))) << x0;
        ASSERT_NEAR (got[1], std::log (x1), 4.0e-16 * std::max (1.0, std::abs (std::log (x1)))) << x1;
    }
    for (double y = -700.0; y <= 700.0; y += 0.8713)
    {
        const double y1 = -y * 0.031;
        alignas (16) double got[2];
        _mm_store_pd (got, spectralMath::expPair (_mm_set_pd (y1, y)));
        ASSERT_NEAR (got[0], std::exp (y), 1.5e-15 * std::exp (y)) << y;
        ASSERT_NEAR (got[1], std::exp (y1), 1.5e-15 * std::exp (y1)) << y1;
    }
    alignas (16) double exact[2];
    _mm_store_pd (exact, spectralMath::expPair (_mm_set_pd (1.0, 0.0)));
    EXPECT_EQ (exact[0], 1.0);
    EXPECT_NEAR (exact[1], std::exp (1.0), 4.0e-16 * std::exp (1.0));
}
#endif
