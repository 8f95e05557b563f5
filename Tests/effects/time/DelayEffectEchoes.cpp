/*
 * Measures the Delay by feeding it impulses, sines and noise and checking where echoes land and
 * how loud they are. Most tests drive the engine directly with a delay time in seconds and a mix
 * gain of 1, so the output is the wet signal alone and knob A has no effect. One test goes through
 * the slot to cover the step from knob, sync and tempo to delay time. The last one compares the
 * engine's run and single-sample paths on identical input. Expected levels come from the damping
 * filter, which scales an echo's first sample even when damping is 0.
 */
#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/slot/EffectSlotEngine.h"
#include "effects/time/DelayEffectEngines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
constexpr double rate = 48000.0;

EffectSlotSettings delaySettings (std::initializer_list<std::pair<char, float>> knobs)
{
    EffectSlotSettings s;
    s.type = 1;
    s.mix = 100.0f;
    s.macros = defaultEffectMacroValues (1);
    // The plain starting point is set before the caller's knobs, so a test can override either
    // value. Sync is derived after them because it depends on knob E.
    s.macro ('B') = 0.0f; // feedback 0
    s.macro ('C') = 0.0f; // damping 0: 20 kHz
    for (auto [letter, value] : knobs)
        s.macro (letter) = value;
    s.tempoSync = s.macro ('E') >= 50.0f ? 1 : 0;
    return normalizeEffectSlotSettings (s);
}

// Impulse response of the engine alone at full mix.
struct Response
{
    std::vector<float> left, right;
};

Response impulseResponse (const EffectSlotSettings& s, double time, int length, float inLeft = 1.0f,
                          float inRight = 1.0f)
{
    auto engine = std::make_unique<DelayEngine> ();
    engine->prepare (rate);
    Response r;
    for (int n = 0; n < length; ++n)
    {
        float l = n == 0 ? inLeft : 0.0f, rr = n == 0 ? inRight : 0.0f;
        // A mix gain of 1 leaves no dry signal, so sample n of the response holds just what the
        // engine plays n samples after the impulse.
        engine->process (l, rr, s, 1.0f, rate, time);
        r.left.push_back (l);
        r.right.push_back (rr);
    }
    return r;
}

int loudestIndex (const std::vector<float>& x)
{
    int best = 0;
    // The strict comparison keeps the earliest of equally loud samples.
    for (int i = 1; i < (int)x.size (); ++i)
        if (std::abs (x[(size_t)i]) > std::abs (x[(size_t)best]))
            best = i;
    return best;
}

// One-pole coefficient of the damping filter at a cutoff.
float dampingStep (float cutoff)
{
    return 1.0f - std::exp (-6.2831855f * cutoff / (float)rate);
}
} // namespace

TEST (DelayEffectEchoes, PlainEchoIsTheDampedDelayedInput)
{
    const auto s = delaySettings ({{'C', 0.0f}}); // damping 0: 20 kHz
    const auto r = impulseResponse (s, 0.25, 24000);
    // About 0.927 at 20 kHz, so even the brightest setting takes some 7 percent off the first
    // sample.
    const float a = dampingStep (20000.0f);
    // 0.25 s is 12000 samples; before that the output has to be exactly 0.
    for (int n = 0; n < 12000; ++n)
        ASSERT_EQ (r.left[(size_t)n], 0.0f) << n;
    EXPECT_FLOAT_EQ (r.left[12000], a);
    // The one-pole keeps 1 - a of its state per sample, so the echo decays as a, a(1 - a) and so
    // on: 0.927, then 0.068.
    EXPECT_FLOAT_EQ (r.left[12001], a * (1.0f - a));
    EXPECT_FLOAT_EQ (r.right[12000], a);

    // Full damping: 1500 Hz.
    const auto dark = impulseResponse (delaySettings ({{'C', 100.0f}}), 0.25, 12001);
    // At 1500 Hz the first sample drops to about 0.178; the rest of the echo is spread over later
    // samples.
    EXPECT_NEAR (dark.left[12000], dampingStep (1500.0f), 1e-6f);
}

TEST (DelayEffectEchoes, PingPongStartsLeftAndAlternates)
{
    const auto s = delaySettings ({{'D', 100.0f}, {'B', 0.0f}});
    const auto r = impulseResponse (s, 0.1, 15000, 1.0f, 0.0f);
    // The left-only impulse becomes 0.5 in the mono sum, and damping brings it to about 0.464.
    EXPECT_NEAR (r.left[4800], 0.5f * dampingStep (20000.0f), 1e-6f); // mono sum of the input
    // Sound reaches the right side by way of the feedback, so with feedback 0 that side stays
    // silent.
    for (float v : r.right)
        EXPECT_EQ (v, 0.0f);

    const auto fb = impulseResponse (delaySettings ({{'D', 100.0f}, {'B', 100.0f}}), 0.1, 15000, 1.0f, 0.0f);
    // Energy over a short window is used because each pass through the damping smears the echo
    // over more samples. A factor of 100 in energy is a factor of 10 in amplitude.
    auto energyAround = [] (const std::vector<float>& x, int centre)
    {
        float e = 0.0f;
        for (int i = centre - 2; i < centre + 200; ++i)
            e += x[(size_t)i] * x[(size_t)i];
        return e;
    };
    // At 0.1 s the echoes fall on multiples of 4800 samples: left, right, then left again.
    EXPECT_GT (energyAround (fb.left, 4800), 100.0f * energyAround (fb.right, 4800));
    EXPECT_GT (energyAround (fb.right, 9600), 100.0f * energyAround (fb.left, 9600));
    EXPECT_GT (energyAround (fb.left, 14400), 100.0f * energyAround (fb.right, 14400));
}

TEST (DelayEffectEchoes, NormalModeFeedsEachChannelBackIntoItself)
{
    const auto r = impulseResponse (delaySettings ({{'B', 100.0f}}), 0.1, 14500, 1.0f, 0.0f);
    EXPECT_GT (std::abs (r.left[9600 + 1]), 0.0f);
    for (float v : r.right)
        EXPECT_EQ (v, 0.0f);
    // The second echo has gone round once more through the feedback of 0.91.
    float first = 0.0f, second = 0.0f;
    // Whole echoes are summed instead of comparing peaks. The damping filter lowers the peak at
    // each pass but leaves the sum unchanged, so the ratio of the sums is the feedback gain
    // itself.
    for (int i = 4800; i < 9600; ++i)
        first += r.left[(size_t)i];
    for (int i = 9600; i < 14400; ++i)
        second += r.left[(size_t)i];
    EXPECT_NEAR (second / first, 0.91f, 0.01f);
}

TEST (DelayEffectEchoes, TapSectionPlaysFourTaps)
{
    // Tap mix 100, pattern 0, spread 0, density 1: taps at 0.5, 0.75, 1 and 1.5 times the delay.
    const auto s = delaySettings ({{'J', 100.0f}, {'K', 0.0f}, {'L', 0.0f}, {'M', 100.0f}});
    const double time = 0.2;
    const auto r = impulseResponse (s, time, 15000);
    const float a = dampingStep (20000.0f);
    // 0.2 s is 9600 samples, so the taps fall on 4800, 7200, 9600 and 14400.
    const int positions[] = {4800, 7200, 9600, 14400};
    for (int k = 0; k < 4; ++k)
    {
        // Each tap is 0.13 weaker than the one before: the gains are 0.28, 0.2436, 0.2072 and
        // 0.1708 before the factor 1.15. The third tap shares its place with the plain echo, so
        // its level also shows that a tap mix of 100 leaves that echo out.
        const float gain = (1.0f - 0.13f * (float)k) * 0.28f;
        EXPECT_NEAR (r.left[(size_t)positions[k]], a * gain * 1.15f, 1e-4f) << k;
    }
    EXPECT_NEAR (r.left[3000], 0.0f, 1e-6f);
}

TEST (DelayEffectEchoes, PitchHeadsAtZeroSemitonesDelayByHalfAWindow)
{
    // Pitch knob 50 = 0 semitones, pitch mix 100: the heads stand still and the
    // echo comes out W / 2 = 37.5 ms later.
    const auto s = delaySettings ({{'G', 50.0f}, {'H', 100.0f}, {'I', 0.0f}});
    const auto r = impulseResponse (s, 0.1, 8000);
    // The 75 ms window is 3600 samples at 48 kHz, so the echo moves from 4800 to 6600.
    EXPECT_EQ (loudestIndex (r.left), 4800 + 1800);
    // The level is that of an undivided echo: at this point one head carries the full weight and
    // the other adds nothing.
    EXPECT_NEAR (r.left[4800 + 1800], dampingStep (20000.0f), 1e-5f);
    EXPECT_NEAR (r.left[4800], 0.0f, 1e-6f);
}

TEST (DelayEffectEchoes, PitchUpAnOctaveShiftsASine)
{
    const auto s = delaySettings ({{'G', 100.0f}, {'H', 100.0f}, {'I', 0.0f}, {'C', 0.0f}});
    auto engine = std::make_unique<DelayEngine> ();
    engine->prepare (rate);
    const double hz = 500.0;
    std::vector<float> out;
    for (int n = 0; n < 24000; ++n)
    {
        float l = (float)std::sin (6.283185307179586 * hz * n / rate), r = l;
        engine->process (l, r, s, 1.0f, rate, 0.01);
        out.push_back (l);
    }
    // Count zero crossings over the last 0.25 s: an octave up doubles them.
    int crossings = 0;
    // The first 12000 samples are skipped so that the start of the delay and of the pitch heads is
    // not counted. An unshifted sine would give about 250 crossings here, the octave about 500.
    for (size_t i = 12001; i < out.size (); ++i)
        if ((out[i - 1] < 0.0f) != (out[i] < 0.0f))
            ++crossings;
    EXPECT_NEAR (crossings, 2 * (2 * 500) * 0.25, 20); // two crossings per period
}

TEST (DelayEffectEchoes, MixGainZeroPassesInputWhileRecording)
{
    const auto s = delaySettings ({});
    auto engine = std::make_unique<DelayEngine> ();
    engine->prepare (rate);
    float l = 0.7f, r = -0.3f;
    // A mix gain of 0 returns the input exactly, yet the sample still goes into the line, as the
    // echo below shows.
    engine->process (l, r, s, 0.0f, rate, 0.01);
    EXPECT_EQ (l, 0.7f);
    EXPECT_EQ (r, -0.3f);
    float echo = 0.0f;
    // The echo is due after 480 calls; the other 480 let the filter's decay finish so that the sum
    // is complete.
    for (int n = 1; n <= 960; ++n)
    {
        float x = 0.0f, y = 0.0f;
        engine->process (x, y, s, 1.0f, rate, 0.01);
        echo += x;
    }
    EXPECT_NEAR (echo, 0.7f, 1e-4f); // the damped echo sums to the input
}

TEST (DelayEffectEchoes, UnpreparedEngineIsSilentAndSafe)
{
    DelayEngine engine;
    float l = 0.5f, r = 0.5f;
    engine.process (l, r, delaySettings ({}), 1.0f, rate, 0.3);
    // Without storage there is nothing to play back, and at a gain of 1 no dry signal remains, so
    // the result is 0 rather than the input.
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
    std::vector<float> empty;
    int pos = 0;
    double phase = 0.0;
    // With an empty buffer the pitch stage hands its input back instead of indexing into it.
    EXPECT_EQ (engine.pitchShiftSample (0.25f, 12.0, empty, pos, phase), 0.25f);
}

TEST (DelayEffectEchoes, SlotPlacesTheEchoFromKnobATempoAndSync)
{
    struct Case
    {
        float a, e, bpm;
        int echoAt;
    };
    const Case cases[] = {
        {70.0f, 100.0f, 120.0f, 24000},  // "1/4" at 120 bpm: 0.5 s
        {100.0f, 100.0f, 120.0f, 96000}, // "1 bar": 2 s
        {0.0f, 0.0f, 120.0f, 960},       // free: 20 ms
        {100.0f, 0.0f, 120.0f, 48000},   // free: 1 s
        {50.0f, 0.0f, 60.0f, 24480},     // free: 510 ms, the tempo unused
    };
    for (const auto& c : cases)
    {
        auto slot = std::make_unique<EffectSlotEngine> ();
        slot->prepare (rate);
        const auto s = delaySettings ({{'A', c.a}, {'E', c.e}});
        std::vector<float> out;
        for (int n = 0; n < c.echoAt + 100; ++n)
        {
            float l = n == 0 ? 1.0f : 0.0f, r = l;
            slot->processSample (s, l, r, rate, c.bpm, 0.0f, nullptr);
            out.push_back (l);
        }
        // The slot's mix gain starts near 0, so the impulse itself comes through almost whole and
        // would otherwise win the search.
        out[0] = 0.0f; // the dry impulse
        EXPECT_EQ (loudestIndex (out), c.echoAt) << c.a << " " << c.e;
    }
}

// Runs of samples give, bit for bit, what the engine's step-by-step single
// sample gives, for the plain, tap, pitch and ping-pong settings, with knobs
// moving between runs and the lines wrapping (a low rate keeps the 6.5 s line short).
TEST (DelayEffectEchoes, RunsOfSamplesMatchSingleSamplesAcrossTheLinesEnd)
{
    constexpr double lowRate = 4000.0;
    const std::vector<std::vector<std::pair<char, float>>> cases = {
        {{'A', 0.0f}, {'B', 60.0f}},
        {{'A', 90.0f}, {'B', 70.0f}, {'D', 80.0f}, {'J', 100.0f}, {'K', 30.0f}, {'L', 80.0f}, {'M', 40.0f}},
        {{'A', 40.0f}, {'B', 50.0f}, {'G', 85.0f}, {'H', 60.0f}, {'I', 70.0f}},
        {{'A', 100.0f}, {'B', 80.0f}, {'D', 60.0f}, {'G', 20.0f}, {'H', 100.0f}, {'J', 50.0f}, {'L', 100.0f}},
    };
    // At 4 kHz the first case's 20 ms delay is 80 samples, shorter than the runs of 200 and 512.
    // Such a run has to read back samples it wrote itself.
    const int runs[] = {1, 64, 7, 200, 33, 512, 3};
    for (size_t c = 0; c < cases.size (); ++c)
    {
        auto runEngine = std::make_unique<DelayEngine> ();
        auto oneEngine = std::make_unique<DelayEngine> ();
        runEngine->prepare (lowRate);
        oneEngine->prepare (lowRate);
        kelvo::test::TestNoise noise;
        const int total = (int)(7.5 * lowRate); // past the end of the 6.5 s line
        int done = 0;
        for (int r = 0; done < total; ++r)
        {
            const int count = std::min (runs[r % (int)std::size (runs)], total - done);
            auto knobs = cases[c];
            // Damping takes a new value from 0 to 88 at each run, so the filter coefficient must
            // be picked up at the run's start by both paths.
            knobs.push_back ({'C', (float)(r % 9) * 11.0f});
            EffectSlotSettings s = delaySettings ({});
            for (auto [letter, value] : knobs)
                s.macro (letter) = value;
            // The default of knob E may have switched sync on; clearing it makes knob A set a free
            // time, and the settings are normalized again after the edits.
            s.tempoSync = 0;
            s = normalizeEffectSlotSettings (s);
            const double time = (double)delayTimeSeconds (s, 120.0f);
            std::vector<float> l ((size_t)count), rr ((size_t)count), gains ((size_t)count);
            for (int j = 0; j < count; ++j)
            {
                l[(size_t)j] = noise.next ();
                rr[(size_t)j] = noise.next ();
                // The gain changes at every sample and repeats after 101, out of step with the run
                // lengths.
                gains[(size_t)j] = (float)((done + j) % 101) / 100.0f;
            }
            // processRun overwrites its buffers, so the input for the single-sample engine is
            // copied first.
            std::vector<float> ol = l, orr = rr;
            runEngine->processRun (l.data (), rr.data (), gains.data (), count, s, lowRate, time);
            for (int j = 0; j < count; ++j)
            {
                oneEngine->processOne (ol[(size_t)j], orr[(size_t)j], s, gains[(size_t)j], lowRate, time);
                ASSERT_EQ (l[(size_t)j], ol[(size_t)j]) << "case " << c << " sample " << done + j;
                ASSERT_EQ (rr[(size_t)j], orr[(size_t)j]) << "case " << c << " sample " << done + j;
            }
            done += count;
        }
        // 30000 samples go into a line of about 26000, which leaves the index near 4000; without a
        // wrap it would be at 30000.
        EXPECT_LT (runEngine->lineLeft.writeIndex, (int)(1.5 * lowRate)) << "the line wrapped";
    }
}
