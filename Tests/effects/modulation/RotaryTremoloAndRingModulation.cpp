/*
 * Runs the rotary speaker, tremolo and ring modulator one sample at a time and compares their
 * output with closed-form expectations such as a pure delay, a known period or a sine. An engine
 * is prepared at the shared 48 kHz rate before its first sample, and process overwrites the left
 * and right values in place, so loops refill them where the input matters. The helpers feed a
 * constant 1, which turns the output into the gain or carrier itself. Some tests also read engine
 * fields such as rotor speed, shape or phase. The last test goes through the whole effect slot.
 */
#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "effects/modulation/RingModEffectEngines.h"
#include "effects/modulation/RotarySpeakerEffectEngines.h"
#include "effects/modulation/TremoloEffectEngines.h"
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
constexpr double twoPi = 6.283185307179586;
} // namespace

TEST (RotaryTremoloAndRingModulation, RotaryWithoutDepthIsTheInputDelayedHalfAMillisecond)
{
    const int delay = (int)std::lround (0.0005 * rate); // 24 samples
    for (float speed : {0.0f, 50.0f, 100.0f})
    {
        SCOPED_TRACE (speed);
        RotarySpeakerEngine rotary;
        rotary.prepare (rate);
        TestNoise noise;
        std::vector<float> input;
        for (int n = 0; n < 9600; ++n)
        {
            const float x = noise.next (), y = noise.next ();
            input.push_back (x);
            input.push_back (y);
            float l = x, r = y;
            rotary.process (l, r, speed, 0.0f, 1.0f);
            // Input is stored interleaved, so frame n sits at 2n and 2n + 1: at n = 30 the left
            // output must equal element 12. The first 24 frames must be silent, which also
            // requires an empty delay line after prepare.
            const float expectedL = n >= delay ? input[(size_t)(2 * (n - delay))] : 0.0f;
            const float expectedR = n >= delay ? input[(size_t)(2 * (n - delay) + 1)] : 0.0f;
            ASSERT_NEAR (l, expectedL, 2e-5f) << n;
            ASSERT_NEAR (r, expectedR, 2e-5f) << n;
        }
    }
}

TEST (RotaryTremoloAndRingModulation, RotorsGlideToAStopWithTheSlowTimeConstants)
{
    RotarySpeakerEngine rotary;
    rotary.prepare (rate);
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < (int)(5 * rate); ++n)
        rotary.process (l, r, 100.0f, 100.0f, 1.0f);
    const float hornRunning = rotary.hornSpeed, drumRunning = rotary.drumSpeed;
    EXPECT_NEAR (hornRunning, 7.0f, 0.01f);
    EXPECT_NEAR (drumRunning, 2.0f, 0.2f);
    // Speed 0: after one slow time constant (0.7 s horn, 2.2 s drum) 1/e is left.
    for (int n = 0; n < (int)(0.7 * rate); ++n)
        rotary.process (l, r, 0.0f, 100.0f, 1.0f);
    // From a running speed of 7 the horn should be near 7 x 0.368 = 2.58 after 0.7 s. Starting
    // from the measured speed instead of 7 keeps the small error left by the run-up out of this
    // check.
    EXPECT_NEAR (rotary.hornSpeed, hornRunning * std::exp (-1.0f), 0.01f);
}

namespace
{
// Lengths in samples between rising crossings of the tremolo's gain through
// its middle, for a constant input.
std::vector<int> tremoloPeriods (float a, float e, float bpm, int samples)
{
    TremoloEngine tremolo;
    tremolo.prepare (rate);
    const auto s = knobsOf (8, {{'A', a}, {'B', 100.0f}, {'C', 0.0f}, {'D', 0.0f}, {'E', e}});
    std::vector<int> crossings;
    float previous = 1.0f;
    for (int n = 0; n < samples; ++n)
    {
        float l = 1.0f, r = 1.0f;
        tremolo.process (l, r, s, 1.0f, rate, bpm);
        // The first 0.3 s are skipped so that the knob glides don't distort a period. Requiring
        // the previous sample below 0.5 and this one at or above it counts a cycle once, on its
        // way up.
        if (n > (int)(0.3 * rate) && previous < 0.5f && l >= 0.5f)
            crossings.push_back (n);
        previous = l;
    }
    std::vector<int> periods;
    // N crossings give N - 1 lengths. Starting at 1 also leaves the result empty when there are no
    // crossings or just one.
    for (size_t i = 1; i < crossings.size (); ++i)
        periods.push_back (crossings[i] - crossings[i - 1]);
    return periods;
}
} // namespace

TEST (RotaryTremoloAndRingModulation, TremoloRateFollowsTheTempoOrRunsFree)
{
    const struct
    {
        float a, e, bpm;
        // Synced entries are beats x 60 / bpm, so a sixth of a beat at 90 bpm is 0.111 s. Free
        // entries are 1 / (0.05 x 300^(A/100)), which gives 0.87 Hz at A 50. E 50 and E 49.9 sit
        // on either side of the switch between the two modes.
        double periodSeconds;
    } cases[] = {
        {0.0f, 100.0f, 120.0f, 0.5 / 6.0}, // synced "1/16T": 1/6 beat
        {0.0f, 50.0f, 90.0f, (60.0 / 90.0) / 6.0},
        {70.0f, 100.0f, 120.0f, 0.5},        // "1/4": one beat
        {100.0f, 100.0f, 120.0f, 2.0},       // "1 bar": four beats
        {100.0f, 49.9f, 120.0f, 1.0 / 15.0}, // free, 15 Hz
        {50.0f, 0.0f, 120.0f, 1.0 / (0.05 * std::sqrt (300.0))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message () << "A " << c.a << " E " << c.e);
        // After the skipped 0.3 s this leaves 3.5 periods plus 0.1 s, enough for three rising
        // crossings wherever the cycle starts, and so for two lengths.
        const int samples = (int)(rate * (0.4 + 3.5 * c.periodSeconds));
        const auto periods = tremoloPeriods (c.a, c.e, c.bpm, samples);
        // Without this check the loop below would pass on an empty list.
        ASSERT_GE (periods.size (), 2u);
        // The 32-bit knob glide settles within a few thousandths of a percent.
        const double tolerance = std::max (1.5, 2e-4 * c.periodSeconds * rate);
        // Crossings fall on whole samples, so a length can be off by one even at a perfect rate;
        // hence the floor of 1.5. The relative part takes over above 7500 samples: a 2 s period of
        // 96000 samples may differ by 19.2.
        for (int p : periods)
            EXPECT_NEAR (p, c.periodSeconds * rate, tolerance);
    }
}

TEST (RotaryTremoloAndRingModulation, TremoloShapeChangeCrossfadesOverAbout15Milliseconds)
{
    const auto sine = knobsOf (8, {{'A', 40.0f}, {'B', 100.0f}, {'C', 0.0f}, {'D', 0.0f}, {'E', 0.0f}});
    auto saw = sine;
    saw.macro ('D') = 100.0f;

    // All three get the same rate knobs and the same number of samples, so their cycles stay
    // aligned and any difference between them comes from the shape alone.
    TremoloEngine switching, stayingSine, alwaysSaw;
    for (auto* t : {&switching, &stayingSine, &alwaysSaw})
        t->prepare (rate);
    float l = 0.0f, r = 0.0f;
    const int before = (int)(0.3 * rate);
    for (int n = 0; n < before; ++n)
    {
        l = r = 1.0f;
        switching.process (l, r, sine, 1.0f, rate, 120.0f);
        l = r = 1.0f;
        stayingSine.process (l, r, sine, 1.0f, rate, 120.0f);
        l = r = 1.0f;
        alwaysSaw.process (l, r, saw, 1.0f, rate, 120.0f);
    }
    double nearSine = 0.0, nearSaw = 0.0;
    for (int n = 0; n < (int)(0.3 * rate); ++n)
    {
        // x is a throwaway right channel; only the left outputs are compared.
        float a = 1.0f, b = 1.0f, c = 1.0f, x = 0.0f;
        switching.process (a, x, saw, 1.0f, rate, 120.0f);
        stayingSine.process (b, x, sine, 1.0f, rate, 120.0f);
        alwaysSaw.process (c, x, saw, 1.0f, rate, 120.0f);
        if (n < (int)(0.001 * rate))
            nearSine = std::max (nearSine, (double)std::abs (a - b));
        if (n > (int)(0.2 * rate))
            nearSaw = std::max (nearSaw, (double)std::abs (a - c));
        // At sample 720 the engine must already report the new shape, whatever remains of the
        // fade.
        if (n == (int)(0.015 * rate))
        {
            EXPECT_EQ (switching.shape, 4);
        }
    }
    EXPECT_LT (nearSine, 0.1); // 1 ms after the change the sine still dominates
    EXPECT_LT (nearSaw, 1e-3); // after 200 ms only the falling saw is left
    EXPECT_GT (std::abs (switching.shapeFade), 0.0f);
}

TEST (RotaryTremoloAndRingModulation, TremoloAtFullWidthWithoutDepthSettlesAtUnityGain)
{
    TremoloEngine tremolo;
    tremolo.prepare (rate);
    const auto s = knobsOf (8, {{'B', 0.0f}, {'C', 100.0f}});
    float l = 1.0f, r = 1.0f;
    for (int n = 0; n < (int)rate; ++n)
    {
        l = r = 1.0f;
        tremolo.process (l, r, s, 1.0f, rate, 120.0f);
    }
    EXPECT_NEAR (l, 1.0f, 1e-5f);
    EXPECT_NEAR (r, 1.0f, 1e-5f);
}

namespace
{
// The carrier itself: the ring modulator's output for a constant input of 1.
std::vector<float> ringCarrier (const EffectSlotSettings& s, float lastNoteHz, int samples)
{
    // The output equals the carrier only while B is 0, because drive bends the product through
    // tanh. Callers therefore capture it with B at 0.
    RingModEngine ring;
    ring.prepare (rate);
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
    {
        float l = 1.0f, r = 1.0f;
        ring.process (l, r, s, 1.0f, lastNoteHz);
        out.push_back (l);
    }
    return out;
}

double worstSineDeviation (const std::vector<float>& carrier, double frequency)
{
    double worst = 0.0;
    // The reference sine starts at phase 0 with the first sample, so a wrong frequency builds up:
    // 0.01 Hz off is about 0.006 rad after 4800 samples, already beyond a 1e-3 limit.
    for (size_t n = 0; n < carrier.size (); ++n)
        worst = std::max (worst, std::abs ((double)carrier[n] - std::sin (twoPi * frequency * (double)n / rate)));
    return worst;
}
} // namespace

TEST (RotaryTremoloAndRingModulation, RingModWithoutDriveIsThePlainProduct)
{
    const auto s = knobsOf (9, {{'A', 50.0f}, {'B', 0.0f}, {'C', 0.0f}, {'D', 0.0f}, {'E', 0.0f}});
    const int samples = 4800;
    const auto carrier = ringCarrier (s, 0.0f, samples);
    EXPECT_LT (worstSineDeviation (carrier, 200.0), 1e-3); // 20 x 100^0.5 Hz

    RingModEngine ring;
    ring.prepare (rate);
    TestNoise noise;
    for (int n = 0; n < samples; ++n)
    {
        const float x = noise.next ();
        float l = x, r = x;
        ring.process (l, r, s, 1.0f, 0.0f);
        // Exact equality works because both engines start from the same phase and the undriven
        // path is a single float multiplication.
        ASSERT_EQ (l, carrier[(size_t)n] * x) << n;
    }
}

TEST (RotaryTremoloAndRingModulation, RingModFullDriveIsTanhOfFiveTimesTheProduct)
{
    auto s = knobsOf (9, {{'A', 50.0f}, {'B', 0.0f}, {'C', 0.0f}, {'D', 0.0f}, {'E', 0.0f}});
    const auto carrier = ringCarrier (s, 0.0f, 2000);
    // Raised only after the carrier has been captured undriven. The new engine starts with full
    // drive, so the comparison allows no settling time.
    s.macro ('B') = 100.0f;
    RingModEngine ring;
    ring.prepare (rate);
    for (int n = 0; n < 2000; ++n)
    {
        float l = 0.7f, r = 0.7f;
        ring.process (l, r, s, 1.0f, 0.0f);
        ASSERT_NEAR (l, std::tanh (5.0f * carrier[(size_t)n] * 0.7f), 1e-6f) << n;
    }
}

TEST (RotaryTremoloAndRingModulation, RingModRatioModeRunsAHarmonicOfTheLastNote)
{
    const struct
    {
        float a, note;
        // The harmonic is 1 + round(15 x A / 100), so A runs from the note itself to its 16th
        // harmonic.
        double frequency;
    } cases[] = {
        {100.0f, 220.0f, 16.0 * 220.0},
        {0.0f, 330.0f, 330.0},
        {20.0f, 0.0f, 4.0 * 110.0},   // no note yet: 110 Hz; 15 x 0.2 = 3 -> harmonic 4
        {50.0f, 100.0f, 9.0 * 100.0}, // 7.5 rounds away from zero to 8 -> harmonic 9
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.a);
        const auto s = knobsOf (9, {{'A', c.a}, {'B', 0.0f}, {'C', 0.0f}, {'E', 50.0f}});
        EXPECT_LT (worstSineDeviation (ringCarrier (s, c.note, 2400), c.frequency), 2e-3);
    }
}

TEST (RotaryTremoloAndRingModulation, RingModCarrierPhaseSurvivesPrepare)
{
    RingModEngine ring;
    ring.prepare (rate);
    const auto s = knobsOf (9, {{'E', 0.0f}});
    float l = 1.0f, r = 1.0f;
    // Moves the phase away from its starting value, so that a reset in prepare would show.
    for (int n = 0; n < 123; ++n)
        ring.process (l, r, s, 1.0f, 0.0f);
    const double phase = ring.carrierPhase;
    ring.prepare (rate);
    EXPECT_EQ (ring.carrierPhase, phase);
    // A rate of zero is replaced by 1, which keeps divisions by the sample rate finite.
    ring.prepare (0.0);
    EXPECT_EQ (ring.sampleRate, 1.0);
}

TEST (RotaryTremoloAndRingModulation, DeviceChangeLeavesTheOutputBitIdentical)
{
    for (uint32_t type : {7u, 8u, 9u})
    {
        SCOPED_TRACE (type);
        std::vector<std::vector<float>> runs;
        for (int device : {0, 1, 3})
        {
            // A new slot and a new noise source for each device give every run the same start and
            // input, leaving the device number as the only difference.
            auto slot = std::make_unique<EffectSlotEngine> ();
            slot->prepare (rate);
            auto s = knobsOf (type, {{'A', 60.0f}, {'B', 80.0f}}, 30.0f);
            s.device = device;
            TestNoise noise;
            std::vector<float> out;
            for (int n = 0; n < 4800; ++n)
            {
                float l = noise.next (), r = noise.next ();
                slot->processSample (s, l, r, rate, 120.0f, 261.6f, nullptr);
                out.push_back (l);
                out.push_back (r);
            }
            runs.push_back (out);
        }
        // Vector equality compares every sample of both channels without tolerance, with device 0
        // as the reference.
        EXPECT_EQ (runs[1], runs[0]);
        EXPECT_EQ (runs[2], runs[0]);
    }
}
