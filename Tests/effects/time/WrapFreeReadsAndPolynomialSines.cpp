#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"

#include "effects/primitives/FractionalDelayLine.h"
#include "effects/time/MirroredRing.h"
#include "effects/time/PolynomialSine.h"

#include <cmath>
#include <vector>

using namespace kelvo;
using kelvo::test::TestNoise;

namespace
{
constexpr double pi = 3.141592653589793;
} // namespace

TEST (WrapFreeReadsAndPolynomialSines, SineAgreesWithTheLibraryAcrossTheFoldsAndManyTurns)
{
    // The folding points (quarter and half turns, either sign), whole turns
    // and angles dozens of turns out, where the reduction's rounding grows.
    const double angles[] = {0.0,        1e-300,      1e-9,      0.5 * pi,        pi,         1.5 * pi,
                             2.0 * pi,   -0.5 * pi,   -pi,       -1.5 * pi,       2.5 * pi,   3.0 * pi,
                             7.0 * pi,   -7.25 * pi,  100.0,     -100.0,          0.5 * pi + 1e-12, pi - 1e-12,
                             50.0 * pi,  -60.5 * pi};
    for (double x : angles)
    {
        EXPECT_NEAR (polynomialSine (x), std::sin (x), 4e-15 * std::max (1.0, std::abs (x) / (2.0 * pi))) << x;
        EXPECT_NEAR (polynomialCosine (x), std::cos (x), 4e-15 * std::max (1.0, std::abs (x) / (2.0 * pi))) << x;
    }
    // A dense sweep over four turns either side of 0.
    double worst = 0.0;
    for (int i = -40000; i <= 40000; ++i)
    {
        const double x = i * (8.0 * pi / 80000.0) + 1e-7;
        worst = std::max (worst, std::abs (polynomialSine (x) - std::sin (x)));
    }
    EXPECT_LT (worst, 4e-15);
    // The quarter-turn forms at their ends and between.
    for (double r : {0.0, 0.1, 0.25 * pi, 0.5 * pi - 1e-9, 0.5 * pi})
    {
        EXPECT_NEAR (polynomialSineWithinQuarterTurn (r), std::sin (r), 2e-16) << r;
        EXPECT_NEAR (polynomialCosineWithinQuarterTurn (r), std::cos (r), 4e-16) << r;
    }
}

TEST (WrapFreeReadsAndPolynomialSines, MirroredDelayLineReadsExactlyWhatTheRingLineReads)
{
    // The same writes into both lines; reads across the clamps (below one
    // sample, beyond N - 4), whole and fractional delays, at every write
    // position so that the reads straddle the ring's seam.
    for (int size : {8, 9, 37, 256})
    {
        SCOPED_TRACE (size);
        FractionalDelayLine ring;
        MirroredDelayLine mirrored;
        ring.prepare (48000.0, size);
        mirrored.prepare (48000.0, size);
        TestNoise noise;
        const double delays[] = {-3.0, 0.0, 0.4, 1.0, 1.5, 2.0, 3.75, (double)size - 4.0, (double)size - 4.5,
                                 (double)size - 3.9, (double)size + 10.0};
        for (int n = 0; n < 5 * size; ++n)
        {
            for (double d : delays)
                ASSERT_EQ (mirrored.readSamples (d), ring.readSamples (d)) << "delay " << d << " after " << n;
            const double ms = noise.next () * 2.0;
            ASSERT_EQ (mirrored.readMilliseconds (ms), ring.readMilliseconds (ms));
            const float x = noise.next ();
            ring.write (x);
            mirrored.write (x);
        }
        // Cleared, both read silence again from the start of the ring.
        ring.clear ();
        mirrored.clear ();
        EXPECT_EQ (mirrored.writeIndex, 0);
        for (double d : delays)
            EXPECT_EQ (mirrored.readSamples (d), 0.0f);
    }
}

TEST (WrapFreeReadsAndPolynomialSines, MirroredRingHoldsEveryCopyOfAWrite)
{
    MirroredRing ring;
    ring.prepare (3); // raised to the smallest safe size
    ASSERT_EQ (ring.size, MirroredRing::minimumSize);
    const int size = ring.size;
    std::vector<float> written ((size_t)size, 0.0f);
    for (int n = 0; n < 3 * size; ++n)
    {
        const int index = n % size;
        written[(size_t)index] = (float)(n + 1);
        ring.store (index, (float)(n + 1));
        // Every storage element answers for its ring index modulo the size.
        for (int r = -size; r <= size + 3; ++r)
            ASSERT_EQ (*ring.at (r), written[(size_t)(((r % size) + size) % size)]) << "ring index " << r;
    }
}
