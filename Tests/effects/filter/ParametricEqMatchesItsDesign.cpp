// The family's biquad designers, and the two engines of "Parametric EQ": the
// minimum-phase IIR and the linear-phase FIR, whose table-driven design must equal the
// frequency-sampling formula evaluated with one cosine per term.
#include "SineGainMeasurement.h"
#include "effects/ToneEngineTestSupport.h"
#include "effects/filter/EqEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double pi = 3.141592653589793;

// The EQ percentage of a frequency.
float eqPercent (double hz)
{
    return (float)((std::log10 (hz) - 1.30103) / 0.03);
}

// The parametric EQ's neutral settings: every gain 50, high-pass off, low-pass open.
EffectSlotSettings flatParametric ()
{
    return knobs ({{'A', 50.0f}, {'B', 50.0f}, {'E', 50.0f}, {'G', 50.0f}, {'M', 0.0f}, {'O', 100.0f}});
}

// taps[n] = (H0 + H256 cos(pi t) + sum 2 Hk cos(2 pi k t / 512)) / 512 x Hann(n), t = n - 128,
// evaluated term by term.
std::array<double, 257> directTaps (const std::array<double, 257>& h)
{
    std::array<double, 257> taps{};
    for (int n = 0; n < 257; ++n)
    {
        const double t = n - 128;
        double sum = h[0] + h[256] * std::cos (pi * t);
        for (int k = 1; k <= 255; ++k)
            sum += 2.0 * h[(size_t)k] * std::cos (2.0 * pi * k * t / 512.0);
        taps[(size_t)n] = sum / 512.0 * (0.5 - 0.5 * std::cos (2.0 * pi * n / 256.0));
    }
    return taps;
}

std::unique_ptr<EqEffectEngines> preparedEq (double rate)
{
    auto eq = std::make_unique<EqEffectEngines> ();
    eq->prepare (rate);
    return eq;
}

double engineGain (EqEffectEngines& eq, int engine, const EffectSlotSettings& s, double hz, double rate)
{
    EffectProcessContext context;
    context.sampleRate = rate;
    return sineGain ([&] (float& l, float& r) { eq.process (engine, l, r, s, 1.0f, context); }, hz, rate);
}
} // namespace

TEST (EqDesigners, PeakingAndShelvesReachTheirGainWhereTheyShould)
{
    const double rate = 48000.0;
    EqBiquad peak, low, high;
    designPeakingBiquad (peak, rate, 1000.0, 9.0, 2.0);
    designLowShelfBiquad (low, rate, 200.0, -6.0, 1.0);
    designHighShelfBiquad (high, rate, 5000.0, 4.5, 0.7);
    const double g9 = std::pow (10.0, 9.0 / 20.0);
    EXPECT_NEAR (peak.magnitudeAt (1000.0, rate), g9, 1e-9);
    EXPECT_NEAR (peak.magnitudeAt (20.0, rate), 1.0, 0.01);
    EXPECT_NEAR (low.magnitudeAt (0.0, rate), std::pow (10.0, -6.0 / 20.0), 1e-9);
    EXPECT_NEAR (low.magnitudeAt (20000.0, rate), 1.0, 0.01);
    EXPECT_NEAR (high.magnitudeAt (rate / 2.0, rate), std::pow (10.0, 4.5 / 20.0), 1e-9);
    EXPECT_NEAR (high.magnitudeAt (20.0, rate), 1.0, 0.01);
    // The half-gain point of a shelf sits at its frequency.
    EXPECT_NEAR (20.0 * std::log10 (low.magnitudeAt (200.0, rate)), -3.0, 0.05);
}

TEST (EqDesigners, FrequencyIsLimitedToTheStableRangeAndMemoriesAreKept)
{
    EqBiquad atLimit, beyond;
    beyond.s1Left = 0.25;
    beyond.s2Right = -0.5;
    designPeakingBiquad (atLimit, 32000.0, 14400.0, 6.0, 1.35);
    designPeakingBiquad (beyond, 32000.0, 16000.0, 6.0, 1.35);
    EXPECT_EQ (beyond.b0, atLimit.b0);
    EXPECT_EQ (beyond.b1, atLimit.b1);
    EXPECT_EQ (beyond.a2, atLimit.a2);
    EXPECT_EQ (beyond.s1Left, 0.25);
    EXPECT_EQ (beyond.s2Right, -0.5);
}

TEST (LinearPhaseEqDesign, TableDesignEqualsDirectCosineEvaluation)
{
    Noise noise;
    for (int trial = 0; trial < 6; ++trial)
    {
        EffectSlotSettings s;
        for (auto& m : s.macros)
            m = 50.0f + 50.0f * noise.next ();
        if (trial == 0)
            s = flatParametric ();
        std::array<double, 257> h{};
        LinearPhaseEqEngine::targetMagnitudes (s, trial % 2 == 0 ? 44100.0 : 96000.0, h);
        std::array<double, 257> fast{};
        LinearPhaseEqEngine::tapsFromMagnitudes (h, fast);
        const auto direct = directTaps (h);
        double largest = 0.0;
        for (double v : direct)
            largest = std::max (largest, std::abs (v));
        for (size_t n = 0; n < 257; ++n)
            ASSERT_NEAR (fast[n], direct[n], 1e-12 * std::max (largest, 1.0)) << "trial " << trial << " tap " << n;
    }
}

TEST (LinearPhaseEqDesign, FlatKnobsAimForUnityAndABandForItsGain)
{
    std::array<double, 257> h{};
    LinearPhaseEqEngine::targetMagnitudes (flatParametric (), 48000.0, h);
    for (double v : h)
        ASSERT_EQ (v, 1.0);

    // At 51200 Hz bin 10 is 1 kHz: a +12 dB band there hits its full gain.
    auto s = flatParametric ();
    s.macro ('A') = 100.0f;
    s.macro ('C') = eqPercent (1000.0);
    LinearPhaseEqEngine::targetMagnitudes (s, 51200.0, h);
    EXPECT_NEAR (h[10], std::pow (10.0, 12.0 / 20.0), 1e-4);
    EXPECT_LT (h[100], 1.01);

    // The high-pass is off up to 0.05 and the low-pass from 99.95 on.
    s = flatParametric ();
    s.macro ('M') = 0.05f;
    s.macro ('O') = 99.95f;
    LinearPhaseEqEngine::targetMagnitudes (s, 48000.0, h);
    EXPECT_EQ (h[1], 1.0);
    EXPECT_EQ (h[256], 1.0);
    s.macro ('M') = 40.0f; // 317 Hz, 12 dB per octave below it with the gentle slope
    s.macro ('N') = 0.0f;
    LinearPhaseEqEngine::targetMagnitudes (s, 48000.0, h);
    const double fHp = std::pow (10.0, 0.03 * 40.0 + 1.30103);
    EXPECT_NEAR (h[1], std::pow (10.0, std::log2 (93.75 / fHp) * 12.0 / 20.0), 1e-6);
    // Bin 0 is taken at 1 Hz; with the steep slope it falls to the -120 dB floor.
    EXPECT_NEAR (h[0], std::pow (10.0, std::log2 (1.0 / fHp) * 12.0 / 20.0), 1e-9);
    s.macro ('N') = 100.0f;
    LinearPhaseEqEngine::targetMagnitudes (s, 48000.0, h);
    EXPECT_EQ (h[0], std::pow (10.0, -120.0 / 20.0));
}

// Acceptance: with flat knobs engine 1 is a pure 128-sample delay.
TEST (LinearPhaseEqEngine, FlatKnobsDelayTheInputBy128Samples)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (48000.0);
    auto s = flatParametric ();
    s.type = 14;
    s.device = 1;
    s.mix = 100.0f;
    Noise noise;
    std::vector<float> input;
    for (int n = 0; n < 6000; ++n)
    {
        input.push_back (0.8f * noise.next ());
        float l = input.back (), r = -input.back ();
        slot->processSample (s, l, r, 48000.0, 120.0f, 0.0f, nullptr);
        const float expected = n >= 128 ? input[(size_t)(n - 128)] : 0.0f;
        ASSERT_NEAR (l, expected, 1e-6) << n;
        ASSERT_NEAR (r, -expected, 1e-6) << n;
    }
}

TEST (LinearPhaseEqEngine, RedesignsOnlyAtItsCheckAndOnlyAfterAMoveOverTolerance)
{
    auto eq = preparedEq (48000.0);
    EffectProcessContext context;
    auto s = flatParametric ();
    s.macro ('A') = 80.0f;
    float l = 0.0f, r = 0.0f;
    eq->process (1, l, r, s, 1.0f, context); // the first sample checks and designs
    const auto designed = eq->linearPhase.taps;
    EXPECT_NE (designed[128], 1.0);

    s.macro ('A') = 80.01f; // within 0.02: no redesign
    for (int n = 0; n < 64; ++n)
        eq->process (1, l, r, s, 1.0f, context);
    EXPECT_EQ (eq->linearPhase.taps, designed);

    s.macro ('A') = 100.0f; // reaches the filter at the next check, 64 samples on
    for (int n = 0; n < 63; ++n)
        eq->process (1, l, r, s, 1.0f, context);
    EXPECT_EQ (eq->linearPhase.taps, designed);
    eq->process (1, l, r, s, 1.0f, context);
    EXPECT_NE (eq->linearPhase.taps, designed);
}

TEST (LinearPhaseEqEngine, BandBoostReachesItsGainAtTheCentre)
{
    auto s = flatParametric ();
    s.macro ('E') = 100.0f; // band 3, +12 dB
    s.macro ('F') = eqPercent (2000.0);
    auto eq = preparedEq (48000.0);
    EXPECT_NEAR (toDb (engineGain (*eq, 1, s, 2000.0, 48000.0)), 12.0, 0.3);
    EXPECT_NEAR (toDb (engineGain (*eq, 1, s, 100.0, 48000.0)), 0.0, 0.3);
}

// Acceptance: with flat knobs engine 0 is flat at 1 kHz within 0.05 dB.
TEST (MinimumPhaseEqEngine, FlatKnobsAreFlatAt1kHz)
{
    for (double rate : {44100.0, 48000.0, 96000.0})
    {
        auto eq = preparedEq (rate);
        EXPECT_NEAR (toDb (engineGain (*eq, 0, flatParametric (), 1000.0, rate)), 0.0, 0.05) << rate;
    }
}

TEST (MinimumPhaseEqEngine, BandBoostAndPassFiltersFollowTheirKnobs)
{
    const double rate = 48000.0;
    auto s = flatParametric ();
    s.macro ('B') = 0.0f; // band 2, -12 dB at 1 kHz
    s.macro ('D') = eqPercent (1000.0);
    auto eq = preparedEq (rate);
    EXPECT_NEAR (toDb (engineGain (*eq, 0, s, 1000.0, rate)), -12.0, 0.1);

    // A high-pass at 1 kHz is 3 dB down there with one stage and 6 dB with two.
    s = flatParametric ();
    s.macro ('M') = eqPercent (1000.0);
    s.macro ('N') = 0.0f;
    eq = preparedEq (rate);
    EXPECT_NEAR (toDb (engineGain (*eq, 0, s, 1000.0, rate)), -3.01, 0.1);
    s.macro ('N') = 100.0f;
    EXPECT_NEAR (toDb (engineGain (*eq, 0, s, 1000.0, rate)), -6.02, 0.1);
}

// Switching "HP Slope" to steep starts the second section from cleared memories, so an
// engine that ran steep earlier sounds exactly like one that never did.
TEST (MinimumPhaseEqEngine, SecondPassSectionStartsCleared)
{
    const double rate = 48000.0;
    auto ranSteepBefore = preparedEq (rate);
    auto neverSteep = preparedEq (rate);
    EffectProcessContext context;
    auto s = flatParametric ();
    s.macro ('M') = 45.0f;
    Noise noise;
    auto run = [&] (EqEffectEngines& eq, float slope, int samples, std::vector<float>* out)
    {
        Noise local = noise;
        auto settings = s;
        settings.macro ('N') = slope;
        for (int n = 0; n < samples; ++n)
        {
            float l = local.next (), r = l;
            eq.process (0, l, r, settings, 1.0f, context);
            if (out != nullptr)
                out->push_back (l);
        }
    };
    run (*ranSteepBefore, 100.0f, 3000, nullptr);
    run (*ranSteepBefore, 0.0f, 3000, nullptr);
    run (*neverSteep, 0.0f, 3000, nullptr);
    run (*neverSteep, 0.0f, 3000, nullptr);
    // Both heard the same last 3000 samples; only the first engine's second section still
    // holds what it heard before.
    ASSERT_NE (ranSteepBefore->minimumPhase.highPass[1].s1Left, 0.0);
    std::vector<float> a, b;
    run (*ranSteepBefore, 100.0f, 500, &a);
    run (*neverSteep, 100.0f, 500, &b);
    for (size_t n = 0; n < a.size (); ++n)
        ASSERT_NEAR (a[n], b[n], 1e-5) << n;
}

// After a sleep (prepare) the first sample already has the response of before.
TEST (MinimumPhaseEqEngine, WakesWithTheResponseItHadBeforeSleeping)
{
    const double rate = 44100.0;
    auto eq = preparedEq (rate);
    EffectProcessContext context;
    auto s = knobs ({{'A', 90.0f}, {'C', 30.0f}, {'G', 10.0f}, {'M', 35.0f}, {'N', 100.0f}, {'O', 80.0f}});
    for (int n = 0; n < 20000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        eq->process (0, l, r, s, 1.0f, context);
    }
    const MinimumPhaseEqEngine before = eq->minimumPhase;
    eq->reset ();
    float l = 0.0f, r = 0.0f;
    eq->process (0, l, r, s, 1.0f, context);
    for (double hz : {30.0, 200.0, 1000.0, 5000.0, 15000.0})
    {
        double gainBefore = 1.0, gainAfter = 1.0;
        for (size_t i = 0; i < 2; ++i)
        {
            gainBefore *= before.highPass[i].magnitudeAt (hz, rate) * before.lowPass[i].magnitudeAt (hz, rate);
            gainAfter *= eq->minimumPhase.highPass[i].magnitudeAt (hz, rate) *
                         eq->minimumPhase.lowPass[i].magnitudeAt (hz, rate);
        }
        for (size_t i = 0; i < 4; ++i)
        {
            gainBefore *= before.bands[i].magnitudeAt (hz, rate);
            gainAfter *= eq->minimumPhase.bands[i].magnitudeAt (hz, rate);
        }
        EXPECT_NEAR (toDb (gainAfter), toDb (gainBefore), 0.01) << hz;
    }
}

TEST (MinimumPhaseEqEngine, BandFrequencyIsLimitedToTheStableRange)
{
    auto eq = preparedEq (44100.0);
    std::array<float, 4> gains{80.0f, 50.0f, 50.0f, 50.0f}, frequencies{100.0f, 50.0f, 50.0f, 50.0f},
        qs{50.0f, 50.0f, 50.0f, 50.0f};
    eq->minimumPhase.designBands (gains, frequencies, qs);
    EqBiquad expected;
    designPeakingBiquad (expected, 44100.0, 0.45 * 44100.0, (80.0 - 50.0) * 0.24, 50.0 * 0.0475 + 0.25);
    EXPECT_NEAR (eq->minimumPhase.bands[0].b0, expected.b0, 1e-12);
    EXPECT_NEAR (eq->minimumPhase.bands[0].a1, expected.a1, 1e-12);
    EXPECT_NEAR (eq->minimumPhase.bands[0].a2, expected.a2, 1e-12);
}

// A record with knobs outside 0..100 (the fuzzer found 992 % on a band gain,
// +226 dB) plays as the nearest end of each knob, in both engines.
TEST (ParametricEqEngines, KnobsOutsideTheirRangeActAsTheNearestEnd)
{
    const double rate = 48000.0;
    struct Case
    {
        char gain, frequency;
        float beyond, end;
    };
    for (int engine : {0, 1})
        for (const Case& c : {Case{'A', 'C', 992.0f, 100.0f}, Case{'G', 'H', -640.0f, 0.0f}})
        {
            auto atEnd = flatParametric ();
            atEnd.macro (c.gain) = c.end;
            atEnd.macro (c.frequency) = eqPercent (1000.0);
            auto beyond = atEnd;
            beyond.macro (c.gain) = c.beyond;
            auto eqEnd = preparedEq (rate);
            auto eqBeyond = preparedEq (rate);
            const double expected = toDb (engineGain (*eqEnd, engine, atEnd, 1000.0, rate));
            EXPECT_NEAR (std::abs (expected), 12.0, 0.5) << "engine " << engine << " knob " << c.gain;
            EXPECT_NEAR (toDb (engineGain (*eqBeyond, engine, beyond, 1000.0, rate)), expected, 0.01)
                << "engine " << engine << " knob " << c.gain << " at " << c.beyond;
        }
}
