/*
 * Feeds loud noise, constant levels, impulses and silence through the five limiter devices and
 * compares peaks, delays and gains with values worked out from the knobs. The audio tests prepare
 * a block or engine at a sample rate, build settings with knobs, then call process once per stereo
 * sample, which overwrites l and r with the output. Devices 0 to 2 must stay at or under the
 * ceiling, while 3 and 4 may pass it by their trim. Engine state carries over between calls, so
 * tests that need a clean start construct a new block.
 */
#include "effects/ToneEngineTestSupport.h"
#include "effects/dynamics/LimiterEffectEngines.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
// Works out the expected ceiling from knob A independently of the engines: 0.12 dB per knob unit
// up from -12 dB, so 50 gives -6 dB, a gain of about 0.501.
float ceilingOf (float knobA)
{
    return dbToGain (knobA * 0.12 - 12.0);
}

EffectProcessContext at (double rate)
{
    EffectProcessContext c;
    c.sampleRate = rate;
    return c;
}
} // namespace

TEST (Limiter, CeilingKnobRunsFromMinusTwelveDecibelsToFullScale)
{
    EXPECT_NEAR (ceilingOf (0.0f), 0.2511886f, 1e-7);
    for (float a : {0.0f, 100.0f})
    {
        LimiterEffectEngines limiter;
        limiter.prepare (44100.0);
        const auto s = knobs ({{'A', a}, {'B', 0}});
        float peak = 0.0f;
        for (int n = 0; n < 4410; ++n)
        {
            float l = 3.0f, r = -3.0f;
            limiter.process (0, l, r, s, 1.0f, at (44100.0));
            // The peak includes the very first sample, so a limiter that let the onset through
            // before turning down would fail. The two-sided tolerance below also rejects one that
            // settles under the ceiling.
            peak = std::max ({peak, std::abs (l), std::abs (r)});
        }
        EXPECT_NEAR (peak, ceilingOf (a), 1e-6) << a;
    }
}

struct CeilingCase
{
    int device;
    float ceilingKnob;
};

class LimiterNeverExceedsCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

INSTANTIATE_TEST_SUITE_P (LoudNoise, LimiterNeverExceedsCeiling,
                          ::testing::Values (CeilingCase{0, 0}, CeilingCase{0, 100}, CeilingCase{1, 0},
                                             CeilingCase{1, 63}, CeilingCase{2, 0}, CeilingCase{2, 100}));

TEST_P (LimiterNeverExceedsCeiling, OnPlusTwentyFourDecibelNoiseAtFullMix)
{
    const auto& p = GetParam ();
    const float ceiling = ceilingOf (p.ceilingKnob);
    // Lives outside the loop, so the three knob settings run on successive stretches of noise
    // while the limiter itself starts afresh.
    Noise noise;
    for (float otherKnobs : {0.0f, 100.0f, 37.0f})
    {
        LimiterEffectEngines limiter;
        limiter.prepare (48000.0);
        const auto s = knobs ({{'A', p.ceilingKnob}}, otherKnobs);
        for (int n = 0; n < 48000; ++n)
        {
            float l = 15.848932f * noise.next (), r = 15.848932f * noise.next ();
            limiter.process (p.device, l, r, s, 1.0f, at (48000.0));
            // No tolerance is given: rounding in the gain must not carry a sample even one float
            // step over the ceiling. The assertion stops at the first bad sample instead of
            // reporting thousands.
            ASSERT_LE (std::abs (l), ceiling) << "knobs " << otherKnobs << " sample " << n;
            ASSERT_LE (std::abs (r), ceiling);
        }
    }
}

TEST (Limiter, SoftClipAndMaximizerMayExceedOnlyByTheirTrim)
{
    const float trim = dbToGain (3.0);
    for (int device : {3, 4})
    {
        LimiterEffectEngines limiter;
        limiter.prepare (48000.0);
        const auto s = knobs ({{'A', 50}, {'I', 100}}, 100.0f);
        Noise noise;
        float peak = 0.0f;
        for (int n = 0; n < 48000; ++n)
        {
            float l = 15.848932f * noise.next (), r = 15.848932f * noise.next ();
            limiter.process (device, l, r, s, 1.0f, at (48000.0));
            peak = std::max ({peak, std::abs (l), std::abs (r)});
        }
        // Knob A at 50 gives 0.501 and the 3 dB trim multiplies it by 1.413, so the limit is about
        // 0.708. The lower bound below shows that the trim really lifts the peak past the ceiling.
        EXPECT_LE (peak, ceilingOf (50.0f) * trim * 1.000001f) << device;
        EXPECT_GT (peak, ceilingOf (50.0f) * 1.01f) << device;
    }
}

TEST (Limiter, LookaheadDelaysTheWetSignal)
{
    // 10 ms at 44.1 kHz is 441 samples; a quiet impulse passes untouched, that late.
    LimiterEffectEngines limiter;
    limiter.prepare (44100.0);
    const auto s = knobs ({{'A', 100}, {'B', 0}, {'C', 100}, {'I', 50}});
    for (int n = 0; n < 600; ++n)
    {
        float l = n == 0 ? 0.5f : 0.0f, r = 0.0f;
        limiter.process (1, l, r, s, 1.0f, at (44100.0));
        EXPECT_NEAR (l, n == 441 ? 0.5f : 0.0f, 1e-6) << n;
    }
    EXPECT_EQ (limiter.engine<LookaheadBrickwallEngine> ().delay.left.size (), 669u);
}

TEST (Limiter, PartialMixSumsDelayedWetWithUndelayedDry)
{
    // True Peak look-ahead at C 0: max(1, int(0.0002 x 48000)) = 9 samples.
    LimiterEffectEngines limiter;
    limiter.prepare (48000.0);
    const auto s = knobs ({{'A', 100}, {'B', 0}, {'C', 0}, {'I', 50}, {'H', 0}});
    for (int n = 0; n < 20; ++n)
    {
        float l = n == 0 ? 0.4f : 0.0f, r = 0.0f;
        limiter.process (2, l, r, s, 0.25f, at (48000.0));
        // The dry share, 0.75 x 0.4 = 0.3, comes out at sample 0 and the wet share, 0.25 x 0.4 =
        // 0.1, at sample 9. If the dry path were delayed too, both would land together as 0.4.
        const float expected = n == 0 ? 0.75f * 0.4f : (n == 9 ? 0.25f * 0.4f : 0.0f);
        EXPECT_NEAR (l, expected, 1e-6) << n;
    }
}

TEST (Limiter, TargetGainBringsLevelsDownToTheCeiling)
{
    // Level 0 must give exactly 1, with no division by it. Level 2.0 is four times the ceiling of
    // 0.5, hence 0.25, and there the second argument no longer changes the result.
    EXPECT_EQ (limiterTargetGain (0.5f, 3.0f, 0.0f), 1.0f);
    EXPECT_EQ (limiterTargetGain (0.5f, 3.0f, 0.4f), 1.0f);
    EXPECT_FLOAT_EQ (limiterTargetGain (0.5f, 3.0f, 2.0f), 0.25f);
    EXPECT_EQ (limiterTargetGain (0.5f, 0.0f, 2.0f), limiterTargetGain (0.5f, 3.0f, 2.0f));
}

TEST (Limiter, SoftClipWithoutClipAmountIsGainAndClipOnly)
{
    // G 0: v = u x ceiling = gain x input, with the gain at 1 below the ceiling.
    SoftClipLimiterEngine engine;
    engine.prepare (48000.0);
    const auto s = knobs ({{'A', 100}, {'B', 0}, {'G', 0}, {'I', 50}});
    for (float x : {0.1f, -0.7f, 0.95f})
    {
        float l = x, r = x;
        engine.process (l, r, s, 1.0f, 48000.0);
        EXPECT_NEAR (l, x, 1e-6);
    }
}

TEST (Limiter, SilenceLetsEveryGainRecover)
{
    LimiterEffectEngines limiter;
    limiter.prepare (48000.0);
    // Shortest release and loudness time; float steps stall within 2e-4 of unity.
    const auto s = knobs ({{'A', 0}, {'D', 0}, {'G', 0}, {'H', 0}});
    for (int device = 0; device < 5; ++device)
    {
        for (int n = 0; n < 4800; ++n)
        {
            // With the ceiling at 0.251, an input of 8 needs a gain of about 0.031, so recovery
            // starts from a deep reduction. Two seconds of silence follow.
            float l = 8.0f, r = 8.0f;
            limiter.process (device, l, r, s, 1.0f, at (48000.0));
        }
        for (int n = 0; n < 96000; ++n)
        {
            float l = 0.0f, r = 0.0f;
            limiter.process (device, l, r, s, 1.0f, at (48000.0));
        }
    }
    EXPECT_NEAR (limiter.engine<SafetyLimiterEngine> ().gain, 1.0f, 2e-4);
    EXPECT_NEAR (limiter.engine<LookaheadBrickwallEngine> ().gainLeft, 1.0f, 2e-4);
    EXPECT_NEAR (limiter.engine<TruePeakLimiterEngine> ().gainRight, 1.0f, 2e-4);
    EXPECT_NEAR (limiter.engine<SoftClipLimiterEngine> ().gainLeft, 1.0f, 2e-4);
    EXPECT_NEAR (limiter.engine<MaximizerEngine> ().gainLeft, 1.0f, 2e-4);
    EXPECT_NEAR (limiter.engine<MaximizerEngine> ().loudnessGain, 1.0f, 2e-4);
}

TEST (Limiter, ResetClearsTheLookaheadWithoutResizing)
{
    LimiterEffectEngines limiter;
    limiter.prepare (48000.0);
    const auto s = knobs ({});
    for (int n = 0; n < 100; ++n)
    {
        float l = 0.9f, r = 0.9f;
        limiter.process (1, l, r, s, 1.0f, at (48000.0));
    }
    // Taken before the reset: an equal address afterwards shows that the buffer was cleared in
    // place and not reallocated.
    const float* storage = limiter.engine<LookaheadBrickwallEngine> ().delay.left.data ();
    limiter.reset ();
    EXPECT_EQ (limiter.engine<LookaheadBrickwallEngine> ().delay.left.data (), storage);
    EXPECT_EQ (limiter.engine<LookaheadBrickwallEngine> ().delay.writeIndex, 0);
    for (float v : limiter.engine<LookaheadBrickwallEngine> ().delay.left)
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (limiter.engine<LookaheadBrickwallEngine> ().gainLeft, 1.0f);
}
