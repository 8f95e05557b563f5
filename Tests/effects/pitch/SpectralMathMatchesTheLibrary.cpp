#include <gtest/gtest.h>

#include "effects/pitch/SpectralMath.h"

#include <cmath>
#include <cstdint>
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
