/*
 * Compares the built-in phaser, flanger and reverb with results worked out by hand or by a small
 * reference model. Settings such as depth zero make the expected output exactly computable. Other
 * cases cover mix zero, effects used before prepare, and sample rates so low that delay lines
 * shrink to almost nothing. Some checks read the effects' public buffers and tuning values
 * directly, so changing how those are laid out affects these tests too.
 */
#include <gtest/gtest.h>

#include "effects/builtin/BuiltInFlanger.h"
#include "effects/builtin/BuiltInPhaser.h"
#include "effects/builtin/BuiltInReverb.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
constexpr double pi = 3.141592653589793;
// Depends only on the index, so a test can recompute any sample without keeping generator state.
// The magnitude stays within 0.5 + 0.3 = 0.8.
float noiseAt (int n)
{
    return (float)std::sin (n * 1.7) * 0.5f + (float)std::sin (n * 0.31) * 0.3f;
}
} // namespace

TEST (BuiltInEffects, PhaserAtDepthZeroIsSixAllpassesAt200Hz)
{
    const double sr = 44100.0;
    BuiltInPhaser phaser;
    const double t = std::tan (pi * 200.0 / sr);
    // First-order allpass coefficient for a 200 Hz corner: t is about 0.01425, which gives a of
    // about -0.9719.
    const double a = (t - 1.0) / (t + 1.0);
    double s[6]{};
    for (int n = 0; n < 500; ++n)
    {
        const float x = noiseAt (n);
        double y = x;
        for (double& st : s)
        {
            // One state value per stage is enough in this form. The state must be updated from the
            // stage's input and new output before y is passed on to the next stage.
            const double out = a * y + st;
            st = y - a * out;
            y = out;
        }
        float l = x, r = x;
        phaser.process (l, r, 0.5, 0.0f, 1.0f, sr);
        ASSERT_FLOAT_EQ (l, (float)y) << n;
        ASSERT_FLOAT_EQ (r, (float)y) << n;
    }
    // With mix 0 the input must come back exactly, even though the filters still hold state from
    // the loop.
    float l = 0.3f, r = -0.2f;
    phaser.process (l, r, 0.5, 0.0f, 0.0f, sr);
    EXPECT_EQ (l, 0.3f);
    EXPECT_EQ (r, -0.2f);
}

TEST (BuiltInEffects, PhaserLfoWrapsOnce)
{
    BuiltInPhaser phaser;
    // At 7 Hz a cycle lasts 44100 / 7 = 6300 samples, so 10000 samples make about 1.59 cycles and
    // cross the wrap point once.
    for (int n = 0; n < 10000; ++n)
    {
        float l = 0.0f, r = 0.0f;
        phaser.process (l, r, 7.0, 1.0f, 0.5f, 44100.0);
        ASSERT_LE (phaser.lfoPhase, 2.0 * pi);
        ASSERT_GE (phaser.lfoPhase, 0.0);
    }
}

TEST (BuiltInEffects, FlangerAtDepthZeroIsAFixedOneMillisecondDelay)
{
    const double sr = 48000.0; // 1 ms = 48 samples exactly
    auto flanger = std::make_unique<BuiltInFlanger> ();
    flanger->prepare (sr);
    // 960 samples are 20 ms at 48 kHz.
    ASSERT_EQ (flanger->bufferLeft.size (), 960u);
    std::vector<float> in, out;
    for (int n = 0; n < 400; ++n)
    {
        // The right channel gets the negated input, so its expected output is the negated left one
        // and a mix-up of the channels would fail.
        float l = noiseAt (n), r = -noiseAt (n);
        in.push_back (l);
        flanger->process (l, r, 1.3, 0.0f, 0.5f, sr);
        out.push_back (l);
        // The first 48 outputs see a still silent delay line, so only the dry half is expected
        // there.
        const float delayed = n >= 48 ? in[(size_t)n - 48] : 0.0f;
        ASSERT_NEAR (l, 0.5f * delayed + 0.5f * in[(size_t)n], 1e-6f) << n;
        ASSERT_NEAR (r, -(0.5f * delayed + 0.5f * in[(size_t)n]), 1e-6f) << n;
    }
}

TEST (BuiltInEffects, FlangerUnpreparedOrTinyPassesSafely)
{
    BuiltInFlanger flanger;
    float l = 0.4f, r = 0.1f;
    flanger.process (l, r, 1.0, 1.0f, 1.0f, 48000.0);
    EXPECT_EQ (l, 0.4f);
    EXPECT_EQ (r, 0.1f);

    // 20 ms at 20 Hz is 0.4 of a sample, yet the buffer must still hold one.
    flanger.prepare (20.0); // one sample
    ASSERT_EQ (flanger.bufferLeft.size (), 1u);
    for (int n = 0; n < 50; ++n)
    {
        float x = 0.5f, y = 0.5f;
        flanger.process (x, y, 1.0, 1.0f, 1.0f, 20.0);
        ASSERT_TRUE (std::isfinite (x) && std::isfinite (y));
    }
}

TEST (BuiltInEffects, ReverbTuningFollowsSizeAndDecay)
{
    auto reverb = std::make_unique<BuiltInReverb> ();
    reverb->prepare (44100.0);
    EXPECT_EQ (reverb->combBuffers[0].size (), (size_t)(2 * 0.0297 * 44100.0)); // 2619
    // The nominal comb delay is 0.0297 * 44100 = 1309.77 samples. Size 0 gives 0.55 of it, 720
    // after truncation; size 100 gives 1.5 times, 1964, which still fits the 2619-sample buffer.
    reverb->retune (0.0f, 2.0f);
    EXPECT_EQ (reverb->combLength[0], 720);
    // The gain makes the loop fall to 0.001, or -60 dB, over the decay time: 2 s is 88200 samples,
    // so a 720-sample pass keeps about 0.945.
    EXPECT_FLOAT_EQ (reverb->combGain[0], (float)std::pow (0.001, 720.0 / 88200.0));
    reverb->retune (100.0f, 2.0f);
    EXPECT_EQ (reverb->combLength[0], 1964);
    EXPECT_EQ (reverb->allpassLength[1], (int)(44100.0 * 0.0017 * 1.5));
    reverb->retune (50.0f, 0.05f); // decays below 0.2 s count as 0.2 s
    EXPECT_FLOAT_EQ (reverb->combGain[3], (float)std::pow (0.001, reverb->combLength[3] / (0.2 * 44100.0)));
}

TEST (BuiltInEffects, ReverbAddsWetOnTopOfFullDry)
{
    auto reverb = std::make_unique<BuiltInReverb> ();
    reverb->prepare (44100.0);
    auto twin = std::make_unique<BuiltInReverb> ();
    twin->prepare (44100.0);
    float energy = 0.0f;
    for (int n = 0; n < 6000; ++n)
    {
        const float x = noiseAt (n), y = -0.5f * noiseAt (n + 9);
        float l = x, r = y;
        reverb->process (l, r, 40.0f, 1.5f, 0.0f);
        ASSERT_EQ (l, x) << n;
        ASSERT_EQ (r, y) << n;

        float wl = x, wr = y;
        twin->process (wl, wr, 40.0f, 1.5f, 0.5f);
        // The dry signal stays at full level, so subtracting the input leaves just the wet part.
        energy += (wl - x) * (wl - x);
    }
    EXPECT_GT (energy, 1.0f);
    // The combs kept running at mix 0: both reverbs hold the same state.
    EXPECT_EQ (reverb->combBuffers[3], twin->combBuffers[3]);
}

TEST (BuiltInEffects, ReverbAtTinyOrZeroRatesPassesThrough)
{
    for (double sr : {0.0, 100.0, 290.0, 400.0})
    {
        auto reverb = std::make_unique<BuiltInReverb> ();
        reverb->prepare (sr);
        for (int n = 0; n < 200; ++n)
        {
            float l = 0.5f, r = -0.5f;
            reverb->process (l, r, 100.0f, 3.0f, 1.0f);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << sr;
            // Twice the 0.0017 s allpass time is one sample at about 294 Hz: 290 Hz gives 0.99 and
            // 400 Hz gives 1.36. Below that the input must return unchanged; 400 Hz only has to
            // stay finite.
            if (sr < 294.0)
            {
                ASSERT_EQ (l, 0.5f) << sr;
                ASSERT_EQ (r, -0.5f) << sr;
            }
        }
    }
    BuiltInReverb unprepared;
    float l = 0.2f, r = 0.3f;
    unprepared.process (l, r, 50.0f, 2.0f, 1.0f);
    EXPECT_EQ (l, 0.2f);
    EXPECT_EQ (r, 0.3f);
}
