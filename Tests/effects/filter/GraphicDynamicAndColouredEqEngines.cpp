// EQ engines 2 to 7: the graphic EQ is flat at 50 and boosts by its range, the dynamic
// EQ keeps its bands at 0 dB at ratio 1 and applies its range when triggered, and the
// four coloured engines reduce to their drive and output trim at neutral knobs.
#include "SineGainMeasurement.h"
#include "effects/ToneEngineTestSupport.h"
#include "effects/filter/EqEffectEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
std::unique_ptr<EqEffectEngines> preparedEq (double rate)
{
    auto eq = std::make_unique<EqEffectEngines> ();
    eq->prepare (rate);
    return eq;
}

double engineGain (EqEffectEngines& eq, int engine, const EffectSlotSettings& s, double hz, double rate,
                   float amplitude = 0.01f)
{
    EffectProcessContext context;
    return sineGain ([&] (float& l, float& r) { eq.process (engine, l, r, s, 1.0f, context); }, hz, rate, amplitude);
}

// Runs noise through one engine and returns the largest deviation from `expected` (input).
template <typename Expected>
double worstDeviation (EqEffectEngines& eq, int engine, const EffectSlotSettings& s, Expected&& expected,
                       int samples = 20000, float level = 0.9f)
{
    EffectProcessContext context;
    Noise noise;
    double worst = 0.0;
    for (int n = 0; n < samples; ++n)
    {
        const float inL = level * noise.next (), inR = level * noise.next ();
        float l = inL, r = inR;
        eq.process (engine, l, r, s, 1.0f, context);
        worst = std::max (worst, std::abs ((double)l - expected (inL)));
        worst = std::max (worst, std::abs ((double)r - expected (inR)));
    }
    return worst;
}
} // namespace

// Acceptance: every band at 50 is flat, whatever "Range" and "Q Behavior" say; only
// "Output" changes the level.
TEST (GraphicEqEngine, EveryBandAtFiftyIsFlat)
{
    for (float corner : {0.0f, 100.0f})
    {
        auto eq = preparedEq (48000.0);
        auto s = knobs ({{'K', corner}, {'L', 100.0f - corner}, {'M', 50.0f}});
        EXPECT_LT (worstDeviation (*eq, 2, s, [] (float x) { return x; }), 1e-5) << corner;
        s.macro ('M') = 100.0f;
        const double plus12 = std::pow (10.0, 12.0 / 20.0);
        EXPECT_LT (worstDeviation (*eq, 2, s, [&] (float x) { return plus12 * x; }), 1e-5) << corner;
    }
}

TEST (GraphicEqEngine, FullBoostReachesTheRangeAtTheBandCentre)
{
    struct Case
    {
        char band;
        double hz;
        float range, expectedDb;
    };
    for (auto c : {Case{'F', 1000.0, 100.0f, 18.0f}, Case{'C', 125.0, 0.0f, 6.0f}, Case{'I', 8000.0, 50.0f, 12.0f}})
    {
        auto eq = preparedEq (48000.0);
        const auto s = knobs ({{c.band, 100.0f}, {'K', c.range}, {'L', 100.0f}, {'M', 50.0f}});
        EXPECT_NEAR (toDb (engineGain (*eq, 2, s, c.hz, 48000.0)), c.expectedDb, 0.1) << c.band;
    }
}

TEST (GraphicEqEngine, TopBandIsLimitedAtLowRatesAndRangeArrivesAtTheNextDesign)
{
    auto eq = preparedEq (32000.0);
    auto s = knobs ({{'J', 100.0f}, {'K', 0.0f}, {'L', 0.0f}});
    eq->graphic.smoothedGains.fill (50.0f);
    eq->graphic.smoothedGains[9] = 100.0f;
    eq->graphic.design (s);
    EqBiquad expected;
    designPeakingBiquad (expected, 32000.0, 14400.0, 6.0, 1.35);
    EXPECT_NEAR (eq->graphic.bands[9].b0, expected.b0, 1e-12);
    EXPECT_NEAR (eq->graphic.bands[9].a1, expected.a1, 1e-12);

    // The first sample after prepare designs; a change of "Range" reaches the bands 24
    // samples later, not before.
    auto fresh = preparedEq (48000.0);
    s = knobs ({{'A', 100.0f}, {'K', 0.0f}});
    EffectProcessContext context;
    float l = 0.0f, r = 0.0f;
    fresh->process (2, l, r, s, 1.0f, context);
    const double designedB0 = fresh->graphic.bands[0].b0;
    s.macro ('K') = 100.0f;
    for (int n = 0; n < 23; ++n)
        fresh->process (2, l, r, s, 1.0f, context);
    EXPECT_EQ (fresh->graphic.bands[0].b0, designedB0);
    fresh->process (2, l, r, s, 1.0f, context);
    EXPECT_NE (fresh->graphic.bands[0].b0, designedB0);
}

// Acceptance: "Ratio" 0 (ratio 1) keeps both bands at 0 dB whatever the level and trigger.
TEST (DynamicParametricEqEngine, RatioZeroKeepsTheBandsAtZeroDb)
{
    for (float trigger : {0.0f, 100.0f})
    {
        auto eq = preparedEq (48000.0);
        const auto s = knobs ({{'I', 0.0f},
                               {'L', trigger},
                               {'C', 0.0f},
                               {'G', 100.0f},
                               {'D', 100.0f},
                               {'H', 0.0f},
                               {'M', 50.0f},
                               {'N', 100.0f}});
        EXPECT_LT (worstDeviation (*eq, 3, s, [] (float x) { return x; }), 1e-5) << trigger;
        EXPECT_EQ (eq->dynamicParametric.bandGainDb[0], 0.0f);
        EXPECT_EQ (eq->dynamicParametric.bandGainDb[1], 0.0f);
    }
}

// On silence a band set to act below its threshold goes to its full range (the level is
// -100 dB, at least 40 dB below any threshold); one set to act above does nothing; a band
// with "Range" at 50 stays flat.
TEST (DynamicParametricEqEngine, SilenceAppliesTheRangeOnlyWhenTriggeredBelow)
{
    for (float trigger : {0.0f, 100.0f})
    {
        auto eq = preparedEq (48000.0);
        const auto s = knobs ({{'I', 100.0f}, {'L', trigger}, {'D', 100.0f}, {'H', 50.0f}, {'K', 0.0f}});
        EffectProcessContext context;
        for (int n = 0; n < 48000; ++n)
        {
            float l = 0.0f, r = 0.0f;
            eq->process (3, l, r, s, 1.0f, context);
        }
        EXPECT_NEAR (eq->dynamicParametric.bandGainDb[0], trigger >= 50.0f ? 12.0f : 0.0f, 0.01) << trigger;
        EXPECT_EQ (eq->dynamicParametric.bandGainDb[1], 0.0f);
    }
}

TEST (DynamicParametricEqEngine, LoudInputInsideTheBandCutsItAboveTheThreshold)
{
    auto eq = preparedEq (48000.0);
    // Band 1 at 1 kHz cuts by up to 12 dB once the band level passes -30 dB.
    const float freq = (float)((std::log10 (1000.0) - 1.30103) / 0.03);
    const auto s = knobs ({{'A', freq}, {'C', 50.0f}, {'D', 0.0f}, {'H', 50.0f}, {'I', 100.0f}, {'L', 0.0f}});
    const double quiet = engineGain (*eq, 3, s, 1000.0, 48000.0, 0.001f);
    const double loud = engineGain (*eq, 3, s, 1000.0, 48000.0, 0.9f);
    EXPECT_NEAR (toDb (quiet), 0.0, 0.1);
    EXPECT_LT (toDb (loud), -6.0);
    EXPECT_LT (eq->dynamicParametric.bandGainDb[0], -6.0f);
}

// At neutral tone knobs each coloured engine outputs outGain x tanh(driveGain x input),
// with the output trim taking back its share of the drive.
TEST (ColouredEqEngines, NeutralToneKnobsLeaveOnlyDriveAndTrim)
{
    struct Case
    {
        const char* name;
        int engine;
        EffectSlotSettings settings;
        char driveKnob, outputKnob;
        double dbPerPercent, compensation;
    };
    const Case cases[] = {
        {"PassiveProgram", 4, knobs ({{'A', 0.0f}, {'B', 0.0f}, {'D', 0.0f}, {'G', 0.0f}}, 70.0f), 'I', 'J', 0.18, 0.3},
        {"Baxandall", 5, knobs ({{'A', 50.0f}, {'C', 50.0f}, {'E', 50.0f}}, 20.0f), 'H', 'I', 0.12, 0.2},
        {"Tilt", 6, knobs ({{'A', 50.0f}}, 85.0f), 'E', 'F', 0.12, 0.18},
        {"ToneStack", 7, knobs ({{'A', 50.0f}, {'B', 50.0f}, {'C', 50.0f}}, 90.0f), 'G', 'H', 0.15, 0.2},
    };
    for (const auto& c : cases)
    {
        for (float drive : {0.0f, 60.0f})
        {
            SCOPED_TRACE (testing::Message () << c.name << " drive " << drive);
            auto s = c.settings;
            s.macro (c.driveKnob) = drive;
            s.macro (c.outputKnob) = 65.0f;
            const double driveDb = drive * c.dbPerPercent;
            const double driveGain = std::pow (10.0, driveDb / 20.0);
            const double outGain = std::pow (10.0, ((65.0 - 50.0) * 0.24 - c.compensation * driveDb) / 20.0);
            auto eq = preparedEq (44100.0);
            EXPECT_LT (worstDeviation (*eq, c.engine, s,
                                       [&] (float x) { return outGain * std::tanh (driveGain * (double)x); }),
                       2e-5);
        }
    }
}

// A positive tilt raises the highs and lowers the lows by half the tilt each.
TEST (ColouredEqEngines, TiltLeansAroundItsPivot)
{
    const float pivot1k = (float)(100.0 * std::log (10.0) / std::log (40.0));
    const auto s = knobs ({{'A', 100.0f}, {'B', pivot1k}, {'C', 100.0f}, {'D', 100.0f}, {'E', 0.0f}, {'F', 50.0f}});
    auto eq = preparedEq (96000.0);
    EXPECT_NEAR (toDb (engineGain (*eq, 6, s, 30.0, 96000.0)), -6.0, 0.3);
    EXPECT_NEAR (toDb (engineGain (*eq, 6, s, 30000.0, 96000.0)), 6.0, 0.3);
}

TEST (ColouredEqEngines, ToneStackBassFollowsItsKnobWithoutInteraction)
{
    const auto s =
        knobs ({{'A', 100.0f}, {'B', 50.0f}, {'C', 50.0f}, {'D', 100.0f}, {'F', 0.0f}, {'G', 0.0f}, {'H', 50.0f}});
    auto eq = preparedEq (48000.0);
    // Bass crossover at 500 Hz: 20 Hz is deep inside the bass band.
    EXPECT_NEAR (toDb (engineGain (*eq, 7, s, 20.0, 48000.0)), 12.0, 0.2);
}

// The program EQ designs on its first sample after prepare, and a low boost lifts the lows.
TEST (ColouredEqEngines, ProgramEqBoostsItsLowShelf)
{
    const auto s =
        knobs ({{'A', 100.0f}, {'B', 0.0f}, {'C', 100.0f}, {'D', 0.0f}, {'G', 0.0f}, {'I', 0.0f}, {'J', 50.0f}});
    auto eq = preparedEq (48000.0);
    EXPECT_NEAR (toDb (engineGain (*eq, 4, s, 20.0, 48000.0)), 12.0, 0.5);
    EXPECT_NEAR (toDb (engineGain (*eq, 4, s, 10000.0, 48000.0)), 0.0, 0.1);
}
