// The Creative engines against their rules: the evolution ramp and its draw order,
// the resonator's base pitch from the played note, the motion modulator, and the
// fixed paths of the motion engines.
#include "effects/ToneEngineTestSupport.h"
#include "effects/creative/CreativeEffectEngines.h"
#include "effects/primitives/XorshiftRandom.h"
#include "engine/VoiceActivitySnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 44100.0;

std::unique_ptr<CreativeEffectEngines> preparedCreative ()
{
    auto c = std::make_unique<CreativeEffectEngines> ();
    c->prepare (rate);
    return c;
}

// Renders `samples` of reproducible noise (left and right interleaved).
std::vector<float> render (int device, const EffectSlotSettings& s, const VoiceActivitySnapshot* activity,
                           int samples = 8000, float mix = 1.0f)
{
    // Engines and noise are new on every call, so two renders get the same input from the same
    // starting state. The exact comparisons of whole renders below depend on this.
    auto creative = preparedCreative ();
    EffectProcessContext context;
    context.sampleRate = rate;
    context.activity = activity;
    Noise noise;
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
    {
        float l = 0.5f * noise.next (), r = 0.5f * noise.next ();
        creative->process (device, l, r, s, mix, context);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

// One held note at full velocity with no note-on or release set, so only the frequency varies
// between the tests that use it.
VoiceActivitySnapshot voiceAt (float hz)
{
    VoiceActivitySnapshot a;
    a.heldVoiceCount = 1;
    a.newestFrequency = hz;
    a.newestVelocity = 1.0f;
    return a;
}

// A test-side copy of the generator rule, for the expected draws.
struct Draws
{
    // Each call moves the state on, so the sequence of calls has to match the engine's draw for
    // draw. The state must not be 0, since shifts and exclusive-ors would keep it there.
    uint32_t state;
    float bipolar ()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Divides by the largest 32-bit value, so the result runs from just above -1 up to 1.
        return 2.0f * (float)((double)state / 4294967295.0) - 1.0f;
    }
};
} // namespace

TEST (EvolutionRamp, ACycleLastsTwoToThirtySecondsAndMorphsWithASmoothstep)
{
    EvolutionRamp ramp;
    ramp.sampleRate = 1024.0; // 1 / (2 s x 1024) is exact
    // Cleared by hand, so that finding it set later proves advance did it.
    ramp.cycleEnded = false;
    float halfway = -1.0f;
    for (int n = 1; n <= 2048; ++n)
    {
        const float m = ramp.advance (0.0f);
        if (n == 1024)
            halfway = m;
        // The flag may rise only on sample 2048, which is 2 s x 1024, so every earlier sample must
        // find it clear.
        if (n < 2048)
        {
            ASSERT_FALSE (ramp.cycleEnded) << n;
        }
    }
    EXPECT_TRUE (ramp.cycleEnded);
    EXPECT_FLOAT_EQ (halfway, 0.5f); // 0.5^2 x (3 - 1)

    EvolutionRamp slow;
    slow.sampleRate = 1024.0;
    slow.cycleEnded = false;
    int ended = 0;
    // The limit of 31000 lies just beyond the expected 30720, so a ramp that never ends leaves
    // ended at 0 and fails instead of looping forever. One sample of tolerance is allowed because
    // 1 / 30720 has no exact binary form.
    for (int n = 1; n <= 31000 && ended == 0; ++n)
    {
        slow.advance (100.0f);
        if (slow.cycleEnded)
            ended = n;
    }
    EXPECT_NEAR (ended, 30 * 1024, 1);
}

TEST (EvolvingResonator, NewTargetsDrawInTheirOrderFromTheFixedSeed)
{
    auto creative = preparedCreative ();
    auto& e = creative->evolvingResonator;
    const float a = 0.6f;
    e.newTargets (a);
    const auto first = e.toTargets;
    // The expected draws start from the seed itself, so the engine must not have drawn anything
    // between prepare and the first newTargets.
    Draws d{0x91E10DA5u};
    const float spread = 0.7f * a + 0.3f;
    for (int i = 0; i < 6; ++i)
    {
        const auto k = (size_t)i;
        const float t = (float)i / 5.0f;
        // Partial 0 gets narrower ranges for detune, level, decay and pan, but not for damping.
        // With a = 0.6 its detune stays within 0.025 x 0.7 x 0.12 = 0.0021, while partial 5 may
        // reach 0.14 x 0.7 = 0.098.
        const float calm = i == 0;
        // The five draws per partial come in the order detune, level, decay, damping, pan.
        // Swapping two of these checks would hand each the other's random number.
        EXPECT_FLOAT_EQ (first.detune[k],
                         d.bipolar () * (0.115f * t + 0.025f) * (0.75f * a + 0.25f) * (calm ? 0.12f : 1.0f));
        EXPECT_FLOAT_EQ (first.level[k], d.bipolar () * (0.62f * t + 0.18f) * spread * (calm ? 0.3f : 1.0f));
        EXPECT_FLOAT_EQ (first.decay[k], d.bipolar () * (0.55f * t + 0.2f) * spread * (calm ? 0.45f : 1.0f));
        EXPECT_FLOAT_EQ (first.damping[k], d.bipolar () * (0.42f * t + 0.16f) * spread);
        EXPECT_FLOAT_EQ (first.pan[k], d.bipolar () * (0.55f * t + 0.2f) * spread * (calm ? 0.35f : 1.0f));
        // A fresh engine starts its first cycle from zero offsets.
        EXPECT_EQ (e.fromTargets.detune[k], 0.0f);
    }
    // The next cycle starts from the set just reached.
    e.newTargets (a);
    // Handing the old targets over as the new start keeps the values continuous from one cycle to
    // the next.
    EXPECT_EQ (e.fromTargets.level, first.level);
    EXPECT_NE (e.toTargets.level, first.level);
}

TEST (EvolvingDiffusion, NewTargetsDrawInTheirOrderFromTheFixedSeed)
{
    auto creative = preparedCreative ();
    auto& e = creative->evolvingDiffusion;
    const float a = 1.0f;
    e.newTargets (a);
    Draws d{0x91E10DA5u};
    // Three draws per line, 18 in all, come before the single draws for damping and level, which
    // are therefore numbers 19 and 20.
    for (int i = 0; i < 6; ++i)
    {
        const auto k = (size_t)i;
        EXPECT_FLOAT_EQ (e.toTargets.lengthLeft[k], d.bipolar () * (0.2f + 0.055f * (float)i));
        EXPECT_FLOAT_EQ (e.toTargets.coefficient[k], d.bipolar () * (0.045f + 0.018f * (float)i));
        EXPECT_FLOAT_EQ (e.toTargets.lengthRight[k], d.bipolar () * (0.15f + 0.05f * (float)i));
    }
    EXPECT_FLOAT_EQ (e.toTargets.damping, d.bipolar () * 0.52f);
    EXPECT_FLOAT_EQ (e.toTargets.level, d.bipolar () * 0.28f);
}

TEST (EvolvingEngines, NoEvolutionAmountMeansNoEvolution)
{
    // With F 0 every evolving value is 0, so the cycle length cannot matter.
    for (int device : {0, 4})
    {
        auto s = knobs ({{'F', 0.0f}, {'G', 0.0f}});
        // 66150 samples are 1.5 s, less than even the shortest cycle of 2 s. The ramps still part
        // clearly: by the end one has covered 75 percent of its cycle and the other, at 30 s, only
        // 5.
        const auto fast = render (device, s, nullptr, 3 * 44100 / 2);
        s.macro ('G') = 100.0f;
        const auto slow = render (device, s, nullptr, 3 * 44100 / 2);
        EXPECT_EQ (fast, slow) << device;
        // With an amount the two cycle lengths wander differently.
        s.macro ('F') = 100.0f;
        const auto evolvingSlow = render (device, s, nullptr, 3 * 44100 / 2);
        s.macro ('G') = 0.0f;
        const auto evolvingFast = render (device, s, nullptr, 3 * 44100 / 2);
        EXPECT_NE (evolvingFast, evolvingSlow) << device;
    }
}

TEST (EvolvingResonator, WithNoHeldVoiceTheNoteTrackedBaseIs110Hz)
{
    const auto s = knobs ({{'H', 100.0f}, {'I', 0.0f}});
    const auto none = render (0, s, nullptr);
    const auto at110 = voiceAt (110.0f);
    EXPECT_EQ (none, render (0, s, &at110));
    const auto tooLow = voiceAt (20.0f); // 20 Hz and below count as no voice
    EXPECT_EQ (none, render (0, s, &tooLow));
    // A slightly different note must change the sound. Without this check the equalities above
    // would also hold if the note were ignored.
    const auto at111 = voiceAt (111.0f);
    EXPECT_NE (none, render (0, s, &at111));
}

TEST (EvolvingResonator, FullNoteTrackTunesTheBaseToTheHeldNote)
{
    // A held A4 with full tracking and Tune at 0 against no tracking with Tune at
    // 100 (55 x 8 = 440 Hz): the same base, so the same sound.
    const auto a4 = voiceAt (440.0f);
    // Exact equality needs both routes to reach the same base bit for bit, and Tune to have no
    // influence once tracking is full.
    const auto tracked = render (0, knobs ({{'A', 0.0f}, {'H', 100.0f}, {'I', 0.0f}}), &a4);
    const auto tuned = render (0, knobs ({{'A', 100.0f}, {'H', 0.0f}, {'I', 0.0f}}), nullptr);
    EXPECT_EQ (tracked, tuned);
}

TEST (CreativeEngines, AMissingSnapshotCountsAsNoHeldVoice)
{
    const VoiceActivitySnapshot silence{};
    for (int device = 0; device < 6; ++device)
    {
        const auto s = knobs ({}, 100.0f);
        EXPECT_EQ (render (device, s, nullptr, 3000), render (device, s, &silence, 3000)) << device;
    }
}

TEST (MotionModulator, ZeroAmountGivesExactlyZeroWhileItsStateRuns)
{
    MotionModulator m;
    m.prepare (rate);
    auto activity = voiceAt (440.0f);
    // Note-ons and releases alternate every 350 samples, so the zero output is tested with events
    // arriving as well.
    for (int n = 0; n < 5000; ++n)
    {
        activity.noteOnThisBlock = (uint8_t)(n % 700 == 0);
        activity.allReleasedThisBlock = (uint8_t)(n % 700 == 350);
        ASSERT_EQ (m.next (100.0f, 0.0f, activity), 0.0f);
    }
    // The motion keeps running underneath, so raising the amount later joins it in progress rather
    // than at its start.
    EXPECT_NE (m.phase, 0.0);
    EXPECT_NE (m.randomLevel, 0.0f);
}

TEST (MotionModulator, NoteEventsPushTheEventLevelThatThenDecays)
{
    MotionModulator m;
    m.prepare (rate);
    auto activity = voiceAt (440.0f);
    activity.newestVelocity = 0.5f;
    activity.noteOnThisBlock = 1;
    m.next (0.0f, 100.0f, activity);
    // The note sets the level to 0.5 x 0.35 + 0.65 = 0.825, and the decay already applies within
    // the same call, giving about 0.8243.
    EXPECT_FLOAT_EQ (m.eventLevel, (0.5f * 0.35f + 0.65f) * 0.9992f);
    // Left set, the flag would count as a new note on each call and the level would never decay.
    activity.noteOnThisBlock = 0;
    for (int n = 0; n < 1250; ++n)
        m.next (0.0f, 100.0f, activity);
    // 1251 decays in total, the first call included, leave about 0.303. The tolerance covers float
    // rounding over that many steps.
    EXPECT_NEAR (m.eventLevel, (0.5f * 0.35f + 0.65f) * std::pow (0.9992f, 1251.0f), 1e-4f);
    activity.allReleasedThisBlock = 1;
    m.next (0.0f, 100.0f, activity);
    // The level was still about 0.3 before the release, so the release has to take it below zero
    // in a single call.
    EXPECT_LT (m.eventLevel, 0.0f);
}

TEST (FeedbackMatrix, WithoutFeedbackOrCrossEachLineEchoesOnce)
{
    auto creative = preparedCreative ();
    EffectProcessContext context;
    context.sampleRate = rate;
    // A 0: 40 ms base; B 0, I 0: no recirculation; D 50: plain rows; F 0: no motion;
    // C 0: 18 kHz damping; E 0: mono output.
    const auto s = knobs (
        {{'A', 0.0f}, {'B', 0.0f}, {'C', 0.0f}, {'D', 50.0f}, {'E', 0.0f}, {'F', 0.0f}, {'H', 0.0f}, {'I', 0.0f}});
    std::vector<float> out;
    for (int n = 0; n < 12000; ++n)
    {
        // The impulse enters on the left only, so lines fed from the right stay silent.
        float l = n == 0 ? 1.0f : 0.0f, r = 0.0f;
        creative->process (1, l, r, s, 1.0f, context);
        out.push_back (l);
    }
    // Line 0 (40 ms) and line 2 (x 1.667) carry the left input; nothing before or long after.
    const int first = (int)(0.04 * rate), third = (int)(0.04 * 1.667 * rate);
    for (int n = 1; n < first - 3; ++n)
        ASSERT_EQ (out[(size_t)n], 0.0f) << n;
    // The search windows start 3 samples early and end 9 late, so a peak need not fall on the
    // exact sample.
    float peakFirst = 0.0f, peakThird = 0.0f;
    for (int n = first - 3; n < first + 10; ++n)
        peakFirst = std::max (peakFirst, std::abs (out[(size_t)n]));
    for (int n = third - 3; n < third + 10; ++n)
        peakThird = std::max (peakThird, std::abs (out[(size_t)n]));
    EXPECT_GT (peakFirst, 0.02f);
    EXPECT_GT (peakThird, 0.02f);
    for (int n = third + 60; n < 12000; ++n)
        ASSERT_LT (std::abs (out[(size_t)n]), 1e-6f) << n;
}

TEST (SpectralAnimator, WithoutStereoDetuneBothChannelsMatch)
{
    auto creative = preparedCreative ();
    EffectProcessContext context;
    context.sampleRate = rate;
    Noise noise;
    for (float stereo : {0.0f, 100.0f})
    {
        // Prepares the same engine again before each setting. The noise is not restarted, which
        // does no harm because left and right are only compared with each other.
        creative->prepare (rate);
        const auto s = knobs ({{'G', stereo}});
        float difference = 0.0f;
        for (int n = 0; n < 4000; ++n)
        {
            const float x = noise.next ();
            // Both channels get the same sample, so any difference at the output comes from the
            // engine.
            float l = x, r = x;
            creative->process (2, l, r, s, 1.0f, context);
            difference = std::max (difference, std::abs (l - r));
        }
        // With detune off the channels must match exactly. The second setting shows that the
        // comparison can detect a difference at all.
        if (stereo == 0.0f)
            EXPECT_EQ (difference, 0.0f);
        else
            EXPECT_GT (difference, 0.001f);
    }
}

TEST (GranularMotion, WithoutPitchMotionOrModulationGrainsAdvanceOneSampleAtATime)
{
    auto creative = preparedCreative ();
    EffectProcessContext context;
    context.sampleRate = rate;
    // B 0: 15 ms grains; D 50: p = 0; G 0: no modulation.
    const auto s = knobs ({{'B', 0.0f}, {'D', 50.0f}, {'G', 0.0f}});
    // A grain lasts 661.5 samples, so each phase grows by 1 / 661.5 per sample, about 0.151 over
    // the whole test.
    const double len = 0.015 * rate;
    for (int n = 1; n <= 100; ++n)
    {
        float l = 0.1f, r = 0.1f;
        creative->process (3, l, r, s, 1.0f, context);
        for (size_t i = 0; i < 6; ++i)
        {
            const double expected = GranularMotionEngine::startPhases[i] + (double)n / len;
            // Subtracting the floor wraps the expected phase into 0 to 1, as a grain that finishes
            // starts over. The small tolerance allows for adding steps up instead of multiplying.
            ASSERT_NEAR (creative->granularMotion.grainPhases[i], expected - std::floor (expected), 1e-9);
        }
    }
}

TEST (FrequencyShiftMotion, ZeroShiftPassesTheLeftInputFifteenSamplesLate)
{
    auto creative = preparedCreative ();
    EffectProcessContext context;
    context.sampleRate = rate;
    // A 50, B 0, G 0, H 0: no shift; F 0: no feedback; I 0: damping at 18 kHz.
    const auto s = knobs ({{'A', 50.0f}, {'B', 0.0f}, {'F', 0.0f}, {'G', 0.0f}, {'H', 0.0f}, {'I', 0.0f}});
    // The one-pole coefficient for 18 kHz, about 0.077, so each step below closes some 92 percent
    // of the gap to its input.
    const float a = std::exp (-6.2831855f * 18000.0f / (float)rate);
    float damped = 0.0f;
    Noise noise;
    std::vector<float> input;
    for (int n = 0; n < 2000; ++n)
    {
        const float x = noise.next ();
        input.push_back (x);
        float l = x, r = x;
        creative->process (5, l, r, s, 1.0f, context);
        // Before sample 15 the delay has nothing to return, so zeros are expected. The filter must
        // still run on every sample, because its state carries over.
        const float delayed = n >= 15 ? input[(size_t)(n - 15)] : 0.0f;
        damped += (1.0f - a) * (delayed - damped);
        ASSERT_NEAR (l, damped, 1e-5f) << n;
    }
}

TEST (EvolvingResonator, RingsAtTheBasePeriod)
{
    // No evolution, no spread, no stereo: after an impulse the fundamental's line
    // returns it every 1 / 110 s, about 401 samples.
    auto creative = preparedCreative ();
    EffectProcessContext context;
    // No activity is set, so full tracking with H at 100 falls back to the 110 Hz base.
    context.sampleRate = rate;
    const auto s = knobs ({{'B', 100.0f}, {'D', 0.0f}, {'E', 0.0f}, {'F', 0.0f}, {'H', 100.0f}, {'I', 0.0f}});
    std::vector<float> out;
    for (int n = 0; n < 8192; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        creative->process (0, l, r, s, 1.0f, context);
        out.push_back (l);
    }
    int bestLag = 0;
    double best = -1.0;
    // Finds the period as the lag at which the output best matches itself. The range leaves out
    // very short lags, where any signal resembles itself, and stops before two periods, about 802
    // samples, which would match nearly as well.
    for (int lag = 250; lag < 700; ++lag)
    {
        double sum = 0.0;
        // Skips the first 1000 samples so that the onset does not weigh on the result.
        for (size_t n = 1000; n + (size_t)lag < out.size (); ++n)
            sum += (double)out[n] * out[n + (size_t)lag];
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    // 44100 / 110 is about 400.9 and the lag is a whole number, so 400, 401 and 402 pass.
    EXPECT_NEAR (bestLag, rate / 110.0, 1.5);
}
