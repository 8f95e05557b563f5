// A single voice of the default patch, rendered offline: pitch, onset, steady
// level and release decay follow the envelope and output-stage formulas.
#include "../processor/EngineSnapshotTestSupport.h"
#include "fm/VoiceTestSupport.h"

#include <gtest/gtest.h>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;

// Steady amplitude of a 440 Hz note of the default patch at full velocity:
// operator 1 alone is heard (operators 2 to 4 have level 0), its envelope holds
// 1 after the attack (sustain 100 %), the engine halves it (x 0.5, velocity 1),
// the tone low-pass at tone 65 % and the voice filter at 100 % (limited to
// 0.245 x the rate, no resonance) colour it.
double expectedSteadyAmplitude (double hz)
{
    const double w = twoPi * hz / rate;

    const double toneCutoff = std::pow (0.65, 1.6) * 12000.0 + 500.0;
    const double c = std::exp (-twoPi * toneCutoff / rate);
    const double toneGain = (1.0 - c) / std::abs (std::complex<double> (1.0, 0.0) - c * std::polar (1.0, -w));

    // The trapezoidal state-variable low-pass is the bilinear image of
    // 1 / (s^2 + k s + 1) with the cutoff prewarped: s = j tan(w / 2) / g.
    const double fc = std::min (17000.0 + 40.0, 0.245 * rate);
    const double g = std::tan (3.14159265358979323846 * fc / rate);
    const double omega = std::tan (w / 2.0) / g;
    const double k = 2.0;
    const double filterGain = 1.0 / std::sqrt ((1.0 - omega * omega) * (1.0 - omega * omega) + k * k * omega * omega);

    return 0.5 * toneGain * filterGain;
}
} // namespace

TEST (FMVoiceRendersDefaultPatch, Note69AtFullVelocityIsA440HzToneAtTheFormulaLevel)
{
    const EngineSettings settings = defaultPatchSettings ();
    FMVoice voice;
    startNote (voice, 69, 127);

    const int releaseAt = 24000; // 0.5 s, on a control-rate boundary
    const auto out = render (settings, voice, rate, 48000, releaseAt);

    EXPECT_EQ (out.left[0], 0.0f);
    EXPECT_EQ (out.right[0], 0.0f);

    // Pitch from the rising zero crossings of the steady part (0.05 s to 0.5 s).
    EXPECT_NEAR (zeroCrossingFrequency (out.left, 2400, releaseAt, rate), 440.0, 0.1);

    // 1200 samples hold exactly 11 periods of 440 Hz at 48 kHz.
    const double expected = expectedSteadyAmplitude (440.0);
    for (int start : {4800, 12000, 22800})
    {
        EXPECT_NEAR (toneAmplitude (out.left, start, 1200, 440.0, rate), expected, expected * 1.0e-4) << start;
        EXPECT_NEAR (toneAmplitude (out.right, start, 1200, 440.0, rate), expected, expected * 1.0e-4) << start;
    }

    // Release: R = (0.2 + 0.15) x 1 - 0.15 = 0.2 s, so the level falls by
    // exp(-5 x t / 0.2) = exp(-25 t). Windows 1200 samples (25 ms) apart, each
    // holding whole periods, differ by exp(-25 x 0.025).
    const double stepRatio = std::exp (-25.0 * 0.025);
    for (int start : {releaseAt + 480, releaseAt + 2400, releaseAt + 6000})
    {
        const double a0 = toneAmplitude (out.left, start, 1200, 440.0, rate);
        const double a1 = toneAmplitude (out.left, start + 1200, 1200, 440.0, rate);
        EXPECT_NEAR (a1 / a0, stepRatio, stepRatio * 2.0e-3) << start;
    }

    // 0.4 s after release the level is exp(-10) of the steady level, well below 1e-4 of it.
    float tailPeak = 0.0f;
    for (int n = releaseAt + 19200; n < 48000; ++n)
        tailPeak = std::max (tailPeak, std::abs (out.left[(size_t)n]));
    EXPECT_LT (tailPeak, expected * 1.0e-4);
    EXPECT_GT (tailPeak, 0.0f);
}

TEST (FMVoiceRendersDefaultPatch, AttackRisesOverTheTwoMillisecondFadeAndFourMillisecondAttack)
{
    const EngineSettings settings = defaultPatchSettings ();
    FMVoice voice;
    startNote (voice, 69, 127);
    const auto out = render (settings, voice, rate, 960);

    // During the attack (4 ms = 192 samples) the envelope is t / 0.004, so the
    // engine's half-scale output stays below 0.5 x (n + 1) / 192; the tone
    // low-pass, the start fade and the critically damped filter never raise it.
    for (int n = 1; n < 192; ++n)
        EXPECT_LE (std::abs (out.left[(size_t)n]), 0.5 * (n + 1) / 192.0) << n;
    EXPECT_GT (std::abs (out.left[200]) + std::abs (out.left[240]) + std::abs (out.left[280]), 0.3);
}

TEST (FMVoiceRendersDefaultPatch, VelocityScalesTheOutputThroughTheSmoothedVelocity)
{
    const EngineSettings settings = defaultPatchSettings ();
    FMVoice loud, soft;
    startNote (loud, 69, 127);
    startNote (soft, 69, 64);
    const auto a = render (settings, loud, rate, 6000);
    const auto b = render (settings, soft, rate, 6000);

    // velocity = 1 - (1 - 64/127) x 1; operator 1 is a carrier, so the level scales
    // by the velocity alone.
    const double v = 64.0 / 127.0;
    EXPECT_NEAR (toneAmplitude (b.left, 4800, 1200, 440.0, rate) / toneAmplitude (a.left, 4800, 1200, 440.0, rate), v,
                 1.0e-4);
}

TEST (FMVoiceRendersDefaultPatch, TheSnapshotOfTheDefaultParametersGivesTheSameSound)
{
    // The hand-written default patch above matches what the real parameters give.
    auto p = makeProcessor ();
    p->parametersChanged = true;
    p->updateEngineSettings ();
    FMVoice fromSnapshot, fromPatch;
    startNote (fromSnapshot, 69, 127);
    startNote (fromPatch, 69, 127);
    const EngineSettings patch = defaultPatchSettings ();
    const auto a = render (p->engineBlock.settings, fromSnapshot, rate, 6000, 3000);
    const auto b = render (patch, fromPatch, rate, 6000, 3000);
    for (size_t n = 0; n < a.left.size (); ++n)
    {
        ASSERT_EQ (a.left[n], b.left[n]) << n;
        ASSERT_EQ (a.right[n], b.right[n]) << n;
    }
    EXPECT_NEAR (toneAmplitude (a.left, 1200, 1200, 440.0, rate), expectedSteadyAmplitude (440.0), 1.0e-5);
}
