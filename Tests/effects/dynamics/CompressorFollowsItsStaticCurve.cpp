/*
 * Checks the compressor through its output and its readable state, the detector's envelope and the
 * gain derived from it. settledGain holds a constant level on a newly prepared engine until the
 * gain stands still, so the static curve can be compared with figures worked out by hand. The
 * other tests compare runs sample for sample, or read the envelope partway through a rise and a
 * fall.
 */
#include "effects/ToneEngineTestSupport.h"
#include "effects/dynamics/CompressorEffectEngines.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
// The envelope only climbs from rest to the constant level here, so once settled the gain depends
// on the curve knobs and not on the attack time.
float settledGain (EffectSlotSettings s, float input, int seconds = 1)
{
    CompressorEngine c;
    c.prepare (48000.0);
    for (int n = 0; n < 48000 * seconds; ++n)
    {
        float l = input, r = input;
        c.process (l, r, s, 1.0f);
    }
    return c.gain;
}
} // namespace

struct CompressorCase
{
    const char* name;
    // KneeCentre shows the sums: 0.2512 is -12 dB, the threshold at A 0. With E 100 the knee K is
    // 24 dB wide, from lo = -24 dB up to 0 dB, so the gain is (1/2 - 1) * 12^2 / 48 = -1.5 dB.
    float a, b, e, input, expectedGainDb;
};

class CompressorSettles : public ::testing::TestWithParam<CompressorCase>
{
};

// Expected gains from threshold -12 - 30a, ratio 2 + 10a, makeup (B - 50) 0.24 + 8a and
// the knee L + (1/R - 1)(L - lo)^2 / 2K.
INSTANTIATE_TEST_SUITE_P (StaticCurve, CompressorSettles,
                          ::testing::Values (CompressorCase{"HardKneeGentlest", 0, 50, 0, 1.0f, -6.0f},
                                             CompressorCase{"HardKneeHardest", 100, 50, 0, 1.0f, -38.5f + 8.0f},
                                             CompressorCase{"SilenceGivesUnityMakeup", 0, 50, 0, 0.0f, 0.0f},
                                             CompressorCase{"SilenceGivesFullMakeup", 100, 100, 0, 0.0f, 20.0f},
                                             CompressorCase{"SilenceGivesLowestMakeup", 0, 0, 0, 0.0f, -12.0f},
                                             CompressorCase{"KneeCentre", 0, 50, 100, 0.25118864f, -1.5f},
                                             CompressorCase{"KneeTopEdgeMeetsLine", 0, 50, 100, 1.0f, -6.0f},
                                             CompressorCase{"BelowKneeUntouched", 0, 50, 100, 0.031622777f, 0.0f}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_P (CompressorSettles, AtTheGainOfItsCurve)
{
    const auto& p = GetParam ();
    const auto s = knobs ({{'A', p.a}, {'B', p.b}, {'C', 0}, {'D', 0}, {'E', p.e}});
    // The tolerance is relative, about 0.017 dB, so it is equally strict at -30.5 dB and at +20
    // dB.
    EXPECT_NEAR (settledGain (s, p.input), dbToGain (p.expectedGainDb), dbToGain (p.expectedGainDb) * 2e-3);
}

TEST (CompressorEngine, AcceptanceLevelsAsLinearGains)
{
    const auto gentle = knobs ({{'A', 0}, {'B', 50}, {'E', 0}});
    EXPECT_NEAR (settledGain (gentle, 1.0f), 0.5012f, 0.0005f);
    const auto hard = knobs ({{'A', 100}, {'B', 50}, {'E', 0}});
    EXPECT_NEAR (settledGain (hard, 1.0f), 0.029854f, 0.0001f);
}

TEST (CompressorEngine, MixZeroPassesInputWhileDetectorRuns)
{
    CompressorEngine c;
    c.prepare (44100.0);
    const auto s = knobs ({{'A', 100}, {'C', 0}});
    Noise noise;
    for (int n = 0; n < 2000; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float l = inL, r = inR;
        c.process (l, r, s, 0.0f);
        ASSERT_EQ (l, inL);
        ASSERT_EQ (r, inR);
    }
    // The detector must keep following the input at mix gain 0, or raising the mix later would
    // start from a stale gain.
    EXPECT_GT (c.envelope, 0.1f);
    EXPECT_LT (c.gain, 0.5f);
}

TEST (CompressorEngine, DeviceAndLaterKnobsChangeNothing)
{
    auto s = knobs ({{'A', 70}, {'B', 40}, {'C', 10}, {'D', 30}, {'E', 20}});
    auto other = s;
    other.device = 4;
    // F to P get 15, 18 and so on up to 45, so a knob read by mistake would part the two outputs.
    for (char k = 'F'; k <= 'P'; ++k)
        other.macro (k) = 3.0f * (float)(k - 'A');
    CompressorEngine x, y;
    x.prepare (44100.0);
    y.prepare (44100.0);
    Noise noise;
    for (int n = 0; n < 4000; ++n)
    {
        float l1 = noise.next (), r1 = noise.next ();
        float l2 = l1, r2 = r1;
        x.process (l1, r1, s, 0.7f);
        y.process (l2, r2, other, 0.7f);
        ASSERT_EQ (l1, l2);
        ASSERT_EQ (r1, r2);
    }
}

TEST (CompressorEngine, KnobsOutsideRangeActAsTheirLimits)
{
    // Exact equality holds only if knobs are limited before the curve is worked out: A -40 must
    // give the threshold of A 0, not a higher one.
    const auto low = knobs ({{'A', -40}, {'B', -10}, {'E', -5}});
    const auto lowRef = knobs ({{'A', 0}, {'B', 0}, {'E', 0}});
    EXPECT_EQ (settledGain (low, 0.8f), settledGain (lowRef, 0.8f));
    const auto high = knobs ({{'A', 140}, {'B', 300}, {'E', 101}});
    const auto highRef = knobs ({{'A', 100}, {'B', 100}, {'E', 100}});
    EXPECT_EQ (settledGain (high, 0.8f), settledGain (highRef, 0.8f));
}

TEST (CompressorEngine, AttackWhileRisingReleaseWhileFalling)
{
    // Slow attack (C 100, 100 ms) and fast release (D 0, 20 ms): after 10 ms of a step the
    // envelope has climbed 1 - exp(-0.1) of the way; after the step ends it falls quickly.
    const double rate = 10000.0;
    CompressorEngine c;
    c.prepare (rate);
    const auto s = knobs ({{'C', 100}, {'D', 0}});
    for (int n = 0; n < 100; ++n)
    {
        // Unequal channels show that the louder one drives the shared envelope: the expected climb
        // heads for 1, not for the average of 0.75.
        float l = 1.0f, r = 0.5f;
        c.process (l, r, s, 1.0f);
    }
    EXPECT_NEAR (c.envelope, 1.0 - std::exp (-0.1), 2e-4);
    const float top = c.envelope;
    for (int n = 0; n < 100; ++n)
    {
        float l = 0.0f, r = 0.0f;
        c.process (l, r, s, 1.0f);
    }
    // 100 samples at 10 kHz are 10 ms, half of the 20 ms release, so about 0.61 of the top
    // remains.
    EXPECT_NEAR (c.envelope, top * std::exp (-0.5), 2e-4);
}
