// The voices' last-result cache: a cached value is exactly what the function
// gives for the same inputs, compared bit for bit.
#include "fm/LastResultCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvo;

TEST (LastResultCache, RunsTheFunctionOnlyWhenAnInputChanges)
{
    LastResultCache<2> cache;
    int calls = 0;
    auto power = [&] (double a, double b) { return cache.get ({a, b}, [&] { ++calls; return std::pow (a, b); }); };

    EXPECT_EQ (power (2.0, 0.5), std::pow (2.0, 0.5));
    EXPECT_EQ (power (2.0, 0.5), std::pow (2.0, 0.5));
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (power (2.0, 1.5), std::pow (2.0, 1.5)); // second input moved
    EXPECT_EQ (power (3.0, 1.5), std::pow (3.0, 1.5)); // first input moved
    EXPECT_EQ (calls, 3);
}

TEST (LastResultCache, KeepsSignedZerosApartAndRecomputesNaN)
{
    LastResultCache<1> cache;
    int calls = 0;
    auto tangent = [&] (double x) { return cache.get ({x}, [&] { ++calls; return std::tan (x); }); };

    EXPECT_FALSE (std::signbit (tangent (0.0)));
    EXPECT_TRUE (std::signbit (tangent (-0.0))); // equal as numbers, not as inputs
    EXPECT_EQ (calls, 2);

    const double nan = std::numeric_limits<double>::quiet_NaN ();
    LastResultCache<1> other;
    int otherCalls = 0;
    // A fresh cache holds no result, not even for the input its zeroed storage spells.
    EXPECT_EQ (other.get ({0.0}, [&] { ++otherCalls; return 7.0; }), 7.0);
    EXPECT_TRUE (std::isnan (other.get ({nan}, [&] { ++otherCalls; return nan; })));
    EXPECT_EQ (otherCalls, 2);
}
