// The four-lane float sine of the two-operator sub-voices: every lane gives the
// sine of its own argument, to float precision, whatever its neighbours hold.
#include "fm/TwoOperatorQuads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvo;

namespace
{
float laneOf (FloatQuad q, int lane)
{
    const DoublePair half = lane < 2 ? q.lowHalf () : q.highHalf ();
    return static_cast<float> (lane % 2 == 0 ? half.lane0 () : half.lane1 ());
}

FloatQuad quadOf (float a, float b, float c, float d)
{
    return FloatQuad::fromHalves (DoublePair::of (a, b), DoublePair::of (c, d));
}
} // namespace

TEST (TwoOperatorQuadSine, GivesTheSineOnEveryLane)
{
    // Arguments exactly representable as floats, so that the only errors are
    // the reduction's (an ulp of the turn count) and the float arithmetic's.
    const float quarterTurn = 1.5707964f;
    const float arguments[] = {0.0f,         1.0e-30f,    0.3f,    -0.3f, quarterTurn, -quarterTurn, 3.1415927f,
                               -3.1415927f, 4.712389f,   6.2831855f, 9.0f, 12.9f, -40.25f, 1000.5f, -7777.125f};
    const float neighbours[] = {0.5f, -2.0f, 100.0f};
    for (float a : arguments)
        for (int lane = 0; lane < 4; ++lane)
        {
            float values[4] = {neighbours[0], neighbours[1], neighbours[2], neighbours[0]};
            values[lane] = a;
            const FloatQuad y = fastSineQuad (quadOf (values[0], values[1], values[2], values[3]));
            // A few float ulps of the result, plus the float rounding of the
            // argument's turn count (|a| / 2 pi turns, an ulp of that apart).
            const double tolerance = 4.0e-7 + std::abs (a) * 2.0 * std::ldexp (1.0, -24);
            EXPECT_NEAR (laneOf (y, lane), std::sin (static_cast<double> (a)), tolerance) << a << " lane " << lane;
            for (int other = 0; other < 4; ++other)
                if (other != lane)
                    EXPECT_NEAR (laneOf (y, other), std::sin (static_cast<double> (values[other])), 1.0e-5)
                        << values[other] << " beside " << a;
        }
}

TEST (TwoOperatorQuadSine, KeepsOddSymmetryAndGivesNaNForNaN)
{
    for (float a : {0.1f, 0.7f, 1.9f, 2.8f, 5.1f})
    {
        const FloatQuad y = fastSineQuad (quadOf (a, -a, a + 6.2831855f, -a - 6.2831855f));
        EXPECT_EQ (laneOf (y, 0), -laneOf (y, 1)) << a;
        EXPECT_NEAR (laneOf (y, 2), laneOf (y, 0), 1.0e-6) << a;
        EXPECT_NEAR (laneOf (y, 3), -laneOf (y, 0), 1.0e-6) << a;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN ();
    const FloatQuad y = fastSineQuad (quadOf (nan, 0.25f, std::numeric_limits<float>::infinity (), 1.0f));
    EXPECT_TRUE (std::isnan (laneOf (y, 0)));
    EXPECT_TRUE (std::isnan (laneOf (y, 2)));
    EXPECT_NEAR (laneOf (y, 1), std::sin (0.25), 1.0e-7);
    EXPECT_NEAR (laneOf (y, 3), std::sin (1.0), 1.0e-7);
}
