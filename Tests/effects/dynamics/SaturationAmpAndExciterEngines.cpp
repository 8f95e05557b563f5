/*
 * Checks the saturation, preamp and exciter engines on cases whose result is known in advance:
 * silence, settings that should leave the input unchanged, and single steps worked out by hand.
 * Engines are prepared first and then run one stereo sample at a time, with process replacing l
 * and r by the output. Where a setting should have no effect the comparison is exact, so even a
 * rounding difference fails; tolerances are kept for filtered, limited or slewed values. The
 * helper functions and the oversampling state are also called directly, without an engine around
 * them.
 */
#include "effects/ToneEngineTestSupport.h"
#include "effects/core/ToneEffectMath.h"
#include "effects/dynamics/AmpEffectEngines.h"
#include "effects/dynamics/ExciterEffectEngines.h"
#include "effects/dynamics/SaturationEffectEngines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
// Requires exact zero from the first sample on, so an offset that a DC filter would remove only
// gradually still fails. A failed assertion leaves just this helper, so the caller goes on to its
// next engine, and name tells which one failed.
template <typename Engine> void expectSilenceStaysSilent (const EffectSlotSettings& s, const char* name)
{
    Engine engine;
    engine.prepare (48000.0);
    for (int n = 0; n < 1000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        engine.process (l, r, s, 1.0f, 48000.0);
        ASSERT_EQ (l, 0.0f) << name;
        ASSERT_EQ (r, 0.0f) << name;
    }
}
} // namespace

// The expected counts fit 1 + 3 x knob / 100, rounded: 16 gives 1.48 and so 1, 17 gives 1.51 and
// so 2, and 50 lands on 2.5, which must go up to 3. A knob of -20 would round to 0, but at least
// one stage remains.
TEST (Saturation, ConsoleStageCountRoundsHalvesAway)
{
    EXPECT_EQ (consoleStageCount (0.0f), 1);
    EXPECT_EQ (consoleStageCount (16.0f), 1);
    EXPECT_EQ (consoleStageCount (17.0f), 2);
    EXPECT_EQ (consoleStageCount (50.0f), 3);
    EXPECT_EQ (consoleStageCount (100.0f), 4);
    EXPECT_EQ (consoleStageCount (-20.0f), 1);
}

TEST (Saturation, StagesRemoveTheirStaticOffsets)
{
    // Extreme bias and character: the stages subtract their rest value, so silence stays silent.
    const auto s = knobs ({{'A', 100}, {'C', 100}, {'D', 100}, {'E', 100}, {'G', 100}});
    expectSilenceStaysSilent<TubeSaturationEngine> (s, "tube saturation");
    expectSilenceStaysSilent<ConsoleSaturationEngine> (s, "console");
    expectSilenceStaysSilent<TransformerSaturationEngine> (s, "transformer");
    expectSilenceStaysSilent<TapeSaturationEngine> (s, "tape");
    expectSilenceStaysSilent<TubePreampEngine> (s, "tube preamp");
    expectSilenceStaysSilent<OverdriveAmpEngine> (s, "overdrive");
}

TEST (Saturation, ConsoleWithoutCrosstalkOrLinkKeepsChannelsApart)
{
    ConsoleSaturationEngine console;
    console.prepare (44100.0);
    const auto s = knobs ({{'C', 0}, {'G', 0}, {'A', 100}});
    Noise noise;
    for (int n = 0; n < 2000; ++n)
    {
        // The right input is silent, so anything that leaks across from the left shows up as a
        // nonzero sample.
        float l = noise.next (), r = 0.0f;
        console.process (l, r, s, 1.0f, 44100.0);
        ASSERT_EQ (r, 0.0f);
    }
}

TEST (Saturation, TwiceOversampledStageSettlesAndInterpolates)
{
    SaturationShaperState state;
    state.prepare (44100.0);
    float outL = 0, outR = 0;
    // With the identity as the curve, only the interpolation and the smoothing filter shape the
    // output, so it can be computed by hand.
    auto identity = [] (float x, int) { return x; };
    state.run (1.0f, -0.5f, identity, outL, outR);
    // One-pole coefficient for a cutoff of 0.42 x the base rate, halved because the filter runs at
    // twice that rate; about 0.7327. From rest, the step to 1 is seen as the midpoint 0.5 and then
    // 1.0: the filter reaches 0.3664 and then 0.8306.
    const double c2 = 1.0 - std::exp (-2.0 * 3.141592653589793 * 0.42 / 2.0);
    const double s1 = 0.5 * c2;
    const double expected = s1 + (1.0 - s1) * c2;
    EXPECT_NEAR (outL, expected, 1e-6);
    EXPECT_NEAR (outR, -0.5 * expected, 1e-6);
    // The remaining error shrinks by about 0.27 twice per call, so 40 calls leave nothing but
    // float rounding.
    for (int n = 0; n < 40; ++n)
        state.run (1.0f, -0.5f, identity, outL, outR);
    EXPECT_NEAR (outL, 1.0f, 1e-6);
    EXPECT_NEAR (outR, -0.5f, 1e-6);
}

TEST (Saturation, TapeWithoutCompressionKnobKeepsUnityDrive)
{
    // With D 0 the compression gain is 1, so two engines differing only in the
    // compression envelope's history give the same output.
    const auto s = knobs ({{'D', 0}});
    TapeSaturationEngine a, b;
    a.prepare (44100.0);
    b.prepare (44100.0);
    // Gives b a past that a does not have. Bit-equal outputs then show that the envelope has no
    // way into the sound at D 0.
    b.compressionEnvelope = 0.9f;
    Noise noise;
    for (int n = 0; n < 500; ++n)
    {
        // The copies are initialised after l1 and r1, so both engines get the same noise values.
        float l1 = noise.next (), r1 = noise.next (), l2 = l1, r2 = r1;
        a.process (l1, r1, s, 1.0f, 44100.0);
        b.process (l2, r2, s, 1.0f, 44100.0);
        ASSERT_EQ (l1, l2);
        ASSERT_EQ (r1, r2);
    }
}

TEST (AmpPreamp, OnePoleHighpassRemovesDcAndLimitsItsCutoff)
{
    float state = 0.0f;
    float out = 0.0f;
    for (int n = 0; n < 44100; ++n)
        out = onePoleHighpass (state, 1.0f, 100.0f, 44100.0);
    EXPECT_NEAR (out, 0.0f, 1e-5);

    // Cutoffs above 0.45 x rate behave as 0.45 x rate, below 20 Hz as 20 Hz.
    float a = 0, b = 0;
    EXPECT_EQ (onePoleHighpass (a, 1.0f, 40000.0f, 44100.0), onePoleHighpass (b, 1.0f, 19845.0f, 44100.0));
    // The state is passed by reference and updated by the calls, so both must go back to zero for
    // the next pair to start alike.
    a = b = 0;
    EXPECT_EQ (onePoleHighpass (a, 1.0f, 1.0f, 44100.0), onePoleHighpass (b, 1.0f, 20.0f, 44100.0));
    a = 0;
    // From rest, the first output for a unit step is what the low-pass part has not yet followed,
    // exp(-2 pi f / rate), about 0.867 at 1000 Hz.
    const float first = onePoleHighpass (a, 1.0f, 1000.0f, 44100.0);
    EXPECT_NEAR (first, std::exp (-2.0 * 3.141592653589793 * 1000.0 / 44100.0), 1e-6);
}

TEST (AmpPreamp, SolidStateSlewLimitsTheStep)
{
    struct Case
    {
        float slewKnob, step;
    };
    for (auto c : {Case{100.0f, 0.005f}, Case{0.0f, 0.5f}, Case{50.0f, 0.5f - 0.495f * 0.5f}})
    {
        SolidStatePreampEngine amp;
        amp.prepare (44100.0);
        // Unity gain, widest headroom, hard clip: the stage passes the high-passed input.
        const auto s = knobs ({{'A', 0}, {'C', 100}, {'D', c.slewKnob}, {'E', 100}, {'G', 0}});
        float l = 1.0f, r = 1.0f;
        amp.process (l, r, s, 1.0f, 44100.0);
        EXPECT_NEAR (amp.slewLeft, c.step, 1e-6) << c.slewKnob;
        // The second step is checked only while it stays clear of the high-passed input of nearly
        // 1. At knob 50 it reaches 0.505; at knob 0 two steps would make 1.0, where the input and
        // not the slew limit decides.
        if (2.0f * c.step < 0.9f)
        {
            // The first call replaced l and r with its output, so the input has to be set again.
            l = r = 1.0f;
            amp.process (l, r, s, 1.0f, 44100.0);
            EXPECT_NEAR (amp.slewLeft, 2.0f * c.step, 1e-5) << c.slewKnob;
        }
    }
}

TEST (AmpPreamp, CleanPreampStaysWithinItsHeadroom)
{
    // No tone loss is possible above the headroom: a one-pole low-pass of a signal within
    // plus or minus hd stays within it, and D 0 adds no presence boost.
    CleanPreampEngine amp;
    amp.prepare (44100.0);
    const auto s = knobs ({{'A', 100}, {'C', 0}, {'D', 0}, {'H', 0}, {'I', 50}});
    Noise noise;
    for (int n = 0; n < 20000; ++n)
    {
        float l = 8.0f * noise.next (), r = 8.0f * noise.next ();
        amp.process (l, r, s, 1.0f, 44100.0);
        ASSERT_LE (std::abs (l), 1.2f + 1e-5f);
        ASSERT_LE (std::abs (r), 1.2f + 1e-5f);
    }
}

TEST (Exciter, AmountZeroAtNeutralTrimGivesTheInput)
{
    for (int device = 0; device < 3; ++device)
    {
        ExciterEffectEngines block;
        block.prepare (48000.0);
        // The knobs not named are set to 100, so that a strong setting elsewhere cannot leak
        // through while the amount is 0.
        const auto s = knobs ({{'A', 0}, {'H', 50}}, 100.0f);
        EffectProcessContext context;
        context.sampleRate = 48000.0;
        Noise noise;
        for (int n = 0; n < 5000; ++n)
        {
            const float inL = noise.next (), inR = noise.next ();
            float l = inL, r = inR;
            block.process (device, l, r, s, 1.0f, context);
            ASSERT_EQ (l, inL) << device;
            ASSERT_EQ (r, inR) << device;
        }
    }
}

TEST (Exciter, HarmonicMixZeroAddsNothing)
{
    HarmonicExciterEngine engine;
    engine.prepare (48000.0);
    const auto s = knobs ({{'A', 100}, {'I', 0}, {'H', 50}});
    Noise noise;
    for (int n = 0; n < 5000; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float l = inL, r = inR;
        engine.process (l, r, s, 1.0f, 48000.0);
        ASSERT_EQ (l, inL);
        ASSERT_EQ (r, inR);
    }
}

TEST (Exciter, AddsAboveTheDrySignalWithAmount)
{
    // A bright input through the Air Exciter at full amount differs from the dry signal,
    // and the added part is the same for a mono input on both channels.
    AirExciterEngine engine;
    engine.prepare (48000.0);
    const auto s = knobs ({{'A', 100}, {'H', 50}});
    float difference = 0.0f;
    for (int n = 0; n < 2000; ++n)
    {
        // Changing sign on every sample makes a tone at half the sample rate, the highest
        // frequency there is.
        const float in = (n % 2 == 0) ? 0.5f : -0.5f;
        float l = in, r = in;
        engine.process (l, r, s, 1.0f, 48000.0);
        ASSERT_EQ (l, r);
        difference = std::max (difference, std::abs (l - in));
    }
    // The added part must reach a tenth of the 0.5 input, which rounding alone could not produce.
    EXPECT_GT (difference, 0.05f);
}
