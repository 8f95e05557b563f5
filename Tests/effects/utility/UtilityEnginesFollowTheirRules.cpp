// The utility engines against their rules: width, channel routing, polarity, gain
// glide, delays and all-pass stages, and the analysers' exact pass-through.
#include "effects/ToneEngineTestSupport.h"
#include "effects/slot/EffectSlotEngine.h"
#include "effects/utility/UtilityEffectEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 48000.0;

struct Utility
{
    std::unique_ptr<UtilityEffectEngines> engines = std::make_unique<UtilityEffectEngines> ();
    EffectProcessContext context;

    Utility ()
    {
        engines->prepare (rate);
        context.sampleRate = rate;
    }

    void run (int engine, float& l, float& r, const EffectSlotSettings& s, float mix = 1.0f)
    {
        engines->process (engine, l, r, s, mix, context);
    }
};
} // namespace

TEST (MsWidth, CentreWidthWithoutBassSplitReturnsTheInput)
{
    Utility u;
    const auto s = knobs ({{'A', 50.0f}, {'B', 0.0f}});
    Noise noise;
    for (int n = 0; n < 2000; ++n)
    {
        const float x = noise.next (), y = noise.next ();
        float l = x, r = y;
        u.run (0, l, r, s);
        ASSERT_NEAR (l, x, 1e-6f);
        ASSERT_NEAR (r, y, 1e-6f);
    }
}

TEST (MsWidth, ZeroWidthFoldsToMonoAndFullWidthDoublesTheSide)
{
    Utility u;
    float l = 0.6f, r = -0.2f;
    u.run (0, l, r, knobs ({{'A', 0.0f}, {'B', 0.0f}}));
    EXPECT_FLOAT_EQ (l, 0.2f);
    EXPECT_FLOAT_EQ (r, 0.2f);
    l = 0.6f;
    r = -0.2f;
    u.run (0, l, r, knobs ({{'A', 100.0f}, {'B', 0.0f}}));
    EXPECT_FLOAT_EQ (l - r, 2.0f * (0.6f + 0.2f));
    EXPECT_FLOAT_EQ (l + r, 0.6f - 0.2f);
}

TEST (MsWidth, TheBandBelowTheSplitStaysMono)
{
    Utility u;
    // B 100: split at 500 Hz; A 0 removes the side of the upper band only, and the
    // low band is summed to mono anyway: a side-only low tone comes out mono.
    const auto s = knobs ({{'A', 100.0f}, {'B', 100.0f}});
    float peakSide = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        const float x = 0.5f * (float)std::sin (2.0 * 3.141592653589793 * 30.0 * n / rate);
        float l = x, r = -x;
        u.run (0, l, r, s);
        if (n > 24000)
            peakSide = std::max (peakSide, std::abs (l - r) * 0.5f);
    }
    // Only the part of a 30 Hz side signal above the 500 Hz one-pole remains, doubled.
    EXPECT_LT (peakSide, 0.5f * 2.0f * 0.1f);
    EXPECT_GT (peakSide, 0.0f);
}

struct ChannelCase
{
    float knobA;
    float left, right; // expected for input (0.5, 0.25) with B 50, C 0, D 50
};

class ChannelUtilityModes : public ::testing::TestWithParam<ChannelCase>
{
};

INSTANTIATE_TEST_SUITE_P (Modes, ChannelUtilityModes,
                          ::testing::Values (ChannelCase{0.0f, 0.5f, 0.25f}, ChannelCase{100.0f / 6.0f, 0.375f, 0.375f},
                                             ChannelCase{25.0f, 0.5f, 0.0f}, // 1.5 rounds up to mode 2
                                             ChannelCase{50.0f, 0.0f, 0.25f}, ChannelCase{400.0f / 6.0f, 0.5f, 0.5f},
                                             ChannelCase{500.0f / 6.0f, 0.25f, 0.25f},
                                             ChannelCase{100.0f, 0.25f, 0.5f})); // swapped

TEST_P (ChannelUtilityModes, RoutesTheChannels)
{
    const auto [knobA, expectedLeft, expectedRight] = GetParam ();
    Utility u;
    float l = 0.5f, r = 0.25f;
    u.run (5, l, r, knobs ({{'A', knobA}, {'B', 50.0f}, {'C', 0.0f}, {'D', 50.0f}}));
    EXPECT_FLOAT_EQ (l, expectedLeft);
    EXPECT_FLOAT_EQ (r, expectedRight);
}

TEST (ChannelUtility, MonoSumLawBalanceAndGain)
{
    Utility u;
    // C 100: equal-power sum 0.70710678 (l + r).
    float l = 0.5f, r = 0.25f;
    u.run (5, l, r, knobs ({{'A', 100.0f / 6.0f}, {'B', 50.0f}, {'C', 100.0f}, {'D', 50.0f}}));
    EXPECT_NEAR (l, 0.70710678f * 0.75f, 1e-6f);
    // B 0: the right side is silent; B 75 halves the left.
    l = 0.5f;
    r = 0.25f;
    u.run (5, l, r, knobs ({{'A', 0.0f}, {'B', 0.0f}, {'D', 50.0f}}));
    EXPECT_FLOAT_EQ (l, 0.5f);
    EXPECT_FLOAT_EQ (r, 0.0f);
    l = 0.5f;
    r = 0.25f;
    u.run (5, l, r, knobs ({{'A', 0.0f}, {'B', 75.0f}, {'D', 50.0f}}));
    EXPECT_FLOAT_EQ (l, 0.25f);
    EXPECT_FLOAT_EQ (r, 0.25f);
    // D 100: +12 dB on both.
    l = 0.5f;
    r = 0.25f;
    u.run (5, l, r, knobs ({{'A', 0.0f}, {'B', 50.0f}, {'D', 100.0f}}));
    EXPECT_NEAR (l, 0.5f * dbToGain (12.0), 1e-5f);
    EXPECT_NEAR (r, 0.25f * dbToGain (12.0), 1e-5f);
}

TEST (PolarityUtility, InvertsTheChosenChannels)
{
    struct Case
    {
        float knobA, left, right;
    };
    for (const Case c : {Case{0.0f, 0.5f, 0.25f}, Case{100.0f / 3.0f, -0.5f, 0.25f},
                         Case{50.0f, 0.5f, -0.25f}, // 1.5 rounds up to mode 2
                         Case{100.0f, -0.5f, -0.25f}})
    {
        Utility u;
        float l = 0.5f, r = 0.25f;
        u.run (6, l, r, knobs ({{'A', c.knobA}, {'B', 50.0f}}));
        EXPECT_FLOAT_EQ (l, c.left) << c.knobA;
        EXPECT_FLOAT_EQ (r, c.right) << c.knobA;
    }
}

TEST (GainUtility, CentredKnobsAreUnityAndANewTargetIsReachedWithinFiveGlideTimes)
{
    Utility u;
    Noise noise;
    for (int n = 0; n < 1000; ++n)
    {
        const float x = noise.next ();
        float l = x, r = x;
        u.run (4, l, r, knobs ({{'A', 50.0f}, {'B', 50.0f}, {'C', 50.0f}, {'D', 50.0f}}));
        ASSERT_EQ (l, x);
        ASSERT_EQ (r, x);
    }
    // A 100: +24 dB; C 100: left +6 dB more; E 100: 100 ms glide.
    const auto s = knobs ({{'A', 100.0f}, {'B', 50.0f}, {'C', 100.0f}, {'D', 50.0f}, {'E', 100.0f}});
    const int fiveGlides = (int)(5 * 0.1 * rate);
    float l = 1.0f, r = 1.0f;
    for (int n = 0; n < fiveGlides; ++n)
    {
        l = r = 1.0f;
        u.run (4, l, r, s);
    }
    const float targetLeft = dbToGain (30.0), targetRight = dbToGain (24.0);
    EXPECT_NEAR (l, targetLeft, 0.01f * targetLeft);
    EXPECT_NEAR (r, targetRight, 0.01f * targetRight);
    EXPECT_LT (l, targetLeft); // still gliding in from below
}

TEST (TimeAlignment, NoDelayReturnsTheInput)
{
    for (float fine : {50.0f, 0.0f}) // C 0: the negative fine offset is limited to 0
    {
        Utility u;
        Noise noise;
        for (int n = 0; n < 1000; ++n)
        {
            const float x = noise.next (), y = noise.next ();
            float l = x, r = y;
            u.run (7, l, r, knobs ({{'A', 0.0f}, {'B', 0.0f}, {'C', fine}, {'D', 50.0f}}));
            ASSERT_NEAR (l, x, 1e-6f);
            ASSERT_EQ (r, y);
        }
    }
}

TEST (TimeAlignment, FullTimeDelaysTheChosenChannelByFiveMilliseconds)
{
    Utility u;
    // A 50 or more: the right channel; 5 ms at 48 kHz = 240 samples.
    const auto s = knobs ({{'A', 100.0f}, {'B', 100.0f}, {'C', 50.0f}, {'D', 50.0f}});
    std::vector<float> right;
    for (int n = 0; n < 400; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        u.run (7, l, r, s);
        ASSERT_EQ (l, n == 0 ? 1.0f : 0.0f);
        right.push_back (r);
    }
    for (int n = 0; n < 400; ++n)
        EXPECT_NEAR (right[(size_t)n], n == 240 ? 1.0f : 0.0f, 1e-5f) << n;
}

TEST (HaasWidth, FullTimeDelaysTheChosenChannelsUpperBandBy25Milliseconds)
{
    Utility u;
    // C 100: the left channel; A 100 fully delayed; D 0 no crossfeed; E 0: 40 Hz split.
    const auto s = knobs ({{'A', 100.0f}, {'B', 100.0f}, {'C', 100.0f}, {'D', 0.0f}, {'E', 0.0f}, {'F', 50.0f}});
    std::vector<float> left;
    for (int n = 0; n < 1400; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = 0.0f;
        u.run (1, l, r, s);
        left.push_back (l);
    }
    const auto peak = std::max_element (left.begin () + 10, left.end ()) - left.begin ();
    EXPECT_EQ (peak, 1200); // 25 ms at 48 kHz
    // The impulse's upper band at its first sample: 1 minus the 40 Hz one-pole's first step.
    const float upper = (float)std::exp (-2.0 * 3.141592653589793 * 40.0 / rate);
    EXPECT_NEAR (left[1200], upper, 0.01f);
}

TEST (MultibandWidth, UnityWidthsRebuildTheInputAndZeroWidthsFoldToMono)
{
    Utility u;
    Noise noise;
    for (int n = 0; n < 2000; ++n)
    {
        const float x = noise.next (), y = noise.next ();
        float l = x, r = y;
        u.run (3, l, r, knobs ({{'A', 50.0f}, {'B', 50.0f}, {'C', 50.0f}, {'F', 50.0f}}));
        ASSERT_NEAR (l, x, 1e-5f);
        ASSERT_NEAR (r, y, 1e-5f);
    }
    for (int n = 0; n < 200; ++n)
    {
        float l = noise.next (), r = noise.next ();
        u.run (3, l, r, knobs ({{'A', 0.0f}, {'B', 0.0f}, {'C', 0.0f}, {'F', 50.0f}}));
        ASSERT_NEAR (l, r, 1e-6f);
    }
}

TEST (AllPassPhase, ZeroCoefficientMakesTheFirstStageAOneSampleDelay)
{
    Utility u;
    // A 50: a0 = 0; B 0: left only; C 0: one stage; D 50: 0 dB.
    const auto s = knobs ({{'A', 50.0f}, {'B', 0.0f}, {'C', 0.0f}, {'D', 50.0f}});
    Noise noise;
    float previous = 0.0f;
    for (int n = 0; n < 1000; ++n)
    {
        const float x = noise.next (), y = noise.next ();
        float l = x, r = y;
        u.run (8, l, r, s);
        ASSERT_EQ (l, previous);
        ASSERT_EQ (r, y);
        previous = x;
    }
}

TEST (AllPassDecorrelator, AllPassChainsKeepTheSignalEnergyAtUnitSideLevel)
{
    Utility u;
    // All-pass chains pass every frequency at unit gain: a mono input's energy is kept
    // between mid and side (A 0: side at unit level), only redistributed.
    const auto s = knobs ({{'A', 0.0f}, {'B', 50.0f}, {'C', 100.0f}, {'D', 50.0f}, {'E', 0.0f}, {'F', 50.0f}});
    Noise noise;
    double inEnergy = 0.0, outEnergy = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        const float x = noise.next ();
        float l = x, r = x;
        u.run (2, l, r, s);
        if (n > 1000)
        {
            inEnergy += 2.0 * (double)x * x;
            outEnergy += (double)l * l + (double)r * r;
        }
    }
    EXPECT_NEAR (outEnergy / inEnergy, 1.0, 0.05);
}

// Tuner and metering types at every device and any mix: not a bit changes.
TEST (UtilityAnalysers, PassTheAudioThroughBitExactAtAnyMix)
{
    for (int type : {42, 43})
        for (int device : {0, 9, 10, 11, 12})
            for (float mix : {0.0f, 1.0f, 37.0f, 100.0f})
            {
                auto slot = std::make_unique<EffectSlotEngine> ();
                slot->prepare (rate);
                auto s = knobs ({}, 100.0f);
                s.type = (uint32_t)type;
                s.device = device;
                s.mix = mix;
                Noise noise;
                for (int n = 0; n < 3000; ++n)
                {
                    const float x = noise.next (), y = noise.next ();
                    float l = x, r = y;
                    slot->processSample (s, l, r, rate, 120.0f, 440.0f, nullptr);
                    ASSERT_EQ (l, x) << type << " " << device << " " << mix;
                    ASSERT_EQ (r, y) << type << " " << device << " " << mix;
                }
            }
}

TEST (UtilityFamily, AnEngineIndexOutsideTheFamilyPassesThrough)
{
    Utility u;
    for (int engine : {-1, 13, 40})
    {
        float l = 0.3f, r = -0.4f;
        u.run (engine, l, r, knobs ({}, 100.0f));
        EXPECT_EQ (l, 0.3f);
        EXPECT_EQ (r, -0.4f);
    }
}

TEST (ReadStereoDelayCubic, DelayZeroIsTheSampleJustWrittenAndFractionsInterpolate)
{
    StereoDelayBuffer b;
    b.prepare (1000.0, 0.05); // 58 samples
    for (int n = 0; n < 20; ++n)
        b.write ((float)n, -(float)n); // a ramp: cubic interpolation is exact on it
    EXPECT_EQ (readStereoDelayCubic (b, 0, 0.0), 19.0f);
    EXPECT_EQ (readStereoDelayCubic (b, 1, 3.0), -16.0f);
    EXPECT_FLOAT_EQ (readStereoDelayCubic (b, 0, 2.25), 16.75f);
    // Limited to length - 4 samples back.
    EXPECT_EQ (readStereoDelayCubic (b, 0, 1000.0), readStereoDelayCubic (b, 0, (double)(b.length () - 4)));
    StereoDelayBuffer empty;
    EXPECT_EQ (readStereoDelayCubic (empty, 0, 1.0), 0.0f);
}
