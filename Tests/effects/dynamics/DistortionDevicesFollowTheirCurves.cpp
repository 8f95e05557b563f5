/*
 * Checks the distortion devices at three levels: the bare curve, mode and compensation functions,
 * the shared four-times shaping stage, and whole engines run sample by sample. Expected values are
 * recomputed from formulas in the tests, so a changed constant in an engine has to be changed here
 * too. Filters, envelopes and the stage's previous input carry over between calls, which is why
 * most comparisons first run a constant input until it settles. The last test covers the group
 * that owns the engines, where switching device must leave the idle engines' state alone.
 */
#include "effects/ToneEngineTestSupport.h"
#include "effects/dynamics/DistortionEffectEngines.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvo;
using namespace kelvo::toneTest;

TEST (ModernWaveshaper, SilenceStaysExactlySilentWhateverTheBias)
{
    // Bias shifts the working point of the curve, so a zero input would come out as an offset
    // unless the curve's value at the bias is cancelled exactly; even a tiny remainder fails here.
    for (float bias : {0.0f, 13.0f, 50.0f, 81.0f, 100.0f})
        for (float curveKnob : {0.0f, 50.0f, 100.0f})
        {
            ModernWaveshaperEngine engine;
            engine.prepare (48000.0);
            const auto s = knobs ({{'A', 100}, {'D', bias}, {'E', curveKnob}});
            for (int n = 0; n < 500; ++n)
            {
                float l = 0.0f, r = 0.0f;
                engine.process (l, r, s, 1.0f, 48000.0);
                ASSERT_EQ (l, 0.0f) << "bias " << bias << " curve " << curveKnob;
                ASSERT_EQ (r, 0.0f);
            }
        }
}

TEST (ModernWaveshaper, CharacterKnobPicksTheCurve)
{
    EXPECT_EQ (modernWaveshaperCurve (0.0f), 0);
    // The results fit knob / 50 rounded with halves to the even number: 25 is 0.5 and gives 0, 75
    // is 1.5 and gives 2. rectifierMode differs at 25, where it gives 1, so the two roundings
    // can't be swapped.
    EXPECT_EQ (modernWaveshaperCurve (25.0f), 0);
    EXPECT_EQ (modernWaveshaperCurve (26.0f), 1);
    EXPECT_EQ (modernWaveshaperCurve (74.0f), 1);
    EXPECT_EQ (modernWaveshaperCurve (75.0f), 2);
    EXPECT_EQ (modernWaveshaperCurve (100.0f), 2);
}

TEST (ModernWaveshaper, ConstantInputSettlesOnTheChosenCurve)
{
    // Drive 6 dB (A 0), no bias, no compensation: a constant -1 settles at the curve of
    // -10^(6/20) once the decimation and tone filters have settled.
    const float x = -dbToGain (6.0);
    struct Case
    {
        float e, expected;
    };
    // The input is negative because the soft and diode curves agree above zero. At x = -1.995 the
    // three targets are about -0.964, -1 and -0.698, far enough apart to tell the curves from each
    // other.
    for (auto c : {Case{25.0f, std::tanh (x)}, Case{26.0f, -1.0f}, Case{75.0f, 0.7f * std::tanh (1.6f * x)}})
    {
        ModernWaveshaperEngine engine;
        engine.prepare (48000.0);
        const auto s = knobs ({{'A', 0}, {'B', 50}, {'C', 0}, {'D', 50}, {'E', c.e}});
        float l = 0, r = 0;
        for (int n = 0; n < 4800; ++n)
        {
            l = -1.0f;
            r = -1.0f;
            engine.process (l, r, s, 1.0f, 48000.0);
        }
        EXPECT_NEAR (l, c.expected, 1e-5) << "E " << c.e;
        EXPECT_NEAR (r, c.expected, 1e-5);
    }
}

TEST (ModernWaveshaper, CurvesAreSoftHardAndDiode)
{
    EXPECT_FLOAT_EQ (modernWaveshape (0.5f, 0), std::tanh (0.5f));
    EXPECT_EQ (modernWaveshape (3.0f, 1), 1.0f);
    EXPECT_EQ (modernWaveshape (-3.0f, 1), -1.0f);
    EXPECT_EQ (modernWaveshape (0.4f, 1), 0.4f);
    EXPECT_FLOAT_EQ (modernWaveshape (0.5f, 2), std::tanh (0.5f));
    EXPECT_FLOAT_EQ (modernWaveshape (-0.5f, 2), 0.7f * std::tanh (-0.8f));
    // A curve number outside 0 to 2 falls back to the soft curve.
    EXPECT_FLOAT_EQ (modernWaveshape (0.5f, 7), std::tanh (0.5f));
}

TEST (Distortion, OutputCompensationIsNeutralAtSixDecibels)
{
    // The gain in dB is (6 - drive) * amount * slope: 3 dB of drive gives 3 * 0.48 = 1.44 dB, and
    // 33 dB gives -27 * 0.48 = -12.96 dB. An amount of 0 gives exactly 1 at each drive tried.
    EXPECT_NEAR (distortionOutputCompensation (3.0f, 1.0f, 0.48f), dbToGain (1.44), 1e-6);
    EXPECT_NEAR (distortionOutputCompensation (33.0f, 1.0f, 0.48f), dbToGain (-12.96), 1e-6);
    EXPECT_EQ (distortionOutputCompensation (6.0f, 1.0f, 0.6f), 1.0f);
    for (float drive : {0.0f, 12.0f, 48.0f})
        EXPECT_EQ (distortionOutputCompensation (drive, 0.0f, 0.62f), 1.0f);
}

TEST (Distortion, RectifierModeRoundsHalvesAway)
{
    EXPECT_EQ (rectifierMode (0.0f), 0);
    EXPECT_EQ (rectifierMode (24.0f), 0);
    EXPECT_EQ (rectifierMode (25.0f), 1);
    EXPECT_EQ (rectifierMode (74.0f), 1);
    EXPECT_EQ (rectifierMode (75.0f), 2);
    EXPECT_EQ (rectifierMode (150.0f), 2);
}

TEST (Distortion, FourTimesStageInterpolatesAndFiltersAtFourTimesTheRate)
{
    // The Wavefolder with unit drive, depth 1 and no bias or softness is the identity
    // inside -1..1, so the stage is its interpolation and decimation filters alone.
    WavefolderShaperParameters identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    DistortionShaperState state;
    state.prepare (44100.0);
    float outL = 0, outR = 0;
    wavefolderShaper (state, 0.8f, -0.4f, identity, outL, outR);

    // The coefficient of a one-pole lowpass at 0.45 of the base rate, divided by 4 because it runs
    // four times per sample; it is about 0.507.
    const double c4 = 1.0 - std::exp (-2.0 * 3.141592653589793 * 0.45 / 4.0);
    double s1 = 0, s2 = 0;
    for (int k = 1; k <= 4; ++k)
    {
        // The stage ramps from the previous input, 0 after prepare, through 0.2, 0.4 and 0.6 to
        // 0.8, and two equal lowpasses in series follow it. The first output is therefore only
        // about 0.457.
        s1 += (0.8 * k / 4.0 - s1) * c4;
        s2 += (s1 - s2) * c4;
    }
    EXPECT_NEAR (outL, s2, 1e-6);
    EXPECT_NEAR (outR, -0.5 * s2, 1e-6);
    EXPECT_EQ (state.previousLeft, 0.8f);

    // Once the previous input equals the new one the ramp is flat, and the filters settle on the
    // input itself.
    for (int n = 0; n < 50; ++n)
        wavefolderShaper (state, 0.8f, -0.4f, identity, outL, outR);
    EXPECT_NEAR (outL, 0.8f, 1e-6);
    EXPECT_NEAR (outR, -0.4f, 1e-6);
}

TEST (Distortion, WavefolderFoldsBackAboveUnity)
{
    WavefolderShaperParameters identity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    DistortionShaperState state;
    state.prepare (44100.0);
    float outL = 0, outR = 0;
    // The first call still ramps up from 0, so the folded value appears only after the filters
    // have settled.
    for (int n = 0; n < 60; ++n)
        wavefolderShaper (state, 1.4f, -2.5f, identity, outL, outR);
    EXPECT_NEAR (outL, 0.6f, 1e-5); // 1.4 folds back to 2 - 1.4
    EXPECT_NEAR (outR, 0.5f, 1e-5); // -2.5 passes -1 and -2 and comes back up
}

TEST (Distortion, FuzzGateOnlyClosesWithGateKnob)
{
    const double rate = 48000.0;
    for (float gate : {0.0f, 100.0f})
    {
        FuzzEngine fuzz;
        fuzz.prepare (rate);
        const auto s = knobs ({{'G', gate}});
        for (int n = 0; n < 9600; ++n)
        {
            float l = 0.01f * std::sin ((float)n * 0.05f), r = l;
            fuzz.process (l, r, s, 1.0f, rate);
        }
        if (gate == 0.0f)
            EXPECT_EQ (fuzz.gateGain, 1.0f);
        else // 0.2 s of a 0.018 s fall towards 1 - 1 = 0
            EXPECT_NEAR (fuzz.gateGain, std::exp (-0.2 / 0.018), 2e-6);
    }
}

TEST (Distortion, TubeSagLowersTheInputGainOnSustainedLevel)
{
    TubeDistortionEngine tube;
    tube.prepare (48000.0);
    const auto s = knobs ({{'G', 100}});
    for (int n = 0; n < 48000; ++n)
    {
        // Opposite signs make the sum of the channels zero, so the envelope can reach 1 only by
        // following their size. The gain is then 1 / 3.2.
        float l = 1.0f, r = -1.0f;
        tube.process (l, r, s, 1.0f, 48000.0);
    }
    EXPECT_NEAR (1.0f / (1.0f + tube.sagEnvelope * 2.2f), 1.0f / 3.2f, 1e-5);
}

TEST (DistortionEffectEngines, OnlyTheChosenEngineAdvancesAndResetClearsAll)
{
    DistortionEffectEngines group;
    group.prepare (44100.0);
    const auto s = knobs ({});
    EffectProcessContext context;
    context.sampleRate = 44100.0;
    float l = 0.3f, r = 0.2f;
    group.process (4, l, r, s, 1.0f, context);
    EXPECT_EQ (group.device, 4);
    EXPECT_EQ (group.engine<WavefolderEngine> ().shaper.previousLeft, 0.3f);
    EXPECT_EQ (group.engine<FuzzEngine> ().shaper.previousLeft, 0.0f);
    // process works in place, so l holds the last output and needs a fresh value before the next
    // device is checked.
    l = 0.5f;
    group.process (2, l, r, s, 1.0f, context);
    EXPECT_EQ (group.engine<FuzzEngine> ().shaper.previousLeft, 0.5f);
    EXPECT_EQ (group.engine<WavefolderEngine> ().shaper.previousLeft, 0.3f);
    group.reset ();
    EXPECT_EQ (group.engine<WavefolderEngine> ().shaper.previousLeft, 0.0f);
    EXPECT_EQ (group.engine<FuzzEngine> ().shaper.previousLeft, 0.0f);
    // The gate rests open at 1, not 0, and reset keeps the sample rate, so the group can go on
    // without another prepare.
    EXPECT_EQ (group.engine<FuzzEngine> ().gateGain, 1.0f);
    EXPECT_EQ (group.engine<FuzzEngine> ().shaper.sampleRate, 44100.0);
}
