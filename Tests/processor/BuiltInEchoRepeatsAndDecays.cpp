// The built-in echo: delay length, feedback limit and mix.
#include "effects/builtin/BuiltInEcho.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kelvo;

namespace
{
// Feeds one unit sample on both channels, then silence, and returns the left output, so an index
// in the result is a delay in samples.
std::vector<float> impulseThroughEcho (BuiltInEcho& echo, int count, float timeMs, float feedback, float mix)
{
    std::vector<float> out;
    for (int i = 0; i < count; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l;
        echo.process (l, r, timeMs, feedback, mix);
        out.push_back (l);
    }
    return out;
}
} // namespace

TEST (BuiltInEchoRepeatsAndDecays, ASecondAt44100ReadsBack44100SamplesAndFeedbackStopsAt92Percent)
{
    BuiltInEcho echo;
    echo.prepare (44100.0);
    // The line holds two seconds: 2 * 44100 = 88200 samples.
    ASSERT_EQ (echo.lineLeft.size (), 88200u);
    const auto out = impulseThroughEcho (echo, 3 * 44100 + 1, 1000.0f, 100.0f, 100.0f);
    for (size_t i = 0; i < out.size (); ++i)
    {
        // Each trip round the line multiplies by the 0.92 limit although 100 percent is asked for,
        // so the third repeat is 0.8464. The extra sample in the count makes index 132300
        // reachable.
        const float expected = i == 44100 ? 1.0f : i == 88200 ? 0.92f : i == 132300 ? 0.92f * 0.92f : 0.0f;
        ASSERT_FLOAT_EQ (out[i], expected) << i;
    }
}

TEST (BuiltInEchoRepeatsAndDecays, MixZeroPassesTheDryWhileTheLineFills)
{
    BuiltInEcho echo;
    echo.prepare (48000.0);
    // 250 ms is 12000 samples here, so a leaking echo would show within the 20000.
    const auto out = impulseThroughEcho (echo, 20000, 250.0f, 35.0f, 0.0f);
    EXPECT_EQ (out[0], 1.0f);
    for (size_t i = 1; i < out.size (); ++i)
        ASSERT_EQ (out[i], 0.0f);
    EXPECT_EQ (echo.lineLeft[0], 1.0f);
}

TEST (BuiltInEchoRepeatsAndDecays, UnpreparedItLeavesTheSampleAlone)
{
    BuiltInEcho echo;
    float l = 0.25f, r = -0.5f;
    echo.process (l, r, 250.0f, 50.0f, 100.0f);
    EXPECT_EQ (l, 0.25f);
    EXPECT_EQ (r, -0.5f);
}
