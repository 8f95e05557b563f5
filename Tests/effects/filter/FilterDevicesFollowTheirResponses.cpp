// The Filter type's devices: the four multimode filters are low-pass, band-pass and
// high-pass at Mode 0, 50 and 100, the slope knob switches to the steeper response, the
// cutoff law starts at 20 Hz, no drive leaves the path linear, and the wah devices sit
// where their sweep laws put them.
#include "SineGainMeasurement.h"
#include "effects/ToneEngineTestSupport.h"
#include "effects/filter/FilterEffectEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 48000.0;

// The Cutoff percentage of a frequency on the 20 Hz .. 20 kHz law.
float cutoffPercent (double hz)
{
    return (float)((std::log10 (hz) - 1.30103) / 3.0 * 100.0);
}

// Gain of one Filter device at one frequency, measured on a fresh group.
double deviceGain (int device, const EffectSlotSettings& s, double hz, float amplitude = 0.01f)
{
    auto group = std::make_unique<FilterEffectEngines> ();
    group->prepare (rate);
    EffectProcessContext context;
    context.sampleRate = rate;
    return sineGain ([&] (float& l, float& r) { group->process (device, l, r, s, 1.0f, context); }, hz, rate,
                     amplitude);
}

// Multimode settings: cutoff at 1 kHz, no resonance, no drive, no envelope movement.
EffectSlotSettings multimode (float mode, float slope = 0.0f)
{
    return knobs ({{'A', cutoffPercent (1000.0)}, {'B', 0.0f}, {'C', mode}, {'D', 0.0f}, {'E', slope}, {'F', 50.0f}});
}
} // namespace

TEST (FilterHelpers, CutoffLawRunsFrom20HzTo20kHzWithinTheRateLimit)
{
    EXPECT_NEAR (filterCutoffHz (0.0f, 44100.0), 20.0, 1e-5);
    EXPECT_NEAR (filterCutoffHz (-30.0f, 44100.0), 20.0, 1e-5);
    EXPECT_NEAR (filterCutoffHz (100.0f, 44100.0), 20000.0, 0.01);
    EXPECT_NEAR (filterCutoffHz (50.0f, 44100.0), std::pow (10.0, 2.80103), 1e-6);
    EXPECT_DOUBLE_EQ (filterCutoffHz (100.0f, 32000.0), 0.49 * 32000.0);
}

TEST (FilterHelpers, EnvelopeAmountFiftyNeverMovesTheCutoff)
{
    for (float env : {0.0f, 0.3f, 1.0f})
        EXPECT_EQ (envelopeModulatedCutoff (37.5f, env, 50.0f), 37.5f);
    EXPECT_FLOAT_EQ (envelopeModulatedCutoff (30.0f, 1.0f, 100.0f), 100.0f);
    EXPECT_FLOAT_EQ (envelopeModulatedCutoff (70.0f, 0.5f, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ (envelopeModulatedCutoff (40.0f, 0.5f, 75.0f), 65.0f);
}

TEST (FilterHelpers, DriveZeroReturnsTheInputItselfAndFullDriveIsATanh)
{
    for (float x : {-3.0f, -0.25f, 0.0f, 1e-7f, 0.5f, 2.0f})
    {
        EXPECT_EQ (filterDriveShaper (x, 0.0f), x);
        EXPECT_EQ (filterDriveShaper (x, -10.0f), x);
        EXPECT_FLOAT_EQ (filterDriveShaper (x, 100.0f), std::tanh (5.0f * x));
        EXPECT_FLOAT_EQ (filterDriveShaper (x, 50.0f), std::tanh (3.0f * x) * 0.5f + 0.5f * x);
    }
}

TEST (FilterHelpers, ResponseBlendMovesThroughLowBandAndHigh)
{
    struct Case
    {
        double position, expected;
    };
    for (auto c : {Case{0.0, 1.0}, Case{0.5, 1.5}, Case{1.0, 2.0}, Case{1.5, 2.5}, Case{2.0, 3.0}, Case{-1.0, 1.0},
                   Case{3.0, 3.0}})
        EXPECT_DOUBLE_EQ (blendFilterResponse (1.0, 2.0, 3.0, c.position), c.expected) << c.position;
}

TEST (FilterHelpers, PrepareLoadsTheStartValues)
{
    auto group = std::make_unique<FilterEffectEngines> ();
    group->engine<StateVariableFilterEngine> ().cutoff = 3.0f;
    group->engine<LadderFilterEngine> ().leftStages[2] = 0.7f;
    group->engine<WahFilterEngine> ().position = 99.0f;
    group->engine<AutoWahEngine> ().envelope = 0.4f;
    group->prepare (rate);
    EXPECT_EQ (group->engine<StateVariableFilterEngine> ().cutoff, 70.0f);
    EXPECT_EQ (group->engine<StateVariableFilterEngine> ().resonance, 25.0f);
    EXPECT_EQ (group->engine<LadderFilterEngine> ().leftStages[2], 0.0f);
    EXPECT_EQ (group->engine<WahFilterEngine> ().position, 50.0f);
    EXPECT_EQ (group->engine<WahFilterEngine> ().resonance, 58.0f);
    EXPECT_EQ (group->engine<AutoWahEngine> ().envelope, 0.0f);
    EXPECT_EQ (group->engine<AutoWahEngine> ().base, 38.0f);
}

// Mode 0, 50 and 100 of each multimode device, cutoff 1 kHz, measured at 40 Hz, 1 kHz
// and 16 kHz.
TEST (FilterMultimodeDevices, ModeZeroIsLowPassFiftyBandPassHundredHighPass)
{
    for (int device = 0; device < 4; ++device)
    {
        SCOPED_TRACE (device);
        const auto lowPass = multimode (0.0f);
        EXPECT_GT (deviceGain (device, lowPass, 40.0), 0.8);
        EXPECT_GT (deviceGain (device, lowPass, 40.0), 10.0 * deviceGain (device, lowPass, 16000.0));

        const auto bandPass = multimode (50.0f);
        const double centre = deviceGain (device, bandPass, 1000.0);
        EXPECT_GT (centre, 3.0 * deviceGain (device, bandPass, 40.0));
        EXPECT_GT (centre, 3.0 * deviceGain (device, bandPass, 16000.0));

        const auto highPass = multimode (100.0f);
        EXPECT_GT (deviceGain (device, highPass, 16000.0), 0.3);
        EXPECT_GT (deviceGain (device, highPass, 16000.0), 10.0 * deviceGain (device, highPass, 40.0));
    }
}

TEST (FilterMultimodeDevices, SlopeAtFiftyOrMoreIsTheSteeperResponse)
{
    for (int device = 0; device < 4; ++device)
    {
        SCOPED_TRACE (device);
        const double gentle = deviceGain (device, multimode (0.0f, 49.9f), 8000.0);
        const double steep = deviceGain (device, multimode (0.0f, 50.0f), 8000.0);
        EXPECT_LT (steep, 0.5 * gentle);
    }
}

// At Cutoff 0 the State Variable sits at 20 Hz: with no resonance (Q 0.5) its low-pass
// passes half the amplitude there.
TEST (FilterMultimodeDevices, CutoffZeroPutsTheStateVariableAt20Hz)
{
    const auto s = knobs ({{'A', 0.0f}, {'B', 0.0f}, {'C', 0.0f}, {'D', 0.0f}, {'E', 0.0f}, {'F', 50.0f}});
    auto group = std::make_unique<FilterEffectEngines> ();
    group->prepare (rate);
    EffectProcessContext context;
    context.sampleRate = rate;
    const double gain = sineGain ([&] (float& l, float& r) { group->process (0, l, r, s, 1.0f, context); }, 20.0, rate,
                                  0.01f, 1.0, 0.5);
    EXPECT_NEAR (gain, 0.5, 0.01);
}

// Scaling the input by 3 scales the output by 3 when the path is linear.
TEST (FilterMultimodeDevices, DriveZeroIsLinear)
{
    struct Case
    {
        int device;
        float resonance, drive;
        bool linear;
    };
    for (auto c : {Case{0, 80.0f, 0.0f, true}, Case{3, 80.0f, 0.0f, true}, Case{1, 0.0f, 0.0f, true},
                   Case{0, 80.0f, 100.0f, false}, Case{3, 80.0f, 100.0f, false}})
    {
        SCOPED_TRACE (testing::Message () << "device " << c.device << " drive " << c.drive);
        const auto s = knobs ({{'A', 60.0f}, {'B', c.resonance}, {'C', 30.0f}, {'D', c.drive}, {'F', 50.0f}});
        auto once = std::make_unique<FilterEffectEngines> ();
        auto thrice = std::make_unique<FilterEffectEngines> ();
        once->prepare (rate);
        thrice->prepare (rate);
        EffectProcessContext context;
        context.sampleRate = rate;
        Noise noise;
        double worst = 0.0, peak = 0.0;
        // Compared once the resonance has glided from its start value (the Ladder's
        // feedback is linear only at no resonance).
        for (int n = 0; n < 44000; ++n)
        {
            const float x = 0.4f * noise.next ();
            float l1 = x, r1 = x, l3 = 3.0f * x, r3 = 3.0f * x;
            once->process (c.device, l1, r1, s, 1.0f, context);
            thrice->process (c.device, l3, r3, s, 1.0f, context);
            if (n < 24000)
                continue;
            worst = std::max (worst, std::abs ((double)l3 - 3.0 * l1));
            peak = std::max (peak, std::abs ((double)l3));
        }
        if (c.linear)
            EXPECT_LT (worst, 1e-4 * peak);
        else
            EXPECT_GT (worst, 0.01 * peak);
    }
}

TEST (FilterWahDevices, WahSweepRunsFrom420HzTo3200Hz)
{
    EXPECT_EQ (wahCutoffHz (0.0f, 0.0f), 420.0);
    EXPECT_NEAR (wahCutoffHz (0.0f, 100.0f), 1800.0, 1e-9);
    EXPECT_NEAR (wahCutoffHz (100.0f, 0.0f), 280.0, 1e-9);
    EXPECT_NEAR (wahCutoffHz (100.0f, 100.0f), 3200.0, 1e-9);
    EXPECT_NEAR (wahCutoffHz (50.0f, 50.0f), std::sqrt (350.0 * 2500.0), 1e-9);
}

// The wah's band-pass peak, found on a 1 % grid around the expected frequency.
TEST (FilterWahDevices, WahPeakSitsAtTheEndsOfItsSweep)
{
    struct Case
    {
        float position, range;
        double expectedHz;
    };
    for (auto c : {Case{0.0f, 0.0f, 420.0}, Case{100.0f, 100.0f, 3200.0}})
    {
        const auto s = knobs ({{'A', c.position}, {'B', 100.0f}, {'C', c.range}, {'D', 0.0f}, {'E', 100.0f}});
        auto group = std::make_unique<FilterEffectEngines> ();
        group->prepare (rate);
        EffectProcessContext context;
        context.sampleRate = rate;
        double bestHz = 0.0, bestGain = 0.0;
        for (double hz = 0.8 * c.expectedHz; hz <= 1.25 * c.expectedHz; hz *= 1.01)
        {
            const double gain = sineGain ([&] (float& l, float& r) { group->process (4, l, r, s, 1.0f, context); }, hz,
                                          rate, 0.001f, 0.1, 0.1);
            if (gain > bestGain)
                bestGain = gain, bestHz = hz;
        }
        EXPECT_NEAR (bestHz, c.expectedHz, 0.03 * c.expectedHz);
    }
}

TEST (FilterWahDevices, AutoWahStaysBetween180HzAndItsCeiling)
{
    EXPECT_EQ (autoWahCutoffHz (0.0f, 1.0f, false, 100.0f, 44100.0), 180.0);
    EXPECT_EQ (autoWahCutoffHz (100.0f, 1.0f, true, 100.0f, 44100.0), 4200.0);
    EXPECT_DOUBLE_EQ (autoWahCutoffHz (100.0f, 1.0f, true, 100.0f, 8000.0), 3200.0);
    EXPECT_NEAR (autoWahCutoffHz (100.0f, 0.0f, true, 100.0f, 44100.0), 1800.0, 1e-9);
    EXPECT_NEAR (autoWahCutoffHz (100.0f, 0.5f, false, 0.0f, 44100.0), 1800.0 * std::pow (2.0, -0.125), 1e-9);
    EXPECT_NEAR (autoWahCutoffHz (0.0f, 0.0f, false, 50.0f, 44100.0), 260.0, 1e-9);
}

// A loud input opens the Auto Wah upward with Direction up and downward with it down.
TEST (FilterWahDevices, AutoWahEnvelopeFollowsTheInput)
{
    auto group = std::make_unique<FilterEffectEngines> ();
    group->prepare (rate);
    EffectProcessContext context;
    context.sampleRate = rate;
    const auto s = knobs ({{'F', 100.0f}, {'G', 0.0f}});
    for (int n = 0; n < 4800; ++n)
    {
        float l = 0.5f, r = -0.5f;
        group->process (5, l, r, s, 1.0f, context);
    }
    // level = min(0.5 x 32^0.5 x sqrt(0.5), 1) = 1, reached with a 1 ms attack.
    EXPECT_NEAR (group->engine<AutoWahEngine> ().envelope, 1.0f, 1e-4);
}
