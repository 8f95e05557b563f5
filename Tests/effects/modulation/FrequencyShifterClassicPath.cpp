/*
 * Checks the classic frequency shifter from its parts up to its sound: the knob-to-shift mapping,
 * the Hilbert taps, the whole engine group and the oscillator phase. Most signal tests build
 * settings with shifter, run a sine through a fresh group with runGroup and compare the left
 * output with a sine computed directly. The filter delays the wet signal by 15 samples, which the
 * expected values have to include.
 */
#include <gtest/gtest.h>

#include "effects/modulation/FrequencyShifterEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
EffectSlotSettings shifter (float a, float b, float g = 50.0f)
{
    EffectSlotSettings s;
    s.type = 20;
    s.mix = 100.0f;
    // The fill has to come before the single knobs, or it would overwrite them.
    s.macros.fill (50.0f);
    s.macro ('A') = a;
    s.macro ('B') = b;
    s.macro ('F') = 0.0f;
    s.macro ('G') = g;
    return s;
}

std::vector<float> runGroup (const EffectSlotSettings& s, double hz, int length, float mixGain = 1.0f)
{
    auto group = std::make_unique<FrequencyShifterEffectEngines> ();
    group->prepare (48000.0);
    EffectProcessContext context;
    context.sampleRate = 48000.0;
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
    {
        float l = (float)std::sin (6.283185307179586 * hz * n / 48000.0), r = l;
        group->process (0, l, r, s, mixGain, context);
        out.push_back (l);
    }
    return out;
}
} // namespace

TEST (FrequencyShifterClassicPath, ShiftFromKnobs)
{
    EXPECT_EQ (frequencyShiftHz (shifter (50, 50)), 0.0);
    EXPECT_DOUBLE_EQ (frequencyShiftHz (shifter (100, 50)), 5000.0);
    EXPECT_DOUBLE_EQ (frequencyShiftHz (shifter (0, 50)), -5000.0);
    // Half of the knob's upper travel gives 0.5 to the power 2.15, about 0.225, hence some 1127 Hz
    // rather than 2500.
    EXPECT_DOUBLE_EQ (frequencyShiftHz (shifter (75, 50)), std::pow (0.5, 2.15) * 5000.0);
    EXPECT_DOUBLE_EQ (frequencyShiftHz (shifter (50, 100)), 50.0);
    // B is held at 0 before use; otherwise -20 would give -70 Hz.
    EXPECT_DOUBLE_EQ (frequencyShiftHz (shifter (50, -20)), -50.0);
}

TEST (FrequencyShifterClassicPath, HilbertTapsAreOddAroundTheCentre)
{
    HilbertTransformer h;
    for (int k = 0; k < HilbertTransformer::length; ++k)
    {
        const int n = k - 15;
        // Negative odd offsets leave a remainder of -1, so comparing with 0 sorts both sides
        // correctly.
        if (n % 2 == 0)
            EXPECT_EQ (h.coefficients[k], 0.0f) << k;
        else
            EXPECT_FLOAT_EQ (h.coefficients[k], -h.coefficients[30 - k]) << k;
    }
    // Antisymmetry leaves sign and scale open; this tap, one past the centre, fixes both at about
    // 0.63.
    EXPECT_FLOAT_EQ (h.coefficients[16],
                     (float)((0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * 16 / 30.0)) * 2.0 / 3.141592653589793));
}

TEST (FrequencyShifterClassicPath, ZeroShiftIsTheInputDelayedFifteenSamples)
{
    const auto out = runGroup (shifter (50, 50), 700.0, 400);
    // Earlier outputs come from the empty history, not from a sine that ran before time 0.
    for (int n = 15; n < 400; ++n)
        EXPECT_FLOAT_EQ (out[(size_t)n], (float)std::sin (6.283185307179586 * 700.0 * (n - 15) / 48000.0)) << n;
}

TEST (FrequencyShifterClassicPath, ShiftMovesASineAndLevelScales)
{
    auto crossings = [] (const std::vector<float>& x)
    {
        int c = 0;
        // The first 4800 samples are skipped as settling time, leaving 0.9 s. An exact zero counts
        // as positive, so passing through it counts once.
        for (size_t i = 4801; i < x.size (); ++i)
            if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
                ++c;
        return c;
    };
    // +40 Hz from B: 1000 Hz becomes 1040 Hz; 2 crossings per period over 0.9 s.
    EXPECT_NEAR (crossings (runGroup (shifter (50, 90), 1000.0, 48000)), 2 * 1040 * 0.9, 4);
    // The opposite shift should give 1728 crossings against 1872 above, so a reversed direction
    // would fail.
    EXPECT_NEAR (crossings (runGroup (shifter (50, 10), 1000.0, 48000)), 2 * 960 * 0.9, 4);

    // Knob G 100 raises the output to 1.5 times; the mix blends with the dry input.
    const auto loud = runGroup (shifter (50, 50, 100.0f), 700.0, 400);
    EXPECT_NEAR (loud[300], 1.5f * (float)std::sin (6.283185307179586 * 700.0 * 285 / 48000.0), 1e-5f);
    const auto half = runGroup (shifter (50, 50, 50.0f), 700.0, 400, 0.5f);
    // The dry part is not delayed: at output 300 it is input 300, while the wet part is input 285.
    const float dry = (float)std::sin (6.283185307179586 * 700.0 * 300 / 48000.0);
    const float wet = (float)std::sin (6.283185307179586 * 700.0 * 285 / 48000.0);
    EXPECT_NEAR (half[300], 0.5f * wet + 0.5f * dry, 1e-5f);
}

TEST (FrequencyShifterClassicPath, OscillatorPhaseStaysInRange)
{
    double phase = 0.0;
    for (int n = 0; n < 1000; ++n)
    {
        // The phase is carried from call to call. Each step is about -0.65 radians, so the first
        // one already has to wrap upwards from 0.
        singleSidebandShift (1.0f, 0.0f, phase, -4999.0, 48000.0);
        ASSERT_GE (phase, 0.0);
        ASSERT_LT (phase, 6.283185307179586);
    }
}
