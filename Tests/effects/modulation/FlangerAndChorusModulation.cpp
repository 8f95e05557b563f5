/*
 * Checks the flanger and chorus engines against values worked out in the tests, and compares the
 * dry path of both and of the phaser with the input. The signals are chosen so that a hidden
 * quantity can be read from the output: an impulse shows the feedback, a ramp the delay and a
 * constant the summed voice level. Settings go in with each process call, which overwrites the
 * samples passed to it. The smoothing tests also read the engines' glided knob values directly.
 */
#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "effects/modulation/ChorusEffectEngines.h"
#include "effects/modulation/FlangerEffectEngines.h"
#include "effects/modulation/PhaserEffectEngines.h"

#include <cmath>
#include <vector>

using namespace kelvo;
using kelvo::test::knobsOf;
using kelvo::test::TestNoise;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 2.0 * pi;

// Sum of the impulse response over [from, to).
double responseSum (const std::vector<float>& y, int from, int to)
{
    double sum = 0.0;
    // There is no bounds check: the largest end used below is 2 * 242 + 10 = 494, inside the 1000
    // recorded samples.
    for (int n = from; n < to; ++n)
        sum += y[(size_t)n];
    return sum;
}
} // namespace

TEST (FlangerAndChorusModulation, FlangerFeedbackRunsFromMinusToPlus095AndVanishesAtC50)
{
    const struct
    {
        float c;
        double feedback;
    } cases[] = {{0.0f, -0.95}, {50.0f, 0.0}, {100.0f, 0.95}, {75.0f, 0.475}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.c);
        // Fixed 5.05 ms delay (B = 0, D = 50), no damping (G = 0).
        FlangerEngine flanger;
        flanger.prepare (rate);
        const auto s = knobsOf (4, {{'B', 0.0f}, {'C', c.c}, {'D', 50.0f}, {'G', 0.0f}});
        std::vector<float> y;
        for (int n = 0; n < 1000; ++n)
        {
            float l = n == 0 ? 1.0f : 0.0f, r = l;
            flanger.process (l, r, s, 1.0f, rate);
            y.push_back (l);
        }
        const int delay = (int)(5.05e-3 * rate); // about 242 samples
        // The delay of 242.4 samples falls between two samples, so the read spreads the echo over
        // its neighbours. Summing a window gives the echo's gain whatever the fraction. The second
        // echo has been round the loop once, so its sum is the feedback itself: C 75 gives 0.475.
        const double first = responseSum (y, delay - 10, delay + 10);
        const double second = responseSum (y, 2 * delay - 10, 2 * delay + 10);
        EXPECT_NEAR (first, 1.0, 1e-5);
        EXPECT_NEAR (second, c.feedback, 1e-4);
    }
}

namespace
{
// Delay in samples of every output sample for a linear ramp input (the cubic
// read reproduces a ramp exactly, so the delay can be read back).
std::vector<double> flangerDelayTrajectory (float shapeKnob, int samples)
{
    FlangerEngine flanger;
    flanger.prepare (rate);
    // C 50 means no feedback, as the test above shows. With feedback, earlier echoes would add to
    // the ramp and the delay could not be read back.
    const auto s = knobsOf (4, {{'A', 100.0f}, {'B', 100.0f}, {'C', 50.0f}, {'D', 0.0f}, {'F', shapeKnob}});
    std::vector<double> delays;
    const double slope = 1e-3;
    for (int n = 0; n < samples; ++n)
    {
        float l = (float)(slope * n), r = l;
        flanger.process (l, r, s, 1.0f, rate);
        // The output is slope * (n - delay), solved here for the delay: at n = 1000 an output of
        // 0.9 means 1000 - 900 = 100 samples.
        delays.push_back ((double)n - (double)l / slope);
    }
    return delays;
}

// The delays the rules give, call by call, with the LFO shape `triangle`.
std::vector<double> expectedDelays (int samples, bool triangle)
{
    // This comes to 8 Hz, or 6000 samples per cycle. The phase advances before it is used, so the
    // first delay already lies one step into the cycle.
    const double increment = 0.03 * std::pow (266.67, 1.0) * twoPi / rate;
    double phase = 0.0;
    std::vector<double> delays;
    for (int n = 0; n < samples; ++n)
    {
        phase += increment;
        if (phase > twoPi)
            phase -= twoPi;
        const double cycles = phase / twoPi;
        // The triangle starts at its peak: 0 cycles give 1, a quarter gives 0 and a half gives -1.
        // The sine starts at 0, so the two shapes differ in phase as well as in form.
        const double lfo = triangle ? std::abs (cycles - std::floor (cycles) - 0.5) * 4.0 - 1.0 : std::sin (phase);
        // The LFO range -1..1 maps to 0.1..8.1 ms, which is 4.8 to 388.8 samples.
        delays.push_back (((lfo * 0.5 + 0.5) * 8.0 + 0.1) * 0.001 * rate);
    }
    return delays;
}

double worstDeviation (const std::vector<double>& delays, bool triangle)
{
    const auto expected = expectedDelays ((int)delays.size (), triangle);
    double worst = 0.0;
    // Until the ramp has travelled through the delay, up to 389 samples, the read returns silence
    // and the computed delay means nothing. Starting at 1000 leaves that stretch out.
    for (size_t n = 1000; n < delays.size (); ++n)
        worst = std::max (worst, std::abs (delays[n] - expected[n]));
    return worst;
}
} // namespace

TEST (FlangerAndChorusModulation, FlangerShapeKnobSwitchesFromSineToTriangleAt50)
{
    const int samples = 13000; // two LFO cycles at 8 Hz
    const auto sine = flangerDelayTrajectory (49.9f, samples);
    const auto triangle = flangerDelayTrajectory (50.0f, samples);
    EXPECT_LT (worstDeviation (sine, false), 0.1);
    // Comparing with the wrong shape as well shows that the 0.1 sample tolerance really tells the
    // two apart.
    EXPECT_GT (worstDeviation (sine, true), 5.0);
    EXPECT_LT (worstDeviation (triangle, true), 0.1);
    EXPECT_GT (worstDeviation (triangle, false), 5.0);
}

TEST (FlangerAndChorusModulation, LfoShapeValues)
{
    EXPECT_DOUBLE_EQ (modulationLfoValue (50.0f, 0.0), 1.0);
    EXPECT_DOUBLE_EQ (modulationLfoValue (50.0f, pi), -1.0);
    EXPECT_NEAR (modulationLfoValue (100.0f, pi / 2.0), 0.0, 1e-12);
    EXPECT_DOUBLE_EQ (modulationLfoValue (49.9f, pi / 2.0), 1.0);
    // A knob below its range still selects the sine.
    EXPECT_DOUBLE_EQ (modulationLfoValue (-10.0f, 1.0), std::sin (1.0));
}

TEST (FlangerAndChorusModulation, FlangerSmoothsKnobMovesOver30Milliseconds)
{
    FlangerEngine flanger;
    flanger.prepare (rate);
    auto s = knobsOf (4, {{'D', 0.0f}});
    float l = 0.0f, r = 0.0f;
    flanger.process (l, r, s, 1.0f, rate);
    EXPECT_EQ (flanger.smoothedD, 0.0f); // the first call takes the knobs over at once
    s.macro ('D') = 100.0f;
    // 30 ms is one time constant, not the full glide: after it the knob has covered 1 - 1/e of the
    // way, about 63.2 of 100.
    for (int n = 0; n < (int)(0.03 * rate); ++n)
        flanger.process (l, r, s, 1.0f, rate);
    EXPECT_NEAR (flanger.smoothedD, 100.0 * (1.0 - std::exp (-1.0)), 0.05);
}

TEST (FlangerAndChorusModulation, ChorusVoiceCountFollowsKnobC)
{
    // The values sit around the switching points: 12.5 still gives two voices and 13 gives three,
    // while 150 is held at six.
    const struct
    {
        float c;
        int voices;
    } cases[] = {{0.0f, 2}, {12.5f, 2}, {13.0f, 3}, {50.0f, 4}, {87.6f, 6}, {100.0f, 6}, {150.0f, 6}};
    for (const auto& c : cases)
        EXPECT_EQ (chorusVoiceCount (c.c), c.voices) << "C " << c.c;
}

TEST (FlangerAndChorusModulation, ChorusSumsItsVoicesAtSquareRootLevel)
{
    // Identical voices (no depth, no spread) on a constant input add up to
    // sqrt(n) times the input once the knobs have glided in.
    for (const auto& [c, voices] : {std::pair{0.0f, 2}, std::pair{50.0f, 4}, std::pair{100.0f, 6}})
    {
        SCOPED_TRACE (c);
        ChorusEngine chorus;
        chorus.prepare (rate);
        const auto s = knobsOf (5, {{'B', 0.0f}, {'C', c}, {'F', 0.0f}});
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < (int)rate; ++n)
        {
            // The input is set again each time because process has replaced it with the output.
            // The full second lets C glide from its reset value to the target, which decides the
            // voice count.
            l = r = 1.0f;
            chorus.process (l, r, s, 1.0f, rate);
        }
        EXPECT_NEAR (l, std::sqrt ((double)voices), 1e-5);
        EXPECT_NEAR (r, std::sqrt ((double)voices), 1e-5);
    }
}

TEST (FlangerAndChorusModulation, ChorusGlidesFromItsResetValuesAfterPrepare)
{
    ChorusEngine chorus;
    chorus.prepare (rate);
    const auto s = knobsOf (5, {}, 0.0f);
    float l = 0.0f, r = 0.0f;
    chorus.process (l, r, s, 1.0f, rate);
    // Unlike the flanger, which adopts the knobs on its first call, the chorus starts at C 50 and
    // has barely moved after one sample.
    EXPECT_NEAR (chorus.smoothedC, 50.0f, 0.1f); // still four voices
    EXPECT_EQ (chorusVoiceCount (chorus.smoothedC), 4);
    for (int n = 0; n < (int)(0.2 * rate); ++n)
        chorus.process (l, r, s, 1.0f, rate);
    EXPECT_EQ (chorusVoiceCount (chorus.smoothedC), 2);
}

TEST (FlangerAndChorusModulation, MixGainZeroPassesTheInputExactly)
{
    PhaserEngine phaser;
    FlangerEngine flanger;
    ChorusEngine chorus;
    flanger.prepare (rate);
    chorus.prepare (rate);
    TestNoise noise;
    const auto s = knobsOf (5, {}, 73.0f);
    for (int n = 0; n < 4800; ++n)
    {
        // Left and right get different noise, so swapped or mixed channels would fail the exact
        // comparison.
        const float x = noise.next (), y = noise.next ();
        float pl = x, pr = y, fl = x, fr = y, cl = x, cr = y;
        phaser.process (pl, pr, s, 0.0f, rate);
        flanger.process (fl, fr, s, 0.0f, rate);
        chorus.process (cl, cr, s, 0.0f, rate);
        ASSERT_EQ (pl, x);
        ASSERT_EQ (pr, y);
        ASSERT_EQ (fl, x);
        ASSERT_EQ (fr, y);
        ASSERT_EQ (cl, x);
        ASSERT_EQ (cr, y);
    }
}
