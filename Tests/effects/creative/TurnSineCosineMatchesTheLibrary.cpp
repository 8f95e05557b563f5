// The sine and cosine of a phase in turns that the Creative grain and shifter
// oscillators use instead of library calls: the same values as std::sin and
// std::cos of the angle to within the angle's own rounding, in every quarter
// and at the folds, and the two-lane form equal to the one-lane form bit for bit.
#include "effects/creative/TurnSineCosine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace kelvo;

namespace
{
// The phases: a fine sweep of the whole turn, then the folds between quarters
// and eighths from both sides, and the ends.
std::vector<double> phases ()
{
    std::vector<double> x;
    for (int i = 0; i < 100000; ++i)
        x.push_back ((double)i / 100000.0 + 0.3e-6);
    for (int eighth = 0; eighth <= 8; ++eighth)
    {
        const double at = (double)eighth / 8.0;
        for (const double offset : {-1.0e-12, -1.0e-16, 0.0, 1.0e-16, 1.0e-12})
            if (at + offset >= 0.0 && at + offset < 1.0)
                x.push_back (at + offset);
    }
    x.push_back (std::nextafter (1.0, 0.0));
    return x;
}

uint64_t bitsOf (double v)
{
    uint64_t b = 0;
    std::memcpy (&b, &v, sizeof (b));
    return b;
}
} // namespace

TEST (TurnSineCosine, MatchesTheLibraryInEveryQuarter)
{
    // The angle 2 pi x is itself rounded to half a unit in its last place, at
    // most 4.4e-16 near a whole turn; the library's answer carries that too.
    constexpr double tolerance = 1.0e-15;
    double worst = 0.0;
    for (const double x : phases ())
    {
        double sine = 0.0, cosine = 0.0;
        sineAndCosineOfTurns (x, sine, cosine);
        const double angle = turnTwoPi * x;
        ASSERT_NEAR (sine, std::sin (angle), tolerance) << "x " << x;
        ASSERT_NEAR (cosine, std::cos (angle), tolerance) << "x " << x;
        worst = std::max ({worst, std::abs (sine - std::sin (angle)), std::abs (cosine - std::cos (angle))});
    }
    EXPECT_LT (worst, tolerance);
}

TEST (TurnSineCosine, ExactAtTheQuarterTurns)
{
    struct Case
    {
        double x, sine, cosine;
    };
    const Case cases[] = {{0.0, 0.0, 1.0}, {0.25, 1.0, 0.0}, {0.5, 0.0, -1.0}, {0.75, -1.0, 0.0}};
    for (const Case& c : cases)
    {
        double sine = 0.5, cosine = 0.5;
        sineAndCosineOfTurns (c.x, sine, cosine);
        EXPECT_EQ (sine, c.sine) << "x " << c.x;
        EXPECT_EQ (cosine, c.cosine) << "x " << c.x;
    }
}

#if defined(__SSE2__)
TEST (TurnSineCosine, TwoLanesGiveTheOneLaneBits)
{
    const std::vector<double> x = phases ();
    for (size_t i = 0; i + 1 < x.size (); ++i)
    {
        // Neighbouring phases, and the lanes in both orders, so that each lane
        // meets quarters unlike its neighbour's.
        const double first = x[i], second = x[x.size () - 1 - i];
        __m128d sines, cosines;
        sineAndCosineOfTurnsPair (_mm_set_pd (second, first), sines, cosines);
        alignas (16) double s[2], c[2];
        _mm_store_pd (s, sines);
        _mm_store_pd (c, cosines);
        double oneSine = 0.0, oneCosine = 0.0;
        sineAndCosineOfTurns (first, oneSine, oneCosine);
        ASSERT_EQ (bitsOf (s[0]), bitsOf (oneSine)) << "x " << first;
        ASSERT_EQ (bitsOf (c[0]), bitsOf (oneCosine)) << "x " << first;
        sineAndCosineOfTurns (second, oneSine, oneCosine);
        ASSERT_EQ (bitsOf (s[1]), bitsOf (oneSine)) << "x " << second;
        ASSERT_EQ (bitsOf (c[1]), bitsOf (oneCosine)) << "x " << second;
    }
}
#endif
