#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"

#include "effects/primitives/FractionalDelayLine.h"
#include "effects/time/MirroredRing.h"
#include "effects/time/PolynomialSine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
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

namespace
{
uint64_t bitsOfDouble (double x)
{
    uint64_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
} // namespace

// Both lanes of the paired sine give the scalar sine's bits, on either side of
// every fold, for negative angles and many turns out.
TEST (WrapFreeReadsAndPolynomialSines, PairedSineGivesTheScalarSinesBitsInBothLanes)
{
    std::vector<double> angles = {0.0,         -0.0,        1e-300,      0.5 * pi,     -0.5 * pi,   pi,
                                  -pi,         1.5 * pi,    -1.5 * pi,   2.0 * pi,     -2.0 * pi,   0.25 * pi,
                                  -0.75 * pi,  100.0,       -100.0,      60.5 * pi,    -60.5 * pi,  1.0e5};
    for (double a : {0.5 * pi, pi, 1.5 * pi, 2.5 * pi, -0.5 * pi, -pi, -2.5 * pi})
        for (double nudge : {-1e-12, 1e-12})
            angles.push_back (a + nudge);
    for (int i = -2000; i <= 2000; ++i)
        angles.push_back (i * (16.0 * pi / 4000.0) + 1e-7);
    for (size_t i = 0; i < angles.size (); ++i)
    {
        const double a = angles[i], b = angles[angles.size () - 1 - i];
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, polynomialSinePair (_mm_set_pd (b, a)));
        ASSERT_EQ (bitsOfDouble (lanes[0]), bitsOfDouble (polynomialSine (a))) << a;
        ASSERT_EQ (bitsOfDouble (lanes[1]), bitsOfDouble (polynomialSine (b))) << b;
    }
}

// Two rings read at once give what each ring's single read gives, bit for
// bit, at whole and fractional delays over the whole range and across the seam.
TEST (WrapFreeReadsAndPolynomialSines, PairedReadGivesEachRingsSingleRead)
{
    for (int sizes : {0, 1})
    {
        MirroredRing a, b;
        a.prepare (sizes == 0 ? 37 : 8);
        b.prepare (sizes == 0 ? 37 : 53);
        TestNoise noise;
        noise.state = 0x5eedu;
        for (int i = 0; i < a.size; ++i)
            a.store (i, noise.next ());
        for (int i = 0; i < b.size; ++i)
            b.store (i, noise.next ());
        for (int refA = 0; refA < a.size; ++refA)
        {
            const int refB = (refA * 7 + 3) % b.size;
            for (double fraction : {0.0, 0.25, 0.5, 0.999999})
                for (int whole = 0; whole <= std::min (a.size, b.size) - 5; ++whole)
                {
                    const double dA = whole + fraction;
                    const double dB = std::min (b.size - 5, whole * 2) + (1.0 - fraction) * 0.5;
                    const __m128 pair = _mm_cvtpd_ps (catmullRomReadRingPair (a, b, refA, refB, _mm_set_pd (dB, dA)));
                    alignas (16) float lanes[4];
                    _mm_store_ps (lanes, pair);
                    ASSERT_EQ (lanes[0], catmullRomReadRing (a, refA, dA)) << refA << " " << dA;
                    ASSERT_EQ (lanes[1], catmullRomReadRing (b, refB, dB)) << refB << " " << dB;
                }
        }
    }
}
