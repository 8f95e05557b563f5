/*
 * Checks that the doubler's mode, and through the slot its knob C, picks one of three engines, and
 * that each engine's delay, window or saturation follows its formula. The helpers feed the same
 * restarted noise to freshly prepared objects at three levels: a bare engine, the group that
 * dispatches by mode, and the whole slot. Because the inputs match sample for sample, the routing
 * tests compare whole output vectors exactly. The later tests drive single engines with an impulse
 * or a constant and compare the result with numbers worked out by hand.
 */
#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "effects/modulation/DoublerEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using kelvo::test::contextAt;
using kelvo::test::knobsOf;
using kelvo::test::TestNoise;

namespace
{
constexpr double rate = 48000.0;

enum class Engine
{
    classic,
    tape,
    detune
};

// Bypasses the mode dispatch. The gain 0.8 must equal the one in runGroup, or the exact comparison
// between the two would fail. Output is interleaved, left then right.
std::vector<float> runEngine (Engine engine, const EffectSlotSettings& s, int samples)
{
    DoublerEffectEngines engines;
    engines.prepare (rate);
    TestNoise noise;
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
    {
        float l = noise.next (), r = noise.next ();
        if (engine == Engine::classic)
            engines.engine<DoublerEngine> ().process (l, r, s.macro ('A'), s.macro ('B'), 0.8f);
        else if (engine == Engine::tape)
            engines.engine<TapeDoublerEngine> ().process (l, r, s, 0.8f, rate);
        else
            engines.engine<DetuneDoublerEngine> ().process (l, r, s, 0.8f, rate);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

std::vector<float> runGroup (int mode, const EffectSlotSettings& s, int samples)
{
    DoublerEffectEngines engines;
    engines.prepare (rate);
    const auto context = contextAt (rate);
    TestNoise noise;
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
    {
        float l = noise.next (), r = noise.next ();
        engines.process (mode, l, r, s, 0.8f, context);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

// The slot is given no gain here, unlike the other two helpers, so its output is compared only
// with that of other slot runs.
std::vector<float> runSlot (const EffectSlotSettings& s, int samples)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    TestNoise noise;
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
    {
        float l = noise.next (), r = noise.next ();
        slot->processSample (s, l, r, rate, 120.0f, 0.0f, nullptr);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

EffectSlotSettings doublerWithC (float c, int device = 0)
{
    auto s = knobsOf (6, {{'A', 40.0f}, {'B', 70.0f}, {'C', c}, {'D', 30.0f}, {'E', 60.0f}, {'F', 20.0f}});
    s.device = device;
    return s;
}
} // namespace

TEST (DoublerEngineChoiceByKnobC, ModeTwoRunsTapeModeThreeDetuneEveryOtherClassic)
{
    const int samples = 4800;
    const auto s = doublerWithC (0.0f);
    for (int mode = 0; mode <= 6; ++mode)
    {
        SCOPED_TRACE (mode);
        // Modes 0, 1, 4, 5 and 6 all expect classic. Knob C stays at 0 throughout, so the mode
        // argument alone makes the choice.
        const Engine expected = mode == 2 ? Engine::tape : mode == 3 ? Engine::detune : Engine::classic;
        EXPECT_EQ (runGroup (mode, s, samples), runEngine (expected, s, samples));
    }
    // The three engines really differ.
    EXPECT_NE (runEngine (Engine::classic, s, samples), runEngine (Engine::tape, s, samples));
    EXPECT_NE (runEngine (Engine::tape, s, samples), runEngine (Engine::detune, s, samples));
}

TEST (DoublerEngineChoiceByKnobC, SlotPicksTheEngineFromKnobC)
{
    const int samples = 4800;
    // No engine reads C otherwise, so the same engine gives the same output.
    const auto classic = runSlot (doublerWithC (0.0f), samples);
    // The mode is C / 100 * 6, rounded: 10 gives 0.6 and so 1, 70 gives 4.2 and so 4, 100 gives 6,
    // all classic modes.
    for (float c : {10.0f, 70.0f, 100.0f})
        EXPECT_EQ (runSlot (doublerWithC (c), samples), classic) << "C " << c;
    const auto tape = runSlot (doublerWithC (30.0f), samples);
    const auto detune = runSlot (doublerWithC (50.0f), samples);
    EXPECT_NE (tape, classic);
    EXPECT_NE (detune, classic);
    EXPECT_NE (detune, tape);
    // Truncating would turn 1.5 into mode 1, which is classic, so this value tells rounding from
    // truncation.
    EXPECT_EQ (runSlot (doublerWithC (25.0f), samples), tape);   // 1.5 rounds to 2
    // Close to the upper edge of detune: 59 would give 3.54, which rounds to 4, a classic mode.
    EXPECT_EQ (runSlot (doublerWithC (58.0f), samples), detune); // 3.48 rounds to 3
}

TEST (DoublerEngineChoiceByKnobC, DeviceChangeLeavesTheOutputBitIdentical)
{
    const int samples = 4800;
    for (float c : {0.0f, 30.0f, 50.0f})
    {
        SCOPED_TRACE (c);
        const auto reference = runSlot (doublerWithC (c, 0), samples);
        for (int device : {1, 2, 7})
            EXPECT_EQ (runSlot (doublerWithC (c, device), samples), reference) << "device " << device;
    }
}

TEST (DoublerEngineChoiceByKnobC, ClassicSpreadHoldsTheLeftDelayAtItsOneMillisecondFloor)
{
    // A = 100, B = 0: left 8 - 10 ms -> 1 ms floor, right 8 + 10 = 18 ms.
    DoublerEngine classic;
    classic.prepare (rate);
    int peakLeft = -1, peakRight = -1;
    float bestLeft = 0.0f, bestRight = 0.0f;
    // 2000 samples leave room for the later echo, which arrives at sample 864.
    for (int n = 0; n < 2000; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        classic.process (l, r, 100.0f, 0.0f, 1.0f);
        // The strict comparison keeps the earliest of equal peaks. If no positive output ever
        // came, the index would stay at -1 and fail the check below.
        if (l > bestLeft)
            bestLeft = l, peakLeft = n;
        if (r > bestRight)
            bestRight = r, peakRight = n;
    }
    // 0.001 * 48000 is sample 48; lround removes any floating-point error in the product before
    // the integer comparison.
    EXPECT_EQ (peakLeft, std::lround (0.001 * rate));
    EXPECT_EQ (peakRight, std::lround (0.018 * rate));
}

TEST (DoublerEngineChoiceByKnobC, DetuneWindowsAlwaysSumToOne)
{
    // A constant input stays constant through the shifter, whatever the detune.
    DetuneDoublerEngine detune;
    detune.prepare (rate);
    const auto s = knobsOf (6, {{'A', 100.0f}, {'B', 100.0f}, {'D', 100.0f}, {'E', 0.0f}, {'F', 100.0f}});
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < (int)(0.3 * rate); ++n)
    {
        // process overwrites its arguments with the output, so the constant has to be loaded again
        // for each sample.
        l = r = 0.5f;
        detune.process (l, r, s, 1.0f, rate);
        // The first 9600 samples go unchecked, which lets the start from silence pass out of the
        // delayed signal.
        if (n > (int)(0.2 * rate))
        {
            ASSERT_NEAR (l, 0.5f, 1e-5f) << n;
            ASSERT_NEAR (r, 0.5f, 1e-5f) << n;
        }
    }
}

TEST (DoublerEngineChoiceByKnobC, TapeSaturationBendsByTheAgeKnob)
{
    // A constant passes the tone filter unchanged, then tanh(k x) / tanh(k)
    // with the drive k = 1 + 0.85 D'.
    for (float d : {0.0f, 100.0f})
    {
        SCOPED_TRACE (d);
        TapeDoublerEngine tape;
        tape.prepare (rate);
        const auto s = knobsOf (6, {{'A', 0.0f}, {'B', 0.0f}, {'D', d}});
        float l = 0.0f, r = 0.0f;
        // Only the last output is checked, after 0.2 s of settling, so l and r are declared
        // outside the loop.
        for (int n = 0; n < (int)(0.2 * rate); ++n)
        {
            l = r = 0.5f;
            tape.process (l, r, s, 1.0f, rate);
        }
        // D = 0 gives k = 1 and an output near 0.607; D = 100 gives k = 1.85 and about 0.765.
        const double k = 1.0 + 0.85 * d / 100.0;
        EXPECT_NEAR (l, std::tanh (k * 0.5) / std::tanh (k), 1e-5);
        EXPECT_NEAR (r, std::tanh (k * 0.5) / std::tanh (k), 1e-5);
    }
}

TEST (DoublerEngineChoiceByKnobC, DetuneSpreadsTheChannelsByHalfACentEachWayAtTheKnobFloor)
{
    // A = 0, B = 0, D = 50, F = 0: -0.5 cents left, +0.5 cents right; each
    // window phase moves by (1 - ratio) / W per sample, W = 30 ms at E = 0.
    DetuneDoublerEngine detune;
    detune.prepare (rate);
    const auto s = knobsOf (6, {{'A', 0.0f}, {'B', 0.0f}, {'D', 50.0f}, {'E', 0.0f}, {'F', 0.0f}});
    const int samples = 1000;
    for (int n = 0; n < samples; ++n)
    {
        float l = 0.1f, r = 0.1f;
        detune.process (l, r, s, 1.0f, rate);
    }
    // 1440 samples at 48 kHz.
    const double window = 0.03 * rate;
    const double stepL = (1.0 - std::pow (2.0, -0.5 / 1200.0)) / window;
    const double stepR = (1.0 - std::pow (2.0, 0.5 / 1200.0)) / window;
    const double expectedL = samples * stepL;
    // The right phase starts half a window ahead of the left. Its ratio is above 1, so its step is
    // negative and it falls from 0.5 to about 0.4998, while the left rises from 0 to about 0.0002.
    const double expectedR = 0.5 + samples * stepR;
    // Subtracting the floor wraps the expected phase into 0 to 1, also for a negative value.
    EXPECT_NEAR (detune.windowPhaseLeft, expectedL - std::floor (expectedL), 1e-9);
    EXPECT_NEAR (detune.windowPhaseRight, expectedR - std::floor (expectedR), 1e-9);
}
