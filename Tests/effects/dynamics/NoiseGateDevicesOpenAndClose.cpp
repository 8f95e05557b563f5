#include "effects/ToneEngineTestSupport.h"
#include "effects/dynamics/NoiseGateEffectEngines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
// Runs `seconds` of a sine of amplitude `level` and returns the last output / input ratio.
template <typename Engine>
float settledRatio (Engine& engine, const EffectSlotSettings& s, float level, double seconds, double rate = 48000.0)
{
    float ratio = 0.0f;
    const int count = (int)(seconds * rate);
    for (int n = 0; n < count; ++n)
    {
        const float in = level * (n % 2 == 0 ? 1.0f : -1.0f);
        float l = in, r = in;
        engine.process (l, r, s, 1.0f, rate);
        ratio = l / in;
    }
    return ratio;
}
} // namespace

TEST (ClassicGate, FullRangeHasNoEffect)
{
    ClassicGateEngine gate;
    gate.prepare (48000.0);
    const auto s = knobs ({{'A', 100}, {'E', 100}});
    Noise noise;
    for (int n = 0; n < 20000; ++n)
    {
        const float inL = noise.next () * (n % 3000 < 1500 ? 1.0f : 0.0001f), inR = noise.next () * 0.5f;
        float l = inL, r = inR;
        gate.process (l, r, s, 1.0f, 48000.0);
        ASSERT_EQ (l, inL);
        ASSERT_EQ (r, inR);
    }
}

TEST (ClassicGate, ClosedAtZeroRangeAttenuatesBySixtyDecibels)
{
    ClassicGateEngine gate;
    gate.prepare (48000.0);
    // Threshold 0 dBFS: a signal at half scale never opens the gate.
    const auto s = knobs ({{'A', 100}, {'E', 0}});
    EXPECT_NEAR (settledRatio (gate, s, 0.5f, 0.1), 0.001f, 1e-7);
    EXPECT_FALSE (gate.open);
}

TEST (ClassicGate, OpensAboveThresholdAndReleasesAtOnceWithoutHold)
{
    ClassicGateEngine gate;
    gate.prepare (48000.0);
    const auto s = knobs ({{'A', 50}, {'B', 0}, {'C', 0}, {'D', 0}, {'E', 0}}); // -30 dB threshold
    EXPECT_NEAR (settledRatio (gate, s, 0.5f, 0.1), 1.0f, 1e-5);
    EXPECT_TRUE (gate.open);
    // Drop far below: once the 5 ms detector passes the close level the gate closes with
    // no hold, so 10 ms release later the gain is near the floor.
    settledRatio (gate, s, 0.0001f, 0.2);
    EXPECT_FALSE (gate.open);
    EXPECT_EQ (gate.holdSamples, 0);
    EXPECT_NEAR (settledRatio (gate, s, 0.0001f, 0.01), 0.001f, 1e-4);
}

struct ExpanderCase
{
    const char* name;
    float ratioKnob, rangeKnob, kneeKnob, trimKnob, level;
    double expectedDb;
};

class DownwardExpanderSettles : public ::testing::TestWithParam<ExpanderCase>
{
};

// Threshold -10 dB (A 100): reduction (T - L)(ratio - 1), limited to the range, plus the trim;
// in the 18 dB knee (T - L)(ratio - 1)((hi - L) / K)^2 with hi = -1 dB.
INSTANTIATE_TEST_SUITE_P (Reduction, DownwardExpanderSettles,
                          ::testing::Values (ExpanderCase{"RatioOneNoReduction", 0, 100, 0, 50, 0.01f, 0.0},
                                             ExpanderCase{"RatioOneStillTrims", 0, 100, 0, 100, 0.01f, 6.0},
                                             ExpanderCase{"TenBelowRatioTwo", 100.0f / 7.0f, 100, 0, 50, 0.1f, -10.0},
                                             ExpanderCase{"CutToSixDecibelRange", 100.0f / 7.0f, 0, 0, 50, 0.1f, -6.0},
                                             ExpanderCase{"AboveThresholdUntouched", 100, 100, 0, 50, 0.5f, 0.0},
                                             ExpanderCase{"InsideKnee", 100.0f / 7.0f, 100, 100, 50, 0.22387211f,
                                                          -4.0 / 3.0}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_P (DownwardExpanderSettles, AtItsReduction)
{
    const auto& p = GetParam ();
    DownwardExpanderEngine expander;
    expander.prepare (48000.0);
    const auto s = knobs ({{'A', 100},
                           {'B', p.ratioKnob},
                           {'C', 0},
                           {'D', 0},
                           {'E', p.rangeKnob},
                           {'G', p.kneeKnob},
                           {'H', 0},
                           {'I', p.trimKnob}});
    // A constant level keeps the peak detector exactly on it.
    float ratio = 0.0f;
    for (int n = 0; n < 96000; ++n)
    {
        float l = p.level, r = -p.level;
        expander.process (l, r, s, 1.0f, 48000.0);
        ratio = l / p.level;
    }
    EXPECT_NEAR (ratio, dbToGain (p.expectedDb), dbToGain (p.expectedDb) * 1e-3);
}

TEST (NoiseGates, StartStatesAfterPrepare)
{
    NoiseGateEffectEngines block;
    block.prepare (48000.0);
    EXPECT_EQ (block.engine<ClassicGateEngine> ().gain, 0.0f);
    EXPECT_EQ (block.engine<DownwardExpanderEngine> ().gain, 1.0f);
    EXPECT_EQ (block.engine<HysteresisGateEngine> ().gain, 0.0f);
    EXPECT_EQ (block.engine<FrequencyConsciousGateEngine> ().gain, 0.0f);
    EXPECT_EQ (block.engine<TransientGateEngine> ().gain, 0.0f);
    EXPECT_EQ (block.engine<TransientGateEngine> ().sampleRate, 48000.0);
    // The classic gate starts at its floor, not at silence.
    auto s = knobs ({{'A', 100}, {'E', 0}});
    EffectProcessContext context;
    context.sampleRate = 48000.0;
    float l = 0.5f, r = 0.5f;
    block.process (0, l, r, s, 1.0f, context);
    EXPECT_NEAR (l, 0.5f * 0.001f, 1e-8);
}

TEST (NoiseGates, DigitalSilenceClosesEveryGateToItsFloor)
{
    // Range knob at 0: floors of 6, 12 and 12 dB for devices 2, 3 and 4.
    struct Case
    {
        int device;
        char rangeKnob;
        double floorDb;
    };
    for (auto c : {Case{2, 'G', -6.0}, Case{3, 'E', -12.0}, Case{4, 'E', -12.0}})
    {
        NoiseGateEffectEngines block;
        block.prepare (48000.0);
        auto s = knobs ({{c.rangeKnob, 0}, {'I', 50}}, 0.0f);
        EffectProcessContext context;
        context.sampleRate = 48000.0;
        for (int n = 0; n < 96000; ++n)
        {
            float l = 0.0f, r = 0.0f;
            block.process (c.device, l, r, s, 1.0f, context);
        }
        float gain = c.device == 2 ? block.engine<HysteresisGateEngine> ().gain
                                   : (c.device == 3 ? block.engine<FrequencyConsciousGateEngine> ().gain
                                                    : block.engine<TransientGateEngine> ().gain);
        EXPECT_NEAR (gain, dbToGain (c.floorDb), 1e-4) << c.device;
    }
}

TEST (NoiseGates, HysteresisGateOpensAboveAndHoldsAfterClosing)
{
    HysteresisGateEngine gate;
    gate.prepare (48000.0);
    // Threshold -37.5 dB, hysteresis 12 dB, hold 375 ms.
    const auto s = knobs ({{'A', 50}, {'B', 50}, {'D', 50}, {'C', 0}, {'H', 0}, {'I', 50}});
    settledRatio (gate, s, 0.1f, 0.05);
    EXPECT_TRUE (gate.open);
    settledRatio (gate, s, 0.0f + 1e-7f, 0.05);
    EXPECT_FALSE (gate.open);
    EXPECT_GT (gate.holdSamples, 0);
    EXPECT_NEAR (gate.gain, 1.0f, 1e-6);
}

TEST (NoiseGates, FrequencyConsciousGateIgnoresSignalOutsideItsBand)
{
    // Detector band 1000 Hz .. 18 kHz: a DC offset never opens the gate, a bright tone does.
    FrequencyConsciousGateEngine gate;
    gate.prepare (48000.0);
    const auto s = knobs ({{'A', 50}, {'C', 100}, {'D', 100}, {'I', 50}});
    for (int n = 0; n < 48000; ++n)
    {
        float l = 0.5f, r = 0.5f;
        gate.process (l, r, s, 1.0f, 48000.0);
    }
    EXPECT_FALSE (gate.open);
    settledRatio (gate, s, 0.5f, 0.05);
    EXPECT_TRUE (gate.open);
}

TEST (NoiseGates, TransientGateOpensOnAnAttackAndStaysOnASteadyTone)
{
    TransientGateEngine gate;
    gate.prepare (48000.0);
    const auto s = knobs ({{'A', 100}, {'C', 0}, {'H', 0}, {'G', 100}, {'I', 50}});
    for (int n = 0; n < 200; ++n)
    {
        float l = 0.0f, r = 0.0f;
        gate.process (l, r, s, 1.0f, 48000.0);
    }
    EXPECT_FALSE (gate.open);
    settledRatio (gate, s, 0.8f, 0.5);
    EXPECT_TRUE (gate.open);
    EXPECT_EQ (gate.holdSamples, 0);
    // A sudden fall to silence drops the fast envelope below the slow one: the gate closes.
    settledRatio (gate, s, 1e-9f, 0.01);
    EXPECT_FALSE (gate.open);
}
