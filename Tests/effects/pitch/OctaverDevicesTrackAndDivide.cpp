#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "PitchTestSupport.h"

#include "effects/pitch/OctaverEngines.h"
#include "effects/pitch/PitchShiftEffectEngines.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

using namespace kelvo;
using kelvo::test::componentAmplitude;
using kelvo::test::contextAt;
using kelvo::test::dominantFrequency;
using kelvo::test::knobsOf;
using kelvo::test::sineWave;

namespace
{
constexpr double rate = 44100.0;

enum Device
{
    classicDivider,
    polyphonic,
    synthOctaver,
    vintageTracker
};

std::vector<float> render (OctaverEngines& group, int device, const EffectSlotSettings& s,
                           const std::vector<float>& input, float noteHz = 0.0f, float mixGain = 1.0f)
{
    const auto context = contextAt (rate, 120.0f, noteHz);
    std::vector<float> out (input.size ());
    for (size_t n = 0; n < input.size (); ++n)
    {
        float l = input[n], r = input[n];
        group.process (device, l, r, s, mixGain, context);
        out[n] = l;
    }
    return out;
}

std::vector<float> render (int device, std::initializer_list<std::pair<char, float>> knobs,
                           const std::vector<float>& input, float noteHz = 0.0f, float mixGain = 1.0f)
{
    auto group = std::make_unique<OctaverEngines> ();
    group->prepare (rate);
    return render (*group, device, knobsOf (26, knobs, 0.0f), input, noteHz, mixGain);
}
} // namespace

TEST (OctaverClassicDivider, ASteadySineGivesComponentsOneAndTwoOctavesDown)
{
    // Both sub levels up, tracking filter at 250 Hz, tone open, no drive, no gate, trim 1.
    const auto out = render (classicDivider, {{'A', 100.0f}, {'B', 100.0f}, {'D', 100.0f}, {'I', 50.0f}},
                             sineWave (220.0, rate, 60000, 0.5f));
    const size_t from = 8000, length = 44100;
    const double at110 = componentAmplitude (out, from, length, 110.0, rate);
    const double at55 = componentAmplitude (out, from, length, 55.0, rate);
    // Square waves have no even harmonics, so nothing lands on the input's 220 Hz.
    const double at220 = componentAmplitude (out, from, length, 220.0, rate);
    const double between = componentAmplitude (out, from, length, 82.5, rate);
    EXPECT_GT (at110, 0.05);
    EXPECT_GT (at55, 0.05);
    EXPECT_LT (at220, 0.1 * at110);
    EXPECT_LT (between, 0.1 * at55);
}

TEST (OctaverClassicDivider, FlipFlopsHalveAndQuarterTheCrossingRate)
{
    auto group = std::make_unique<OctaverEngines> ();
    group->prepare (rate);
    const auto s = knobsOf (26, {{'A', 100.0f}, {'B', 100.0f}}, 0.0f);
    const auto input = sineWave (200.0, rate, 44100, 0.5f);
    const auto context = contextAt (rate);
    int toggles2 = 0, toggles4 = 0;
    bool last2 = false, last4 = false;
    for (float x : input)
    {
        float l = x, r = x;
        group->process (classicDivider, l, r, s, 1.0f, context);
        toggles2 += group->classicDivider.divideBy2 != last2 ? 1 : 0;
        toggles4 += group->classicDivider.divideBy4 != last4 ? 1 : 0;
        last2 = group->classicDivider.divideBy2;
        last4 = group->classicDivider.divideBy4;
    }
    // One second of 200 Hz: 200 rising crossings of the tracking filter.
    EXPECT_NEAR (toggles2, 200, 1);
    EXPECT_NEAR (toggles4, 100, 1);
}

TEST (OctaverClassicDivider, BelowTheGateTheSubIsSilent)
{
    // Envelope of a 0.0002 sine stays below the gate of 0.0005 + 0.035 G' at G = 0.
    const auto out = render (classicDivider, {{'A', 100.0f}, {'B', 100.0f}}, sineWave (220.0, rate, 20000, 0.0002f));
    for (float y : out)
        ASSERT_EQ (y, 0.0f);
}

struct ShiftCase
{
    char level;
    double semitones;
};

class OctaverPolyphonicShifter : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P (OctaverPolyphonicShifter, EachLevelKnobAddsItsInterval)
{
    // 441 Hz has a period of exactly 100 samples. A window of W = 2004 samples
    // makes both heads jump by whole cycles (W - 4 = 2000 samples), so the
    // shifted tone is clean; the window knob D gives W = (35 + 1.65 D) ms.
    const float windowKnob = (float)((2004.0 / 44.1 - 35.0) / 1.65);
    const auto& p = GetParam ();
    const auto out = render (polyphonic, {{p.level, 100.0f}, {'D', windowKnob}, {'H', 100.0f}, {'I', 50.0f}},
                             sineWave (441.0, rate, 72000, 0.5f));
    // The heads sweep W - 4 samples while the window phase turns once, so the
    // delay changes by (1 - ratio) (W - 4) / W per sample.
    const double ratio = std::pow (2.0, p.semitones / 12.0);
    const double expected = 441.0 * (1.0 - (1.0 - ratio) * 2000.0 / 2004.0);
    EXPECT_NEAR (dominantFrequency (out, 4096, rate), expected, expected * 0.0005);
}

INSTANTIATE_TEST_SUITE_P (Effects, OctaverPolyphonicShifter,
                          ::testing::Values (ShiftCase{'A', -12.0}, ShiftCase{'B', 12.0}, ShiftCase{'C', -24.0},
                                             ShiftCase{'G', 0.0}));

TEST (OctaverPolyphonic, AllLevelsUpDivideTheSumByFour)
{
    // norm = max(A' + B' + C' + G', 1) = 4; with E = 0 both channels carry the mid
    // signal, low-passed at 1200 x 15^H' Hz and trimmed by 0.65 + 0.7 I'.
    kelvo::test::TestNoise noise;
    std::vector<float> input (4000);
    for (auto& x : input)
        x = noise.next ();
    auto engine = std::make_unique<PolyphonicOctaverEngine> ();
    engine->prepare (rate);
    auto shifters = std::make_unique<std::array<OctaverShifter, 3>> ();
    for (auto& sh : *shifters)
        sh.prepare (rate);
    const auto s = knobsOf (26, {{'A', 100.0f}, {'B', 100.0f}, {'C', 100.0f}, {'G', 100.0f}, {'H', 100.0f}}, 0.0f);
    float tone = 0.0f;
    for (size_t n = 0; n < input.size (); ++n)
    {
        const float x = input[n];
        float aL, aR, bL, bR, cL, cR;
        (*shifters)[0].process (x, x, -12.0f, 0.0f, aL, aR);
        (*shifters)[1].process (x, x, 12.0f, 0.0f, bL, bR);
        (*shifters)[2].process (x, x, -24.0f, 0.0f, cL, cR);
        const float wet = (aL + bL + cL + x) / 4.0f;
        const float expected = 0.65f * onePoleLowpassStep (tone, wet, 18000.0f, rate);
        float l = x, r = x;
        engine->process (l, r, s, 1.0f, rate);
        ASSERT_NEAR (l, expected, 1e-6f) << n;
        ASSERT_NEAR (r, expected, 1e-6f) << n;
    }
}

TEST (OctaverSynth, BeforeAnyNoteOnlyTheDryPartRemains)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (3000);
    for (auto& x : input)
        x = noise.next ();
    const auto out = render (synthOctaver, {{'A', 100.0f}, {'B', 100.0f}, {'C', 100.0f}}, input, 0.0f, 0.6f);
    for (size_t n = 0; n < input.size (); ++n)
        ASSERT_EQ (out[n], (1.0f - 0.6f) * input[n]) << n;
}

struct SynthCase
{
    char level;
    float wave;
    double expectedHz;
};

class OctaverSynthOscillators : public ::testing::TestWithParam<SynthCase>
{
};

TEST_P (OctaverSynthOscillators, RunAtFixedRatiosOfTheLastNote)
{
    // The note is 440 Hz; the input only opens the envelope. Tone fully open.
    const auto& p = GetParam ();
    const auto out = render (synthOctaver, {{p.level, 100.0f}, {'D', p.wave}, {'H', 100.0f}, {'I', 50.0f}},
                             sineWave (3000.0, rate, 72000, 0.5f), 440.0f);
    EXPECT_NEAR (dominantFrequency (out, 4096, rate, 20.0, 2500.0), p.expectedHz, p.expectedHz * 0.002);
}

INSTANTIATE_TEST_SUITE_P (Effects, OctaverSynthOscillators,
                          ::testing::Values (SynthCase{'A', 0.0f, 220.0}, SynthCase{'B', 0.0f, 110.0},
                                             SynthCase{'C', 0.0f, 880.0}, SynthCase{'A', 100.0f, 220.0},
                                             SynthCase{'A', 33.4f, 220.0}));

TEST (OctaverWaves, ShapesFollowTheirFormulas)
{
    const double pi = kelvo::test::pitchPi;
    EXPECT_NEAR (octaverWaveValue (0, pi / 2.0), 1.0f, 1e-6f);
    EXPECT_NEAR (octaverWaveValue (1, pi / 4.0), 0.5f, 1e-6f);  // triangle halfway up
    EXPECT_EQ (octaverWaveValue (2, 0.1), 1.0f);                // square high half
    EXPECT_EQ (octaverWaveValue (2, pi + 0.1), -1.0f);          // square low half
    EXPECT_NEAR (octaverWaveValue (3, pi / 2.0), -0.5f, 1e-6f); // saw rises from -1 at 0
    EXPECT_NEAR (octaverWaveValue (7, pi / 6.0), 0.5f, 1e-6f);  // unknown index: sine
}

TEST (OctaverVintageTracker, TracksTheInputAndRunsAnOctaveBelow)
{
    // Tracking filter at 180 Hz, shortest lag, no drift, triangle wave, no gate.
    const auto out =
        render (vintageTracker, {{'A', 100.0f}, {'G', 100.0f}, {'I', 50.0f}}, sineWave (220.0, rate, 72000, 0.5f));
    // Periods are whole samples (200 or 201 at 220 Hz), so the tracked pitch jitters by half a percent.
    EXPECT_NEAR (dominantFrequency (out, 4096, rate, 20.0, 1000.0), 110.0, 0.8);
}

TEST (OctaverVintageTracker, StartsAt110HzAndItsCrossingCounterSaturates)
{
    auto group = std::make_unique<OctaverEngines> ();
    group->prepare (rate);
    EXPECT_EQ (group->vintageTracker.measuredHz, 110.0f);
    EXPECT_EQ (group->vintageTracker.smoothedHz, 110.0f);
    EXPECT_EQ (group->vintageTracker.randomState, 0x5C21A7D3u);

    // A constant input never crosses: the counter stops at its largest value.
    group->vintageTracker.samplesSinceCrossing = std::numeric_limits<int32_t>::max () - 2;
    group->vintageTracker.lastPositive = true;
    const auto s = knobsOf (26, {{'A', 100.0f}}, 0.0f);
    const auto context = contextAt (rate);
    for (int n = 0; n < 10; ++n)
    {
        float l = 0.3f, r = 0.3f;
        group->process (vintageTracker, l, r, s, 1.0f, context);
        ASSERT_TRUE (std::isfinite (l));
    }
    EXPECT_EQ (group->vintageTracker.samplesSinceCrossing, std::numeric_limits<int32_t>::max ());
    EXPECT_EQ (group->vintageTracker.measuredHz, 110.0f);
}

TEST (OctaverEngines, ResetMatchesAFreshPreparation)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (5000);
    for (auto& x : input)
        x = noise.next ();
    const auto s = knobsOf (26, {}, 60.0f);
    for (int device : {classicDivider, polyphonic, synthOctaver, vintageTracker})
    {
        auto used = std::make_unique<OctaverEngines> ();
        used->prepare (rate);
        render (*used, device, s, input, 330.0f);
        used->reset ();
        auto fresh = std::make_unique<OctaverEngines> ();
        fresh->prepare (rate);
        EXPECT_EQ (render (*used, device, s, input, 330.0f), render (*fresh, device, s, input, 330.0f))
            << "device " << device;
    }
}
