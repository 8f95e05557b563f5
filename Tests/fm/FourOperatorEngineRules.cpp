// Rules of the four-operator engine: envelopes, unison, drift, pulse, carriers.
#include "VoiceTestSupport.h"
#include "fm/FourOperatorEngine.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
// At this rate the 2 ms unison fade lasts 96 samples and a 10 ms attack 480, numbers the
// expectations below rely on.
constexpr double rate = 48000.0;
}

TEST (FourOperatorEngineRules, DetuneSpreadBelowThreeQuartersOfACentKeepsOneSubVoice)
{
    // Spread x 0.01 x 36 cents: 2 % gives 0.72 cent (one sub-voice), 3 % gives 1.08 (three).
    for (float spread : {2.0f, 3.0f})
    {
        EngineSettings settings = defaultPatchSettings ();
        settings.slotTarget[EngineSettings::detuneSpreadSlot] = spread;
        settings.slotActive[EngineSettings::detuneSpreadSlot] = true;
        FMVoice voice;
        startNote (voice, 69, 127);
        // 480 samples are 10 ms, five times the length of the unison fade, so a voice that has the
        // unison on must have reached a ramp of exactly 1.
        render (settings, voice, rate, 480);
        const bool three = spread > 2.5f;
        EXPECT_EQ (voice.unisonRamp > 0.0, three) << spread;
        if (three)
        {
            EXPECT_DOUBLE_EQ (voice.unisonRamp, 1.0);
            EXPECT_NE (voice.operatorPhases[1][0], voice.operatorPhases[0][0]);
            EXPECT_NE (voice.operatorPhases[2][0], voice.operatorPhases[0][0]);
        }
        else
        {
            // With the unison off the outer sub-voices keep exactly the phase of the centre one,
            // so fading them in later starts from a common phase.
            EXPECT_EQ (voice.operatorPhases[1][0], voice.operatorPhases[0][0]);
            EXPECT_EQ (voice.operatorPhases[2][0], voice.operatorPhases[0][0]);
        }
    }
}

TEST (FourOperatorEngineRules, UnisonRampFadesOverTwoMilliseconds)
{
    // Each call moves the ramp by 1 / 96. After 95 calls it is one step short; two more are made
    // because rounding may leave the 96th a hair below 1, and the clamp then makes the value
    // exact.
    double ramp = 0.0;
    for (int i = 0; i < 95; ++i)
        unisonRampStep (ramp, true, rate);
    EXPECT_NEAR (ramp, 95.0 / 96.0, 1.0e-12);
    unisonRampStep (ramp, true, rate);
    unisonRampStep (ramp, true, rate);
    EXPECT_EQ (ramp, 1.0);
    unisonRampStep (ramp, false, rate);
    EXPECT_NEAR (ramp, 1.0 - 1.0 / 96.0, 1.0e-12);
    double slow = 0.0;
    // At 100 Hz the fade would last 0.2 samples; with the one-sample minimum a single step
    // completes it.
    EXPECT_EQ (unisonRampStep (slow, true, 100.0), 1.0); // at least one sample
}

TEST (FourOperatorEngineRules, EnvelopeFollowsAttackDecaySustainAndRelease)
{
    EngineSettings settings;
    FMVoiceControlFrame frame;
    auto& p = frame.fourOperator;
    p.attack[0] = 0.01;
    p.decay[0] = 0.5;
    p.sustain[0] = 0.25;
    p.release[0] = 1.0;
    frame.releaseScale = 1.0;

    // Half of the 10 ms attack has passed, so the level is 0.5: the rise is linear towards the
    // peak 0.25 + 0.75 = 1, not towards the sustain level.
    EXPECT_DOUBLE_EQ (fourOperatorEnvelopeValue (settings, frame, 0, 0.005, 0.0), 0.5 * (0.25 + 0.75));
    // The decay has run for 0.2 s of its 0.5 s: exp(-2) = 0.135, which gives 0.25 + 0.75 x 0.135 =
    // 0.351.
    const double t = 0.01 + 0.2;
    EXPECT_NEAR (fourOperatorEnvelopeValue (settings, frame, 0, t, 0.0), 0.25 + 0.75 * std::exp (-5.0 * 0.2 / 0.5),
                 1.0e-12);
    // Release multiplies the level reached at t by an exponential of its own: 0.351 x exp(-1.5) =
    // 0.078 after 0.3 s. It falls to 0, not to the sustain level.
    frame.released = true;
    EXPECT_NEAR (fourOperatorEnvelopeValue (settings, frame, 0, t, 0.3),
                 (0.25 + 0.75 * std::exp (-5.0 * 0.2 / 0.5)) * std::exp (-5.0 * 0.3 / 1.0), 1.0e-12);

    // The shortest attack is held at 0.5 ms, also when scaled down.
    frame.released = false;
    p.attack[0] = 0.0005;
    p.sustain[0] = 1.0;
    // Scaling would shorten the attack to 0.125 ms, and 0.25 ms would then lie past the peak and
    // read 1. The expected 0.5 shows that the minimum is applied after the scale.
    settings.attackScale = 0.25f;
    EXPECT_DOUBLE_EQ (fourOperatorEnvelopeValue (settings, frame, 0, 0.00025, 0.0), 0.5);

    // Sustain 100 % holds 1 until release; the sustain offset is added and clamped.
    settings.attackScale = 1.0f;
    EXPECT_DOUBLE_EQ (fourOperatorEnvelopeValue (settings, frame, 0, 3.0, 0.0), 1.0);
    p.sustain[0] = 0.5;
    // 0.5 + 0.75 = 1.25 is clamped to 1, so even after 30 s there is nothing to decay to.
    settings.sustainOffset = 0.75f;
    EXPECT_DOUBLE_EQ (fourOperatorEnvelopeValue (settings, frame, 0, 30.0, 0.0), 1.0);
}

TEST (FourOperatorEngineRules, EnvelopeBlockInterpolatesEightSampleSteps)
{
    EngineSettings settings;
    FMVoice voice;
    FMVoiceControlFrame frame;
    frame.fourOperator.attack[0] = 0.01; // linear rise over 480 samples
    frame.fourOperator.sustain[0] = 1.0;
    frame.releaseScale = 1.0;
    // Sixteen samples cover two interpolation steps and the joint between them. The attack is a
    // straight line, so interpolated values must match it to rounding; a curved decay would not
    // allow so tight a tolerance.
    for (int n = 0; n < 16; ++n)
    {
        // The time has to be moved on before each call, as the caller owns the note clock and the
        // function reads it from the frame.
        frame.envelopeTime = n / rate;
        advanceFourOperatorEnvelopes (settings, voice, frame, rate);
        EXPECT_NEAR (frame.envelopeValues[0], n / 480.0, 1.0e-12) << n;
    }
}

TEST (FourOperatorEngineRules, OperatorDriftIsZeroWithoutAmountAndBoundedByTwentyCents)
{
    EXPECT_EQ (operatorDrift (1.3, 0.0, 2, 77u), 0.0);
    double largest = 0.0;
    // Covers 20 s in steps of 10 ms while cycling through the four operators. The lower bound of 5
    // cents below keeps a drift that hardly moves from passing.
    for (int i = 0; i < 2000; ++i)
        largest = std::max (largest, std::abs (operatorDrift (i * 0.01, 100.0, i % 4, 12345u)));
    EXPECT_LE (largest, 20.0);
    EXPECT_GT (largest, 5.0);
    // Different seeds give different wander.
    EXPECT_NE (operatorDrift (0.7, 50.0, 0, 1u), operatorDrift (0.7, 50.0, 0, 2u));
}

TEST (FourOperatorEngineRules, PulseIsSilentAtHalfTheRateAndDcFree)
{
    // The second argument is the phase step in cycles per sample: 0.5 is half the sample rate, and
    // from there on the result is exactly 0 for any phase.
    EXPECT_EQ (polyBlepPulse (1.0, 0.5, 0.5), 0.0);
    EXPECT_EQ (polyBlepPulse (1.0, 0.6, 0.3), 0.0);
    // Over one period of a slow pulse the mean is 0 (the DC is removed).
    for (double width : {0.5, 0.35, 0.2})
    {
        const int n = 4800;
        double sum = 0.0;
        // Sampling at midpoints keeps the sum off the exact start of the period, where the pulse
        // has an edge.
        for (int i = 0; i < n; ++i)
            sum += polyBlepPulse (twoPi * (i + 0.5) / n, 1.0 / n, width);
        EXPECT_NEAR (sum / n, 0.0, 1.0e-3) << width;
    }
    // Naive levels away from the edges, divided by max(2 sqrt(w (1 - w)), 0.5).
    EXPECT_NEAR (polyBlepPulse (twoPi * 0.25, 0.001, 0.5), 1.0, 1.0e-12);
    // At width 0.5 the divisor is 2 sqrt(0.25) = 1 and there is no DC to remove, so the two halves
    // read plain 1 and -1.
    EXPECT_NEAR (polyBlepPulse (twoPi * 0.75, 0.001, 0.5), -1.0, 1.0e-12);
}

TEST (FourOperatorEngineRules, CarrierGainAndSilentRoutingWithoutOutputs)
{
    // Four carriers give 0.5, which equals 1 / sqrt(4). A mask without carriers gives 1, a finite
    // gain.
    EXPECT_DOUBLE_EQ (carrierGain (0x1), 1.0);
    EXPECT_DOUBLE_EQ (carrierGain (0xF), 0.5);
    EXPECT_DOUBLE_EQ (carrierGain (0x0), 1.0);
    EXPECT_DOUBLE_EQ (carrierGain (0x30), 1.0); // only bits 0..3 count

    EngineSettings settings = defaultPatchSettings ();
    for (bool& out : settings.fourOperatorOutputs)
        out = false;
    FMVoice voice;
    startNote (voice, 60, 127);
    const auto out = render (settings, voice, rate, 2000);
    for (float x : out.left)
        ASSERT_EQ (x, 0.0f);
}

TEST (FourOperatorEngineRules, NegativeOffsetHoldsTheOperatorAtOneTenthHertz)
{
    EngineSettings settings = defaultPatchSettings ();
    // Sets the current value and its base together, so the offset is the same whichever of the two
    // the engine reads.
    settings.fourOperator.offsetHz[0].value = settings.fourOperator.offsetHz[0].base = -1000.0f;
    FMVoice voice;
    startNote (voice, 69, 127);
    render (settings, voice, rate, 100);
    // At 0.1 Hz, 100 samples advance the phase by 100 x 0.1 x 2 pi / 48000 = 0.00131 radians,
    // still forwards.
    EXPECT_NEAR (voice.operatorPhases[0][0], 100 * 0.1 * twoPi / rate, 1.0e-12);
}

TEST (FourOperatorEngineRules, CrossModulationUsesTheModulatorOfTheSameSample)
{
    // 2 -> 1 at full depth with operator 2 heard too: operator 1's phase is moved
    // by operator 2's output of this very sample times the modulation scale.
    FourOperatorPlan plan;
    // Operator 2 must run before operator 1; in the opposite order operator 1 would find only the
    // zero left in previous, and the expected shift would be missing.
    plan.order[0] = 1;
    plan.order[1] = 0;
    plan.order[2] = 2;
    plan.order[3] = 3;
    plan.modulation[1][0] = 0.5;
    plan.carrierMask = 0x1;
    // The plan is filled in by hand, so the diagonal has to be marked as feedback here, as the
    // plan builder does.
    for (int i = 0; i < 4; ++i)
        plan.feedbackEdge[i][i] = plan.selfModulation[i] = true;
    double phases[4] = {}, previous[4] = {};
    const double frequencies[4] = {1000.0, 2000.0, 0.0, 0.0};
    const double levels[4] = {1.0, 0.8, 0.0, 0.0};
    const double offsets[4] = {};
    // Phases start at 0 and advance before the sine is taken: p1 = 0.262 gives a modulator of
    // 0.207, which shifts p0 = 0.131 by 0.207 x 0.5 x 2 and yields about 0.332.
    const double sum = fourOperatorCore (plan, phases, previous, frequencies, levels, rate, offsets, 2.0);
    const double p0 = 1000.0 * twoPi / rate, p1 = 2000.0 * twoPi / rate;
    const double modulator = std::sin (p1) * 0.8;
    EXPECT_NEAR (previous[1], modulator, 1.0e-15);
    EXPECT_NEAR (sum, std::sin (p0 + modulator * 0.5 * 2.0), 1.0e-15);
}

TEST (FourOperatorEngineRules, SelfModulationGoesThroughTanhOfThePreviousOutput)
{
    FourOperatorPlan plan;
    for (int i = 0; i < 4; ++i)
    {
        plan.order[i] = i;
        plan.feedbackEdge[i][i] = plan.selfModulation[i] = true;
    }
    plan.modulation[0][0] = 1.5;
    plan.carrierMask = 0x1;
    // The seeded 0.4 is the operator's output of the sample before, the only thing its self
    // modulation can read.
    double phases[4] = {}, previous[4] = {0.4, 0.0, 0.0, 0.0};
    const double frequencies[4] = {440.0, 0.0, 0.0, 0.0};
    const double levels[4] = {1.0, 0.0, 0.0, 0.0};
    const double offsets[4] = {};
    // The modulation scale of 6 does not enter the self path: the shift is tanh(0.4 x 1.5) =
    // tanh(0.6) = 0.537, and tanh keeps it within 1 radian.
    const double sum = fourOperatorCore (plan, phases, previous, frequencies, levels, rate, offsets, 6.0);
    EXPECT_NEAR (sum, std::sin (440.0 * twoPi / rate + std::tanh (0.4 * 1.5)), 1.0e-15);
}

TEST (FourOperatorEngineRules, StereoWidthSpreadsTheUnisonSubVoicesAcrossTheChannels)
{
    // With the unison on, width 0 mixes both outer sub-voices equally into both
    // channels (0.225 each around 0.55 of the centre); width 100 % puts 0.85 of
    // one outer sub-voice on each side.
    for (float width : {0.0f, 100.0f})
    {
        EngineSettings settings = defaultPatchSettings ();
        // 50 % is 50 x 0.01 x 36 = 18 cents, well above the threshold that switches the outer
        // sub-voices on.
        settings.slotTarget[EngineSettings::detuneSpreadSlot] = 50.0f;
        settings.slotActive[EngineSettings::detuneSpreadSlot] = true;
        settings.slotTarget[EngineSettings::stereoWidthSlot] = width;
        settings.slotActive[EngineSettings::stereoWidthSlot] = width > 0.0f;
        FMVoice voice;
        startNote (voice, 69, 127);
        // Half a second gives the detuned sub-voices time to move apart; as long as they are in
        // phase, both channels would be nearly equal at any width.
        const auto out = render (settings, voice, rate, 24000);
        double largestDifference = 0.0;
        for (size_t n = 0; n < out.left.size (); ++n)
            largestDifference = std::max (largestDifference, (double)std::abs (out.left[n] - out.right[n]));
        if (width == 0.0f)
            EXPECT_LT (largestDifference, 1.0e-6);
        else
            EXPECT_GT (largestDifference, 1.0e-2);
    }
}

// Each sub-voice wanders with a drift of its own, even at one pitch; without
// drift, sub-voices at one pitch share their ratios and key scales.
TEST (FourOperatorEngineRules, SubVoicesDriftApartAtOnePitchAndShareWithoutDrift)
{
    const double pitch = 880.0;
    // All three pitches are equal, so a difference between the ratio factors can only come from
    // drift.
    const double pitches[3] = {pitch, pitch, pitch};
    for (double drift : {0.0, 60.0})
    {
        FMVoice voice;
        voice.seed = 987654u;
        FMVoiceControlFrame frame;
        auto& p = frame.fourOperator;
        for (int i = 0; i < 4; ++i)
        {
            p.ratio[i] = 1.0 + i;
            p.detuneCents[i] = 3.0 * i;
            p.keyTrack[i] = 0.5;
            // Only operator 2 drifts; the other three show that an amount of 0 leaves their
            // factors bit-equal even in the run with drift.
            p.drift[i] = i == 1 ? drift : 0.0;
        }
        updateSubVoiceRatios (voice, frame, 1.3, pitches);
        for (int s = 1; s < FMVoice::unisonSubVoices; ++s)
            for (int i = 0; i < 4; ++i)
            {
                // Key scales must agree in both runs: they follow the pitch handed in, not the
                // drifting one.
                EXPECT_EQ (frame.keyScales[s][i], frame.keyScales[0][i]) << drift << " " << s << " " << i;
                if (drift > 0.0 && i == 1)
                    EXPECT_NE (frame.ratioFactors[s][i], frame.ratioFactors[0][i]) << s;
                else
                    EXPECT_EQ (frame.ratioFactors[s][i], frame.ratioFactors[0][i]) << drift << " " << s << " " << i;
            }
        // Key tracking above middle C lowers the depth.
        EXPECT_LT (frame.keyScales[0][0], 1.0);
    }
}
