// The panner's pan law and LFO, the phase modulator's rotation through the
// Hilbert transformer, and the comb modulator's two engines: delays, feedback,
// the tuned resonator's pitch and glide.
#include "effects/ToneEngineTestSupport.h"
#include "effects/modulation/CombModulatorEffectEngines.h"
#include "effects/modulation/PannerEffectEngines.h"
#include "effects/modulation/PhaseModulatorEffectEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;

// Runs the panner on a steady input until its 1 ms smoothing has settled.
std::pair<float, float> settledPan (const EffectSlotSettings& s, float inL, float inR)
{
    auto engine = std::make_unique<PannerEngine> ();
    engine->prepare (rate);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 4800; ++n)
    {
        l = inL;
        r = inR;
        engine->process (l, r, s, 1.0f, rate, 120.0f);
    }
    return {l, r};
}

std::vector<float> impulseResponse (CombModulatorEffectEngines& group, int engine, const EffectSlotSettings& s,
                                    float noteHz, int length, int settle = 0)
{
    EffectProcessContext context;
    context.sampleRate = rate;
    context.lastNoteOnHz = noteHz;
    for (int n = 0; n < settle; ++n)
    {
        float l = 0.0f, r = 0.0f;
        group.process (engine, l, r, s, 1.0f, context);
    }
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        group.process (engine, l, r, s, 1.0f, context);
        out.push_back (l);
    }
    return out;
}

size_t loudestIndex (const std::vector<float>& x)
{
    size_t best = 0;
    for (size_t i = 1; i < x.size (); ++i)
        if (std::abs (x[i]) > std::abs (x[best]))
            best = i;
    return best;
}
} // namespace

TEST (Panner, CentredPanGivesEachSideTheMonoSum)
{
    // Depth 0 or width 0 with the offset at 50: (L + R) / 2 on both sides.
    for (auto s : {knobs ({{'B', 0.0f}, {'H', 50.0f}, {'I', 0.0f}}),
                   knobs ({{'B', 100.0f}, {'G', 0.0f}, {'H', 50.0f}, {'I', 0.0f}})})
    {
        const auto [l, r] = settledPan (s, 0.8f, -0.2f);
        EXPECT_NEAR (l, 0.3f, 1e-6f);
        EXPECT_NEAR (r, 0.3f, 1e-6f);
    }
}

TEST (Panner, OffsetAndCrossfeedFollowTheConstantPowerLaw)
{
    const double mono = 0.3;
    // Offset 0 pans to -0.7, not fully left.
    const double theta = 0.3 * pi / 4.0;
    auto [l, r] = settledPan (knobs ({{'B', 0.0f}, {'H', 0.0f}, {'I', 0.0f}}), 0.8f, -0.2f);
    EXPECT_NEAR (l, std::cos (theta) * std::sqrt (2.0) * mono, 1e-6);
    EXPECT_NEAR (r, std::sin (theta) * std::sqrt (2.0) * mono, 1e-6);

    // Crossfeed 100: 35 % of each channel's own input, 65 % of the panned sum.
    std::tie (l, r) = settledPan (knobs ({{'B', 0.0f}, {'H', 50.0f}, {'I', 100.0f}}), 0.8f, -0.2f);
    EXPECT_NEAR (l, 0.65 * mono + 0.35 * 0.8, 1e-6);
    EXPECT_NEAR (r, 0.65 * mono + 0.35 * -0.2, 1e-6);
}

// A square LFO at full depth and width throws the sum from side to side, +3 dB
// at each side.
TEST (Panner, SquareLfoSwingsBetweenTheSides)
{
    auto engine = std::make_unique<PannerEngine> ();
    engine->prepare (rate);
    const auto s =
        knobs ({{'A', 100.0f}, {'B', 100.0f}, {'D', 50.0f}, {'E', 0.0f}, {'G', 100.0f}, {'H', 50.0f}, {'I', 0.0f}});
    const float side = (float)(std::sqrt (2.0) * 0.3);
    int leftHeld = 0, rightHeld = 0;
    for (int n = 0; n < 48000; ++n)
    {
        float l = 0.8f, r = -0.2f;
        engine->process (l, r, s, 1.0f, rate, 120.0f);
        if (std::abs (l - side) < 1e-5f && std::abs (r) < 1e-5f)
            ++leftHeld;
        if (std::abs (r - side) < 1e-5f && std::abs (l) < 1e-5f)
            ++rightHeld;
    }
    // 8 Hz for a second: half the time on each side, less the 16 glides of
    // about 11 time constants (1 ms each) it takes to settle within 1e-5.
    EXPECT_GT (leftHeld, 19000);
    EXPECT_GT (rightHeld, 19000);
}

TEST (Panner, KnobEAtFiftySyncsTheRate)
{
    struct Case
    {
        float e;
        double hz;
    };
    // Synced, A 100 is one cycle per bar (0.5 Hz at 120 bpm); free, 8 Hz.
    for (const auto& c : {Case{50.0f, 0.5}, Case{49.9f, 8.0}})
    {
        auto engine = std::make_unique<PannerEngine> ();
        engine->prepare (rate);
        float l = 0.1f, r = 0.1f;
        engine->process (l, r, knobs ({{'A', 100.0f}, {'E', c.e}}), 1.0f, rate, 120.0f);
        EXPECT_NEAR (engine->phase, c.hz * 2.0 * pi / rate, 1e-12) << c.e;
    }
}

TEST (PhaseModulator, WaveValues)
{
    EXPECT_FLOAT_EQ (phaseModulatorWaveValue (0, pi / 2.0), 1.0f);
    EXPECT_FLOAT_EQ (phaseModulatorWaveValue (1, pi / 2.0), 1.0f);
    EXPECT_FLOAT_EQ (phaseModulatorWaveValue (2, pi / 2.0), 1.0f);
    EXPECT_FLOAT_EQ (phaseModulatorWaveValue (2, pi / 6.0), (float)(std::tanh (1.5) / std::tanh (3.0)));
    EXPECT_FLOAT_EQ (phaseModulatorWaveValue (3, 0.0), -1.0f);
    EXPECT_NEAR (phaseModulatorWaveValue (3, pi), 0.0f, 1e-7f);
}

// No depth and the offset at its centre: the in-phase output, the input 15
// samples late; the offset at either end turns it by -+180 degrees.
TEST (PhaseModulator, NoDepthIsTheDelayedInputTurnedByTheOffset)
{
    struct Case
    {
        float g;
        float sign;
    };
    for (const auto& c : {Case{50.0f, 1.0f}, Case{0.0f, -1.0f}, Case{100.0f, -1.0f}})
    {
        auto engine = std::make_unique<PhaseModulatorEngine> ();
        engine->prepare (rate);
        const auto s = knobs ({{'A', 70.0f}, {'B', 0.0f}, {'G', c.g}, {'I', 50.0f}});
        Noise noise;
        std::vector<float> in;
        for (int n = 0; n < 2000; ++n)
        {
            float l = noise.next (), r = noise.next ();
            in.push_back (l);
            in.push_back (r);
            engine->process (l, r, s, 1.0f, rate, 120.0f);
            const float expectedL = n >= 15 ? c.sign * in[(size_t)(2 * (n - 15))] : 0.0f;
            const float expectedR = n >= 15 ? c.sign * in[(size_t)(2 * (n - 15) + 1)] : 0.0f;
            if (c.g == 50.0f)
            {
                ASSERT_EQ (l, expectedL) << n;
                ASSERT_EQ (r, expectedR) << n;
            }
            else
            {
                ASSERT_NEAR (l, expectedL, 1e-6f) << n;
                ASSERT_NEAR (r, expectedR, 1e-6f) << n;
            }
        }
    }
}

// A quarter turn makes a sine into a cosine, 15 samples late.
TEST (PhaseModulator, RotateTurnsThePhaseOfASine)
{
    HilbertTransformer h;
    const double w = 2.0 * pi * 3000.0 / rate;
    for (int n = 0; n < 400; ++n)
    {
        const float out = h.rotate ((float)std::sin (w * n), pi / 2.0);
        if (n >= 31)
            ASSERT_NEAR (out, std::cos (w * (n - 15)), 0.02) << n;
    }
}

TEST (CombModulator, FeedbackFromTheKnob)
{
    EXPECT_FLOAT_EQ (combFeedback (0.0f, 0.88f), -0.88f);
    EXPECT_FLOAT_EQ (combFeedback (100.0f, 0.88f), 0.88f);
    EXPECT_EQ (combFeedback (50.0f, 0.94f), 0.0f);
    EXPECT_FLOAT_EQ (combFeedback (-30.0f, 0.94f), -0.94f);
    EXPECT_FLOAT_EQ (combFeedback (75.0f, 0.94f), 0.47f);

    CombLine empty;
    EXPECT_EQ (empty.process (1.0f, 5.0, 0.5f, 0.0f), 0.0f);
}

// Feedback 50 %: one echo at the delay, scaled by the output level and signed
// by the wet polarity; 0 % feeds back inverted.
TEST (CombModulator, EchoesAtItsDelayWithPolarityAndFeedback)
{
    auto group = std::make_unique<CombModulatorEffectEngines> ();
    group->prepare (rate);
    // A 50: 0.5 * 80^0.5 ms; I 0: a 1 ms glide that has settled after 50 ms.
    const auto s = knobs ({{'A', 50.0f}, {'B', 50.0f}, {'D', 50.0f}, {'G', 100.0f}, {'H', 50.0f}, {'I', 0.0f}});
    const double delay = 0.5 * std::sqrt (80.0) * 0.001 * rate;
    auto out = impulseResponse (*group, 0, s, 0.0f, 2000, 2400);
    const size_t at = loudestIndex (out);
    EXPECT_NEAR ((double)at, delay, 1.0);
    // The cubic read spreads the echo over its neighbours; its weights sum to 1,
    // so the echo sums to the output level 0.5 + 0.8 h.
    double echo = 0.0;
    for (size_t n = at - 3; n <= at + 3; ++n)
        echo += out[n];
    EXPECT_NEAR (echo, 0.9, 1e-5);
    for (size_t n = (size_t)delay + 4; n < out.size (); ++n)
        ASSERT_EQ (out[n], 0.0f) << n; // no feedback, no second echo

    group->prepare (rate);
    auto inverted = s;
    inverted.macro ('G') = 0.0f;
    inverted.macro ('B') = 0.0f; // -0.88
    out = impulseResponse (*group, 0, inverted, 0.0f, 2000, 2400);
    const size_t first = loudestIndex (out);
    EXPECT_LT (out[first], 0.0f);
    std::vector<float> later (out.begin () + (long)first + 4, out.end ());
    const size_t second = loudestIndex (later) + first + 4;
    EXPECT_NEAR ((double)second, 2.0 * delay, 2.0);
    EXPECT_GT (out[second], 0.0f); // inverted twice
}

// The delay glides to knob A's value with 1 ms at I 0 and 81 ms at I 100.
TEST (CombModulator, DelayGlidesWithTheSmoothingTime)
{
    for (float i : {0.0f, 100.0f})
    {
        auto engine = std::make_unique<CombModulatorEngine> ();
        engine->prepare (rate);
        const auto s = knobs ({{'A', 100.0f}, {'I', i}});
        const double tau = 0.001 + 0.08 * i / 100.0;
        const int steps = (int)std::lround (tau * rate);
        for (int n = 0; n < steps; ++n)
        {
            float l = 0.0f, r = 0.0f;
            engine->process (l, r, s, 1.0f, rate);
        }
        // From 5 ms toward 40 ms, 1 - 1/e of the way after one time constant.
        EXPECT_NEAR (engine->smoothedDelayMs, 40.0 - 35.0 * std::exp (-1.0), 0.05) << i;
    }
}

// Before any note the resonator is tuned to 110 Hz times the interval ratio.
TEST (TunedResonator, ResonatesAt110HzTimesItsRatioWithoutANote)
{
    const double ratios[12] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0};
    for (int n = 0; n < 12; ++n)
    {
        auto group = std::make_unique<CombModulatorEffectEngines> ();
        group->prepare (rate);
        const auto s = knobs ({{'A', n * 100.0f / 11.0f}, {'B', 50.0f}, {'D', 50.0f}, {'G', 50.0f}, {'I', 0.0f}});
        const auto out = impulseResponse (*group, combModulatorTunedMode, s, 0.0f, 2400);
        EXPECT_NEAR ((double)loudestIndex (out), rate / (110.0 * ratios[n]), 1.0) << n;
        EXPECT_FLOAT_EQ (group->engine<TunedResonatorEngine> ().frequency, (float)(110.0 * ratios[n])) << n;
    }
}

// Neither engine delays by more than 50 ms, at any corner of knobs A and D.
TEST (CombModulator, DelaysNeverExceedFiftyMilliseconds)
{
    const int longest = (int)(0.05 * rate);
    for (float a : {0.0f, 100.0f})
        for (float d : {0.0f, 100.0f})
            for (int engine : {0, combModulatorTunedMode})
            {
                auto group = std::make_unique<CombModulatorEffectEngines> ();
                group->prepare (rate);
                const auto s = knobs ({{'A', a}, {'B', 50.0f}, {'D', d}, {'G', 0.0f}, {'I', 0.0f}});
                // A 10 Hz note takes the resonator to its 20 Hz floor.
                const auto out = impulseResponse (*group, engine, s, 10.0f, 4000, 4800);
                size_t last = 0;
                for (size_t n = 0; n < out.size (); ++n)
                    if (std::abs (out[n]) > 1e-7f)
                        last = n;
                EXPECT_GT (last, 0u);
                EXPECT_LE ((int)last, longest + 2) << a << " " << d << " " << engine;
            }
}

// The resonance glides to a new note with tau = 0.001 + 0.35 h seconds; the
// first sample after preparation starts on pitch.
TEST (TunedResonator, GlidesToEachNewNote)
{
    auto engine = std::make_unique<TunedResonatorEngine> ();
    engine->prepare (rate);
    const auto s = knobs ({{'A', 300.0f / 11.0f}, {'G', 50.0f}, {'H', 100.0f}}); // ratio 1, no fine tune
    float l = 0.0f, r = 0.0f;
    engine->process (l, r, s, 1.0f, rate, 220.0f);
    EXPECT_EQ (engine->frequency, 220.0f);

    const double tau = 0.001 + 0.35;
    const int steps = (int)std::lround (tau * rate);
    for (int n = 0; n < steps; ++n)
        engine->process (l, r, s, 1.0f, rate, 440.0f);
    EXPECT_NEAR (engine->frequency, 440.0 - 220.0 * std::exp (-1.0), 0.2);

    engine->prepare (rate);
    EXPECT_EQ (engine->frequency, 0.0f);
}

// A high note times a high ratio asks for a pitch above half the sample rate;
// the loop then reads two samples back and stays stable at full feedback.
TEST (TunedResonator, PitchAboveHalfTheSampleRateStaysStable)
{
    auto engine = std::make_unique<TunedResonatorEngine> ();
    engine->prepare (44100.0);
    const auto s = knobs ({{'A', 100.0f}, {'B', 100.0f}, {'C', 100.0f}, {'D', 100.0f}, {'G', 100.0f}, {'I', 100.0f}});
    Noise noise;
    for (int n = 0; n < 88200; ++n)
    {
        float l = noise.next (), r = noise.next ();
        engine->process (l, r, s, 1.0f, 44100.0, 4186.0f);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << n;
    }
    float largest = 0.0f;
    for (float v : engine->left.line.samples)
        largest = std::max (largest, std::abs (v));
    EXPECT_LT (largest, 100.0f);
}
