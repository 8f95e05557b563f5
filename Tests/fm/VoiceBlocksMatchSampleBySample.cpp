// The voice engines work in control steps that run across the voice loop's
// chunks: however the loop splits a note into chunks, the note sounds the same,
// sample for sample, as when it is rendered one sample at a time. The pair sine
// of the two-operator sub-voices gives the scalar sine's results.
#include "VoiceTestSupport.h"
#include "fm/FastSine.h"
#include "fm/TwoOperatorPairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

using namespace kelvo;
using namespace kelvo::test;

namespace
{
constexpr double rate = 48000.0;

uint64_t bitsOf (double x)
{
    uint64_t b = 0;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

PerNoteValue fixedValue (float v)
{
    PerNoteValue p;
    p.value = p.base = v;
    return p;
}

void useSlot (EngineSettings& s, int slot, float target)
{
    s.slotActive[slot] = true;
    s.slotTarget[slot] = target;
}

struct Sound
{
    const char* name;
    int operators;
    void (*shape) (EngineSettings&);
};

// Two-operator sounds: operator 2 heard as a modulator with feedback.
void twoOperatorBase (EngineSettings& s)
{
    s.engineOperatorCount = 2;
    s.fourOperator.level[1] = fixedValue (80.0f);
    s.fourOperator.sustain[1] = fixedValue (60.0f);
    s.fourOperatorRoutingValues[1][1] = fixedValue (25.0f);
}

// The default four-operator sound hears operator 1 alone: these sounds give
// the modulators levels.
void fourOperatorModulatorsHeard (EngineSettings& s)
{
    s.fourOperator.level[1] = fixedValue (70.0f);
    s.fourOperator.level[2] = fixedValue (45.0f);
    s.fourOperator.level[3] = fixedValue (30.0f);
}

const Sound sounds[] = {
    {"two operators, default sound", 2, [] (EngineSettings& s) { s.engineOperatorCount = 2; }},
    {"two operators, modulator with feedback", 2, twoOperatorBase},
    {"two operators, spread, width, drift", 2,
     [] (EngineSettings& s) {
         twoOperatorBase (s);
         useSlot (s, EngineSettings::detuneSpreadSlot, 40.0f);
         useSlot (s, EngineSettings::stereoWidthSlot, 70.0f);
         s.fourOperator.drift[0] = fixedValue (60.0f);
         s.fourOperator.drift[1] = fixedValue (35.0f);
         s.fourOperator.detune[1] = fixedValue (7.0f);
     }},
    {"two operators, key tracking, pulse, vibrato", 2,
     [] (EngineSettings& s) {
         twoOperatorBase (s);
         s.fourOperator.keyTrack[0] = fixedValue (50.0f);
         s.fourOperator.keyTrack[1] = fixedValue (80.0f);
         useSlot (s, EngineSettings::pwmSlot, 30.0f);
         useSlot (s, EngineSettings::vibratoSlot, 60.0f);
     }},
    {"two operators, custom routing", 2,
     [] (EngineSettings& s) {
         twoOperatorBase (s);
         s.twoOperatorCustom = true;
         TwoOperatorPlan plan;
         plan.order[0] = 0;
         plan.order[1] = 1;
         plan.modulation[0][1] = 1.2;  // operator 1 into operator 2
         plan.modulation[1][0] = 0.7;  // operator 2 back into operator 1, a sample late
         plan.modulation[1][1] = 0.5;  // operator 2 feeds itself
         plan.feedbackEdge[1][0] = plan.feedbackEdge[1][1] = true;
         plan.selfModulation[1] = true;
         plan.carrierMask = 0x03;
         s.twoOperatorPlan = plan;
     }},
    // Phases in turn units whose steps are worked out anew each sample while
    // the vibrato moves the pitch.
    {"two operators, vibrato, spread, detune", 2,
     [] (EngineSettings& s) {
         twoOperatorBase (s);
         useSlot (s, EngineSettings::vibratoSlot, 60.0f);
         useSlot (s, EngineSettings::detuneSpreadSlot, 40.0f);
         s.fourOperator.detune[1] = fixedValue (7.0f);
     }},
    // Operator 2 held at the lowest frequency by its offset until the glide
    // lifts the note above it.
    {"two operators, offset to the lowest frequency", 2,
     [] (EngineSettings& s) {
         twoOperatorBase (s);
         s.fourOperator.offsetHz[1] = fixedValue (-445.0f);
     }},
    {"four operators, default sound", 4, [] (EngineSettings&) {}},
    {"four operators, vibrato and spread", 4,
     [] (EngineSettings& s) {
         useSlot (s, EngineSettings::vibratoSlot, 60.0f);
         useSlot (s, EngineSettings::detuneSpreadSlot, 40.0f);
     }},
    // The sub-voices' ratios and key scales move along their ramps here.
    {"four operators, drift, key tracking and spread", 4,
     [] (EngineSettings& s) {
         s.fourOperator.drift[0] = fixedValue (60.0f);
         s.fourOperator.drift[1] = fixedValue (35.0f);
         s.fourOperator.keyTrack[1] = fixedValue (80.0f);
         useSlot (s, EngineSettings::detuneSpreadSlot, 40.0f);
     }},
    // Operator 1 feeds itself through tanh; the voice sits off centre through
    // drive and a resonant filter.
    {"four operators, feedback, off centre, drive and filter", 4,
     [] (EngineSettings& s) {
         fourOperatorModulatorsHeard (s);
         s.fourOperatorRoutingValues[0][0] = fixedValue (35.0f);
         s.fourOperatorConnections[0][0] = true;
         useSlot (s, EngineSettings::panSpreadSlot, 60.0f);
         s.filterCutoff = 40.0f;
         s.filterResonance = 50.0f;
         s.drive = 30.0f;
     }},
    // Operator 1 also modulates operator 2, which modulates it: one of them
    // hears the other a sample late.
    {"four operators, a cycle and two carriers", 4,
     [] (EngineSettings& s) {
         fourOperatorModulatorsHeard (s);
         s.fourOperatorRoutingValues[0][1] = fixedValue (60.0f);
         s.fourOperatorConnections[0][1] = true;
         s.fourOperatorOutputs[1] = true;
     }},
    // No modulation: four carriers side by side, one of them silent, with the
    // harmonic solo lifting the levels.
    {"four operators, carriers side by side, one silent, solo", 4,
     [] (EngineSettings& s) {
         fourOperatorModulatorsHeard (s);
         for (int m = 0; m < 3; ++m)
         {
             s.fourOperatorRoutingValues[m + 1][m] = fixedValue (0.0f);
             s.fourOperatorConnections[m + 1][m] = false;
         }
         for (bool& output : s.fourOperatorOutputs)
             output = true;
         s.fourOperator.level[2] = fixedValue (0.0f);
         useSlot (s, EngineSettings::harmonicSoloSlot, 50.0f);
     }},
};

class VoiceBlocksMatchSampleBySample : public ::testing::TestWithParam<Sound>
{
};
} // namespace

// Pressure moves for a while and settles, the pitch glides to a new note and a
// release comes in the middle of a chunk; past 0.75 s the two-operator wander
// takes new targets.
TEST_P (VoiceBlocksMatchSampleBySample, WhateverTheChunks)
{
    const Sound& sound = GetParam ();
    EngineSettings settings = defaultPatchSettings ();
    sound.shape (settings);
    settings.glideEnabled = true;
    settings.glideSeconds = 0.05f;

    constexpr int total = 48000;
    auto events = [] (FMVoice& v, int sample) {
        if (sample == 3000)
            v.pressureTarget = 0.8;
        if (sample == 9000)
            v.targetFrequency = 660.0;
        if (sample == 40000 - 13)
            v.released = true;
    };
    const auto [single, chunked] =
        renderSingleAndChunked (settings, rate, total, {3000, 9000, 40000 - 13}, {1, 5, 64, 32, 17, 3, 64, 2, 31}, events);
    EXPECT_EQ (firstDifferentSample (chunked, single), -1) << sound.name;
    const double peak = peakOf (chunked.left);
    // The comparison is about a sounding note.
    EXPECT_GT (peak, 0.01) << sound.name;
}

// A held note that nothing moves: the engine renders most chunks in long runs
// of still samples, which must sound as the samples one at a time do, up to a
// release in the middle of a chunk.
TEST_P (VoiceBlocksMatchSampleBySample, WhileTheNoteIsHeldStill)
{
    const Sound& sound = GetParam ();
    EngineSettings settings = defaultPatchSettings ();
    sound.shape (settings);

    constexpr int total = 24000;
    constexpr int release = 20000 - 13;
    auto events = [] (FMVoice& v, int sample) {
        if (sample == release)
            v.released = true;
    };
    const auto [single, chunked] =
        renderSingleAndChunked (settings, rate, total, {release}, {64, 7, 64, 32, 33, 2, 64}, events);
    EXPECT_EQ (firstDifferentSample (chunked, single), -1) << sound.name;
    EXPECT_GT (peakOf (chunked.left), 0.01) << sound.name;
}

// Settings that change while the note is held still, between chunks: a new
// modulation depth, then a new routing amount (which the routing smoothing
// takes up), then the operators' levels. The still stretches in between must
// take each change up on the sample where the sample-by-sample path does.
TEST (FourOperatorStillNote, TakesUpSettingsChangedBetweenChunks)
{
    EngineSettings settings = defaultPatchSettings ();
    fourOperatorModulatorsHeard (settings);
    const EngineSettings original = settings;
    constexpr int total = 24000;
    const std::vector<int> changes = {5000 + 3, 10000 + 21, 15000 + 9};
    auto events = [&] (FMVoice&, int sample) {
        if (sample == 0)
            settings = original;
        if (sample == changes[0])
            settings.modAmount = 0.2f;
        if (sample == changes[1])
            settings.fourOperatorRoutingValues[2][1] = fixedValue (40.0f);
        if (sample == changes[2])
            settings.fourOperator.level[1] = fixedValue (20.0f);
    };
    const auto [single, chunked] =
        renderSingleAndChunked (settings, rate, total, changes, {64, 32, 32, 17, 64, 5}, events);
    EXPECT_EQ (firstDifferentSample (chunked, single), -1);
    // Each change is heard.
    const auto& chunkedLeft = chunked.left;
    auto energy = [&] (int from, int to) {
        double e = 0.0;
        for (int i = from; i < to; ++i)
            e += (double)chunkedLeft[(size_t)i] * chunkedLeft[(size_t)i];
        return e;
    };
    EXPECT_NE (energy (changes[0] - 500, changes[0]), energy (changes[0] + 500, changes[0] + 1000));
}

// The float output cannot show a phase that is a few units in the last place
// off: the operators' phases and last outputs of a still note rendered in
// chunks must be the very doubles of the sample-by-sample render.
TEST (FourOperatorStillNote, KeepsThePhasesOfTheSamplePath)
{
    EngineSettings settings = defaultPatchSettings ();
    fourOperatorModulatorsHeard (settings);
    FMVoice single;
    FMVoice chunked;
    startNote (single, 69, 100, 1.0, 12345u);
    startNote (chunked, 69, 100, 1.0, 12345u);
    constexpr int total = 9000;
    float l = 0.0f, r = 0.0f;
    for (int i = 0; i < total; ++i)
        renderOne (settings, single, rate, l, r);
    float left[64], right[64];
    for (int done = 0; done < total;)
    {
        const int size = std::min (done % 3 == 0 ? 64 : 32, total - done);
        FMVoice::renderBlock (settings, chunked, rate, left, right, size);
        chunked.samplesSinceStart += size;
        done += size;
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (bitsOf (chunked.operatorPhases[0][i]), bitsOf (single.operatorPhases[0][i])) << i;
        EXPECT_EQ (bitsOf (chunked.previousOutputs[0][i]), bitsOf (single.previousOutputs[0][i])) << i;
    }
    // The operators sound: the heard ones have a last output.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE (single.previousOutputs[0][i], 0.0) << i;
}

namespace
{
// A change of the four-operator settings while a note is held.
struct HeldChange
{
    const char* name;
    void (*change) (EngineSettings&);
    bool release; // the note is released after the change
    double glideTo = 0.0; // Hz: the note also glides to a new pitch
};

PerNoteValue movedByPressure (float base, float value)
{
    PerNoteValue p;
    p.base = base;
    p.value = value;
    p.pressure = true;
    return p;
}

const HeldChange heldChanges[] = {
    {"ratio", [] (EngineSettings& s) { s.fourOperator.ratio[0] = fixedValue (2.0f); }, false},
    {"detune", [] (EngineSettings& s) { s.fourOperator.detune[1] = fixedValue (9.0f); }, false},
    {"offset", [] (EngineSettings& s) { s.fourOperator.offsetHz[2] = fixedValue (40.0f); }, false},
    {"level", [] (EngineSettings& s) { s.fourOperator.level[3] = fixedValue (80.0f); }, false},
    {"routing amount", [] (EngineSettings& s) { s.fourOperatorRoutingValues[1][0] = fixedValue (60.0f); }, false},
    {"key tracking", [] (EngineSettings& s) { s.fourOperator.keyTrack[1] = fixedValue (100.0f); }, false},
    {"sustain and decay",
     [] (EngineSettings& s) {
         s.fourOperator.sustain[0] = fixedValue (40.0f);
         s.fourOperator.decayMs[0] = fixedValue (900.0f);
     },
     false},
    {"release", [] (EngineSettings& s) { s.fourOperator.releaseSec[0] = fixedValue (0.05f); }, true},
    {"drift", [] (EngineSettings& s) { s.fourOperator.drift[1] = fixedValue (60.0f); }, false},
    {"level moved by pressure", [] (EngineSettings& s) { s.fourOperator.level[1] = movedByPressure (10.0f, 90.0f); },
     false},
    {"global sustain offset", [] (EngineSettings& s) { s.sustainOffset = -0.3f; }, false},
    {"global release scale", [] (EngineSettings& s) { s.releaseScale = 0.2f; }, true},
    {"pitch with key tracking", [] (EngineSettings& s) { s.fourOperator.keyTrack[1] = fixedValue (100.0f); }, false,
     880.0},
};

class FourOperatorHeldNote : public ::testing::TestWithParam<HeldChange>
{
};

StereoRender renderInChunks (const EngineSettings& settings, FMVoice& voice, int count, int releaseAt = -1)
{
    StereoRender out;
    float left[32], right[32];
    for (int done = 0; done < count;)
    {
        int size = std::min (done % 3 == 0 ? 32 : 21, count - done);
        if (releaseAt > done)
            size = std::min (size, releaseAt - done);
        if (done == releaseAt)
            voice.released = true;
        FMVoice::renderBlock (settings, voice, rate, left, right, size);
        voice.samplesSinceStart += size;
        if (voice.released)
            voice.samplesSinceRelease += size;
        out.left.insert (out.left.end (), left, left + size);
        out.right.insert (out.right.end (), right, right + size);
        done += size;
    }
    return out;
}
} // namespace

// The engine keeps what it read from the operator records (and the ratio
// targets worked out from them and the pitch, and the routing's modulator
// lists) while they stay the same. A
// change of any of them while the note is held is taken up as by a voice that
// kept nothing from before, and it is heard.
TEST_P (FourOperatorHeldNote, TakesUpAChangedOperatorRecord)
{
    const HeldChange& c = GetParam ();
    EngineSettings settings = defaultPatchSettings ();
    fourOperatorModulatorsHeard (settings);
    settings.fourOperatorConnections[1][0] = true;
    if (c.glideTo > 0.0)
        c.change (settings);
    FMVoice voice;
    startNote (voice, 69, 100, 1.0, 4242u);
    voice.pressure = voice.pressureTarget = 0.5;
    renderInChunks (settings, voice, 6000);

    FMVoice unread = voice;
    unread.fourOperatorReads = FMVoice::FourOperatorReads{};
    unread.ratioTargetsValid = false;
    unread.fourOperatorStep.listsValid = false;
    FMVoice unchanged = voice;
    EngineSettings changed = settings;
    c.change (changed);

    if (c.glideTo > 0.0)
        voice.targetFrequency = unread.targetFrequency = c.glideTo;
    const int releaseAt = c.release ? 700 : -1;
    const auto taken = renderInChunks (changed, voice, 6000, releaseAt);
    const auto reference = renderInChunks (changed, unread, 6000, releaseAt);
    const auto before = renderInChunks (settings, unchanged, 6000, releaseAt);
    EXPECT_EQ (firstDifferentSample (taken, reference), -1) << c.name;
    EXPECT_NE (firstDifferentSample (taken, before), -1) << c.name;
    EXPECT_GT (peakOf (taken.left), 0.01) << c.name;
}

static std::string heldChangeTestName (const ::testing::TestParamInfo<HeldChange>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != 0; ++c)
        if (std::isalnum ((unsigned char)*c))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P (Changes, FourOperatorHeldNote, ::testing::ValuesIn (heldChanges), heldChangeTestName);

static std::string soundTestName (const ::testing::TestParamInfo<Sound>& info)
{
    std::string name;
    for (const char* c = info.param.name; *c != 0; ++c)
        if (std::isalnum ((unsigned char)*c))
            name += *c;
    return name;
}

INSTANTIATE_TEST_SUITE_P (Sounds, VoiceBlocksMatchSampleBySample, ::testing::ValuesIn (sounds), soundTestName);

// Arguments where the sine's reduction and folding have their edges.
static std::vector<double> sineArguments ()
{
    const double quarterTurn = 1.5707963267948966;
    const double nan = std::numeric_limits<double>::quiet_NaN ();
    const double inf = std::numeric_limits<double>::infinity ();
    return {0.0,
            -0.0,
            1.0e-300,
            0.3,
            -0.3,
            quarterTurn,
            std::nextafter (quarterTurn, 0.0),
            std::nextafter (quarterTurn, 4.0),
            -quarterTurn,
            3.141592653589793,
            -3.141592653589793,
            4.71238898038469,
            6.283185307179586,
            12.9,
            -40.25,
            1.0e6 + 0.123,
            -7.5e12,
            nan,
            inf,
            -inf};
}

// The two-lane sine that the two-, four- and six-operator engines share.
TEST (TwoOperatorPairSine, GivesTheScalarSineOnBothLanes)
{
    const double nan = std::numeric_limits<double>::quiet_NaN ();
    for (double a : sineArguments ())
        for (double b : {0.5, -2.0, 100.0, nan})
        {
            const DoublePair y = fastSinePair (DoublePair::of (a, b));
            if (std::isnan (fastSine (a)))
                EXPECT_TRUE (std::isnan (y.lane0 ())) << a;
            else
                EXPECT_EQ (bitsOf (y.lane0 ()), bitsOf (fastSine (a))) << a;
            if (std::isnan (fastSine (b)))
                EXPECT_TRUE (std::isnan (y.lane1 ())) << b;
            else
                EXPECT_EQ (bitsOf (y.lane1 ()), bitsOf (fastSine (b))) << b;
        }
    // And the sine it stands for.
    for (double a : {0.0, 0.3, -1.1, 2.5, 5.9, -100.7})
        EXPECT_NEAR (fastSinePair (DoublePair::both (a)).lane1 (), std::sin (a), 1.0e-12) << a;
}

