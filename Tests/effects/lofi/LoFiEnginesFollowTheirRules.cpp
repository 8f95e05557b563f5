// The Lo-Fi engines against their rules: quantiser step counts, hold and clock
// lengths, codec levels, frame scale, noise follower, vinyl age filter, dropouts and
// glitch holds.
#include "effects/ToneEngineTestSupport.h"
#include "effects/lofi/LoFiEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 44100.0;

EffectProcessContext contextAt (double sampleRate)
{
    EffectProcessContext c;
    c.sampleRate = sampleRate;
    return c;
}

// The engines' one-pole low-pass, written out from its rule.
struct ReferenceLowpass
{
    float state = 0.0f;
    float a;
    ReferenceLowpass (float hz, double sampleRate) : a (std::exp (-6.2831855f * hz / (float)sampleRate)) {}
    float operator() (float x)
    {
        state += (1.0f - a) * (x - state);
        return state;
    }
};

std::unique_ptr<LoFiEffectEngines> preparedLoFi (double sampleRate = rate)
{
    auto e = std::make_unique<LoFiEffectEngines> ();
    e->prepare (sampleRate);
    return e;
}
} // namespace

struct CrusherCase
{
    float knobA;
    float steps; // 2^(bits - 1), bits = round(16 - 15 A%) halves away from zero
};

class DigitalCrusherSteps : public ::testing::TestWithParam<CrusherCase>
{
};

INSTANTIATE_TEST_SUITE_P (Knob, DigitalCrusherSteps,
                          ::testing::Values (CrusherCase{0.0f, 32768.0f}, // 16 bits
                                             CrusherCase{50.0f, 256.0f},  // 8.5 rounds up to 9 bits
                                             CrusherCase{100.0f, 1.0f})); // 1 bit

TEST_P (DigitalCrusherSteps, QuantisesToTheStepsOfItsBitDepth)
{
    const auto [knobA, steps] = GetParam ();
    auto e = preparedLoFi ();
    const auto s = knobs ({{'A', knobA}});
    const auto c = contextAt (rate);
    Noise noise;
    for (int n = 0; n < 2000; ++n)
    {
        const float x = noise.next ();
        float l = x, r = -x;
        e->process (0, l, r, s, 1.0f, c);
        ASSERT_EQ (l, std::floor (steps * x + 0.5f) / steps) << x;
        ASSERT_EQ (r, std::floor (steps * -x + 0.5f) / steps) << x;
        ASSERT_LE (std::abs (l - x), 0.5f / steps + 1e-7f);
    }
}

TEST (DigitalCrusher, AtFullReductionAFullScaleSignalBecomesMinusOneZeroOrOne)
{
    auto e = preparedLoFi ();
    const auto s = knobs ({{'A', 100.0f}});
    const auto c = contextAt (rate);
    std::set<float> seen;
    Noise noise;
    for (int n = 0; n < 5000; ++n)
    {
        float l = noise.next (), r = noise.next ();
        e->process (0, l, r, s, 1.0f, c);
        seen.insert (l);
        seen.insert (r);
    }
    EXPECT_EQ (seen, (std::set<float>{-1.0f, 0.0f, 1.0f}));
}

TEST (DigitalCrusher, BlendsLinearlyByTheMixGain)
{
    auto e = preparedLoFi ();
    const auto s = knobs ({{'A', 100.0f}});
    float l = 0.7f, r = -0.2f;
    e->process (0, l, r, s, 0.25f, contextAt (rate));
    EXPECT_FLOAT_EQ (l, 1.0f * 0.25f + 0.7f * 0.75f);
    EXPECT_FLOAT_EQ (r, 0.0f * 0.25f + -0.2f * 0.75f);
}

TEST (SampleAndHold, WithoutReductionOrJitterIsThePreAndPostFilteredInput)
{
    auto e = preparedLoFi ();
    // D 0 and E 0: pre-filter 800 Hz, post-filter 1200 Hz; F 50: 0 dB.
    const auto s = knobs ({{'A', 0.0f}, {'C', 0.0f}, {'D', 0.0f}, {'E', 0.0f}, {'F', 50.0f}});
    const auto c = contextAt (rate);
    ReferenceLowpass pre (800.0f, rate), post (1200.0f, rate);
    Noise noise;
    for (int n = 0; n < 3000; ++n)
    {
        const float x = noise.next ();
        float l = x, r = x;
        e->process (1, l, r, s, 1.0f, c);
        const float expected = post (pre (x));
        ASSERT_NEAR (l, expected, 1e-6f) << n;
        ASSERT_EQ (l, r);
    }
}

TEST (SampleAndHold, StereoOffsetHoldsTheRightChannelLonger)
{
    SampleAndHoldEngine e;
    e.sampleRate = rate;
    // 128^(2/7) = 4 samples on the left; B 100 adds round(0.75 x 4) = 3 on the right.
    const auto s = knobs ({{'A', 200.0f / 7.0f}, {'B', 100.0f}, {'C', 0.0f}, {'D', 100.0f}});
    std::vector<int> changesLeft, changesRight;
    float lastLeft = e.heldLeft, lastRight = e.heldRight;
    for (int n = 0; n < 200; ++n)
    {
        float l = 0.001f * (float)(n + 1), r = l; // a rising ramp: every capture changes the held value
        e.process (l, r, s, 1.0f, rate);
        if (e.heldLeft != lastLeft)
            changesLeft.push_back (n);
        if (e.heldRight != lastRight)
            changesRight.push_back (n);
        lastLeft = e.heldLeft;
        lastRight = e.heldRight;
    }
    ASSERT_GT (changesLeft.size (), 10u);
    ASSERT_GT (changesRight.size (), 10u);
    for (size_t i = 1; i < changesLeft.size (); ++i)
        EXPECT_EQ (changesLeft[i] - changesLeft[i - 1], 4);
    for (size_t i = 1; i < changesRight.size (); ++i)
        EXPECT_EQ (changesRight[i] - changesRight[i - 1], 7);
}

TEST (ClockedResampler, WithoutInterpolationIsAStairStepAtTheClockPeriod)
{
    auto e = preparedLoFi ();
    // N = 128^(2/7) = 4 samples, no drift, jitter or stereo offset, 0 dB.
    const auto s = knobs ({{'A', 200.0f / 7.0f}, {'B', 0.0f}, {'C', 0.0f}, {'D', 0.0f}, {'F', 50.0f}, {'G', 0.0f}});
    const auto c = contextAt (rate);
    Noise noise;
    int changes = 0;
    float last = 0.0f;
    for (int n = 0; n < 4000; ++n)
    {
        float l = noise.next (), r = l;
        e->process (2, l, r, s, 1.0f, c);
        ASSERT_EQ (l, e->clockedResampler.currentLeft) << n; // B 0: only the captured value
        if (l != last)
            ++changes;
        last = l;
    }
    EXPECT_NEAR (changes, 1000, 2);
}

TEST (CompanderQuantise, FourBitsWithMildestCurveGivesTheExpandedLevels)
{
    // mu = 1: q in steps of 1/8, expanded to 2^|q| - 1.
    std::set<float> levels;
    for (int k = 0; k <= 8; ++k)
    {
        const float v = std::expm1 ((float)k / 8.0f * std::log1p (1.0f));
        levels.insert (v);
        levels.insert (-v);
    }
    Noise noise;
    for (int n = 0; n < 3000; ++n)
    {
        const float y = companderQuantise (1.2f * noise.next (), 4, 1.0f, 1.0f);
        ASSERT_TRUE (levels.count (y) == 1) << y;
    }
}

TEST (CompandedCodec, FullDegradationCodesWithFourBits)
{
    auto e = preparedLoFi ();
    // A 100: 4 bits; B 0: mu = 1; no drive; bandwidth and noise at the knob floors.
    const auto s = knobs ({{'A', 100.0f}, {'B', 0.0f}, {'C', 0.0f}, {'G', 0.0f}});
    CompandedCodecEngine& codec = e->compandedCodec;
    float l = 0.3f, r = 0.3f;
    codec.process (l, r, s, 1.0f, rate);
    // The band filter's first step from 0 holds (1 - a) of the coded value.
    const float coded = companderQuantise (0.3f, 4, 1.0f, 1.0f);
    const float a = std::exp (-6.2831855f * (float)(2600.0 * std::pow (7.5, 0.5)) / (float)rate);
    EXPECT_FLOAT_EQ (codec.bandLeft, (1.0f - a) * coded);
}

TEST (AdpcmCodeSample, TwoBitsCodeEverySampleAsOneStepOrNone)
{
    AdpcmChannelState state;
    Noise noise;
    for (int n = 0; n < 3000; ++n)
    {
        const float step = state.step;
        const float x = 0.8f * noise.next ();
        // No prediction, no pre-emphasis: the result is the reconstruction code x step.
        const float y = adpcmCodeSample (x, state, 2, 0.5f, 0.0f, 0.0f);
        const float code = y / step;
        ASSERT_TRUE (code == -1.0f || code == 0.0f || code == 1.0f) << code;
        ASSERT_GE (state.step, 0.0004f * 0.985f);
        ASSERT_LE (state.step, 0.75f);
    }
}

TEST (LowBitrateCodec, TheFirstCallStartsAFrameScaledByItsFirstSample)
{
    auto e = preparedLoFi ();
    // B 0: 16-sample frames; H 0: no carry-over; G 0: 900 Hz crossover.
    const auto s = knobs ({{'B', 0.0f}, {'G', 0.0f}, {'H', 0.0f}});
    auto& codec = e->lowBitrateCodec;
    float l = 0.5f, r = -0.1f;
    codec.process (l, r, s, 1.0f, rate);
    const float a = std::exp (-6.2831855f * 900.0f / (float)rate);
    const float low = (1.0f - a) * 0.5f, high = 0.5f - low;
    EXPECT_EQ (codec.frameCounter, 15);
    EXPECT_FLOAT_EQ (codec.frameScale, std::max (low, high));
    // The scale then holds for the rest of the frame, whatever the signal does.
    const float scale = codec.frameScale;
    for (int n = 0; n < 15; ++n)
    {
        float x = 0.9f, y = 0.9f;
        codec.process (x, y, s, 1.0f, rate);
        ASSERT_EQ (codec.frameScale, scale);
    }
    float x = 0.9f, y = 0.9f;
    codec.process (x, y, s, 1.0f, rate);
    EXPECT_NE (codec.frameScale, scale);
}

TEST (TapeNoise, AtFullSettingsASilentInputStaysSilent)
{
    auto e = preparedLoFi ();
    const auto c = contextAt (rate);
    const auto full = knobs ({}, 100.0f);
    for (int n = 0; n < 20000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        e->process (6, l, r, full, 1.0f, c);
        ASSERT_EQ (l, 0.0f) << n;
        ASSERT_EQ (r, 0.0f) << n;
    }
    // Without the follower the same settings hiss, hum and rumble.
    const auto noFollow = knobs ({{'H', 0.0f}}, 100.0f);
    float peak = 0.0f;
    for (int n = 0; n < 20000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        e->process (6, l, r, noFollow, 1.0f, c);
        peak = std::max (peak, std::abs (l));
    }
    EXPECT_GT (peak, 0.005f);
}

TEST (VinylCrackle, FullAgeLowPassesAt4500Hz)
{
    auto e = preparedLoFi ();
    // No surface noise beyond -92 dB, no crackle, pops or dust, rumble at -96 dB.
    const auto s =
        knobs ({{'A', 0.0f}, {'B', 0.0f}, {'C', 0.0f}, {'D', 0.0f}, {'E', 0.0f}, {'F', 50.0f}, {'H', 100.0f}});
    const auto c = contextAt (rate);
    ReferenceLowpass expected (4500.0f, rate);
    for (int n = 0; n < 200; ++n)
    {
        float l = 0.5f, r = 0.5f; // a step: the output climbs like the one-pole at 4500 Hz
        e->process (7, l, r, s, 1.0f, c);
        ASSERT_NEAR (l, expected (0.5f), 2e-4f) << n;
    }
}

TEST (TapeDropout, WithoutDepthOrDullingOnlyTheTopOctaveFilterRemains)
{
    auto e = preparedLoFi ();
    // Many dropouts that change nothing: B 0, D 0; G 100 keeps the channels steady.
    const auto s = knobs ({{'A', 100.0f}, {'B', 0.0f}, {'D', 0.0f}, {'F', 50.0f}, {'G', 100.0f}});
    const auto c = contextAt (rate);
    ReferenceLowpass expected (18000.0f, rate);
    Noise noise;
    for (int n = 0; n < 44100; ++n)
    {
        const float x = noise.next ();
        float l = x, r = x;
        e->process (8, l, r, s, 1.0f, c);
        ASSERT_NEAR (l, expected (x), 1e-5f) << n;
        ASSERT_EQ (l, r);
    }
}

TEST (TapeDropout, DeepDropoutsDipTheLevelAndRecover)
{
    auto e = preparedLoFi ();
    const auto s = knobs ({{'A', 100.0f}, {'B', 100.0f}, {'D', 0.0f}, {'E', 0.0f}, {'F', 50.0f}, {'G', 100.0f}});
    const auto c = contextAt (rate);
    float lowest = 1.0f, highest = 0.0f;
    for (int n = 0; n < 3 * 44100; ++n)
    {
        float l = 0.5f, r = 0.5f;
        e->process (8, l, r, s, 1.0f, c);
        if (n > 100)
        {
            lowest = std::min (lowest, l);
            highest = std::max (highest, l);
        }
    }
    // Depth of at least 0.65 at the bottom of a dip; full level between dropouts.
    EXPECT_LT (lowest, 0.5f * 0.4f);
    EXPECT_GT (highest, 0.499f);
}

TEST (GlitchHold, ClockedModeTriggersOnTheFirstCallAndAgainAfterTheIdleGap)
{
    for (bool reverse : {false, true})
    {
        auto e = preparedLoFi ();
        // H 100 clocked, A 100: gap 0.08 s; B 0: 4 ms fragments; C 0: played once.
        const auto s = knobs ({{'A', 100.0f},
                               {'B', 0.0f},
                               {'C', 0.0f},
                               {'D', reverse ? 100.0f : 0.0f},
                               {'E', 0.0f},
                               {'F', 50.0f},
                               {'G', 0.0f},
                               {'H', 100.0f}});
        const auto c = contextAt (rate);
        const int len = (int)(4.0 * 0.001 * rate);        // 176 samples
        const int gap = (int)((0.0 * 1.4 + 0.08) * rate); // 3528 samples
        auto input = [] (int n) { return 0.0001f * (float)(n + 1); };
        std::vector<float> out;
        for (int n = 0; n < 4200; ++n)
        {
            float l = input (n), r = -input (n);
            e->process (9, l, r, s, 1.0f, c);
            out.push_back (l);
        }
        SCOPED_TRACE (reverse);
        // The first hold replays the still empty history before the first sample.
        for (int n = 0; n < len; ++n)
            ASSERT_EQ (out[(size_t)n], 0.0f) << n;
        // Then the input passes until the countdown, run only while idle, ends.
        const int second = len + gap - 1;
        for (int n = len; n < second; ++n)
            ASSERT_EQ (out[(size_t)n], input (n)) << n;
        // The second hold plays the len samples before the one just written.
        for (int j = 0; j < len; ++j)
        {
            const int source = reverse ? second - 1 - j : second - len + j;
            ASSERT_EQ (out[(size_t)(second + j)], input (source)) << j;
        }
        ASSERT_EQ (out[(size_t)(second + len)], input (second + len));
    }
}

TEST (GlitchHold, LongestFragmentAt44100HzIsAQuarterSecondOfTheBuffer)
{
    auto e = preparedLoFi (44100.0);
    EXPECT_EQ (e->glitchHold.bufferLeft.size (), 26460u);
    const auto s = knobs ({{'A', 100.0f}, {'B', 100.0f}, {'H', 100.0f}});
    float l = 0.1f, r = 0.1f;
    e->process (9, l, r, s, 1.0f, contextAt (44100.0));
    EXPECT_TRUE (e->glitchHold.active);
    EXPECT_EQ (e->glitchHold.holdLength, 11025);
}

TEST (GlitchHold, BeforeAnyPreparationLeavesTheSamplesUntouched)
{
    GlitchHoldEngine e;
    const auto s = knobs ({{'H', 100.0f}});
    float l = 0.25f, r = -0.5f;
    e.process (l, r, s, 1.0f, rate);
    EXPECT_EQ (l, 0.25f);
    EXPECT_EQ (r, -0.5f);
}

TEST (LoFiFamily, AnEngineIndexOutsideTheFamilyPassesThrough)
{
    auto e = preparedLoFi ();
    const auto s = knobs ({}, 100.0f);
    for (int engine : {-1, 10, 12})
    {
        float l = 0.3f, r = -0.4f;
        e->process (engine, l, r, s, 1.0f, contextAt (rate));
        EXPECT_EQ (l, 0.3f);
        EXPECT_EQ (r, -0.4f);
    }
}

TEST (TapeNoise, TheOutputLevelScalesTheInputWithTheNoise)
{
    auto e = preparedLoFi ();
    // Hiss, hum and rumble at their floors (-90, -96, -96 dB); F 100: +3 dB.
    const auto s = knobs ({{'A', 0.0f}, {'B', 0.0f}, {'C', 0.0f}, {'F', 100.0f}, {'H', 0.0f}});
    const auto c = contextAt (rate);
    const float gain = dbToGain (3.0);
    Noise noise;
    for (int n = 0; n < 5000; ++n)
    {
        const float x = noise.next ();
        float l = x, r = x;
        e->process (6, l, r, s, 1.0f, c);
        ASSERT_NEAR (l, x * gain, 1e-4f) << n;
    }
}

// The prepared codec keeps the expanded levels of its curve; whenever the
// curve changes (bits from knob A, the law from knob B), comes back to an
// earlier one, or the family is reset, it must code exactly as the plain
// quantiser does, which an unprepared codec uses.
TEST (CompandedCodec, KeptLevelsFollowEveryChangeOfCurve)
{
    auto family = preparedLoFi ();
    CompandedCodecEngine plain;
    ASSERT_FALSE (family->compandedCodec.levels.empty ());
    ASSERT_TRUE (plain.levels.empty ());

    struct Curve
    {
        float a, b;
        bool resetFirst;
    };
    const Curve curves[] = {{0.0f, 0.0f, false},   {100.0f, 100.0f, false}, {0.0f, 0.0f, false},
                            {50.0f, 30.0f, false}, {50.0f, 30.0f, true},    {100.0f, 0.0f, false}};
    Noise noise;
    std::vector<float> left (300), right (300), gains (300, 1.0f);
    for (const auto& curve : curves)
    {
        if (curve.resetFirst)
        {
            family->reset ();
            plain = CompandedCodecEngine ();
        }
        const auto s = knobs ({{'A', curve.a}, {'B', curve.b}, {'C', 80.0f}, {'E', 0.0f}, {'G', 0.0f}});
        for (size_t n = 0; n < left.size (); ++n)
        {
            left[n] = 1.1f * noise.next ();
            right[n] = 0.4f * noise.next ();
        }
        std::vector<float> plainLeft = left, plainRight = right;
        family->compandedCodec.processSegment (left.data (), right.data (), gains.data (), (int)left.size (), s, rate);
        for (size_t n = 0; n < left.size (); ++n)
            plain.process (plainLeft[n], plainRight[n], s, 1.0f, rate);
        for (size_t n = 0; n < left.size (); ++n)
        {
            ASSERT_EQ (left[n], plainLeft[n]) << "A " << curve.a << " B " << curve.b << " sample " << n;
            ASSERT_EQ (right[n], plainRight[n]) << "A " << curve.a << " B " << curve.b << " sample " << n;
        }
    }
}

// The tape noise's hum and wow come from rotations: after every block, for
// minutes of audio and with the wow rate (knob E) and the sample rate changing
// between blocks, each must still be the sine of its exact phase.
TEST (TapeNoise, HumAndWowSinesStayOnTheirPhasesForMinutes)
{
    TapeNoiseEngine e;
    Noise noise;
    std::vector<float> left (512), right (512), gains (512, 1.0f);
    const double rates[] = {44100.0, 48000.0, 96000.0};
    const int blocks = (int)(150.0 * 48000.0 / 512.0);
    for (int b = 0; b < blocks; ++b)
    {
        const double sampleRate = rates[(b / 1000) % 3];
        const auto s = knobs ({{'E', (float)((b * 37) % 101)}, {'B', 100.0f}});
        for (size_t n = 0; n < left.size (); ++n)
        {
            left[n] = 0.5f * noise.next ();
            right[n] = 0.5f * noise.next ();
        }
        const int count = 1 + (b * 131) % 512;
        e.processSegment (left.data (), right.data (), gains.data (), count, s, sampleRate);
        ASSERT_NEAR (e.humSine.sine, std::sin (e.humPhase), 1e-12) << "block " << b;
        ASSERT_NEAR (e.humSine.cosine, std::cos (e.humPhase), 1e-12) << "block " << b;
        ASSERT_NEAR (e.wowSine.sine, std::sin (e.wowPhase), 1e-12) << "block " << b;
        ASSERT_NEAR (e.wowSine.cosine, std::cos (e.wowPhase), 1e-12) << "block " << b;
    }
}
