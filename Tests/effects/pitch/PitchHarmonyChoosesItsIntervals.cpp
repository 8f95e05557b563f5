#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "PitchTestSupport.h"

#include "effects/pitch/PitchHarmonyEffectEngines.h"

#include <cmath>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

using namespace kelvo;
using kelvo::test::contextAt;
using kelvo::test::dominantFrequency;
using kelvo::test::knobsOf;
using kelvo::test::noteHz;
using kelvo::test::sineWave;

namespace
{
constexpr double rate = 44100.0;

enum Device
{
    classic,
    diatonic,
    chordAware,
    adaptive
};

struct Stereo
{
    std::vector<float> left, right;
};

Stereo render (int device, const EffectSlotSettings& s, const std::vector<float>& input, float noteOnHz,
               float mixGain = 1.0f)
{
    auto group = std::make_unique<PitchHarmonyEffectEngines> ();
    group->prepare (rate);
    const auto context = contextAt (rate, 120.0f, noteOnHz);
    Stereo out{std::vector<float> (input.size ()), std::vector<float> (input.size ())};
    for (size_t n = 0; n < input.size (); ++n)
    {
        float l = input[n], r = input[n];
        group->process (device, l, r, s, mixGain, context);
        out.left[n] = l;
        out.right[n] = r;
    }
    return out;
}
} // namespace

TEST (PitchHarmonyKnobs, KnobsMapToKeysScalesAndSteps)
{
    EXPECT_EQ (keyIndexFromKnob (0.0f), 0);
    EXPECT_EQ (keyIndexFromKnob (50.0f), 6); // 5.5 rounds away from zero
    EXPECT_EQ (keyIndexFromKnob (100.0f), 11);
    EXPECT_EQ (keyIndexFromKnob (250.0f), 11);
    EXPECT_EQ (harmonyScaleIndex (50.0f), 2); // 1.5 rounds away from zero
    EXPECT_EQ (harmonyScaleIndex (-5.0f), 0);
    EXPECT_EQ (diatonicStepsFromKnob (50.0f), 0);
    EXPECT_EQ (diatonicStepsFromKnob (0.0f), -7);
    EXPECT_EQ (diatonicStepsFromKnob (100.0f), 7);
    EXPECT_EQ (diatonicStepsFromKnob (100.0f * 8.0f / 14.0f), 1);
    EXPECT_EQ (harmonyNoteFromHz (0.0f), 57);
    EXPECT_EQ (harmonyNoteFromHz (261.6256f), 60);
    EXPECT_EQ (harmonyNoteFromHz (445.0f), 69);
}

struct TransposeCase
{
    int note, key, scale, steps, expected;
};

class DiatonicTranspose : public ::testing::TestWithParam<TransposeCase>
{
};

TEST_P (DiatonicTranspose, CountsScaleStepsFromTheNearestDegree)
{
    const auto& p = GetParam ();
    EXPECT_EQ (diatonicTranspose (p.note, p.key, p.scale, p.steps), p.expected);
}

INSTANTIATE_TEST_SUITE_P (Effects, DiatonicTranspose,
                          ::testing::Values (TransposeCase{60, 0, 0, 2, 64},  // C major: C up a third is E
                                             TransposeCase{60, 0, 0, 4, 67},  // and a fifth is G
                                             TransposeCase{64, 0, 0, 2, 67},  // E up a third is G (minor third)
                                             TransposeCase{61, 0, 0, 2, 64},  // C# snaps to C (lower degree on a tie)
                                             TransposeCase{60, 0, 0, -2, 57}, // down across the octave to A
                                             TransposeCase{60, 0, 0, 7, 72},  // seven steps: the octave
                                             TransposeCase{60, 0, 1, 2, 63},  // C natural minor: E flat
                                             TransposeCase{62, 2, 0, 2, 66},  // D major: F sharp
                                             TransposeCase{72, 0, 3, -1, 70}  // C Mixolydian: B flat below
                                             ));

TEST (ChordToneTarget, PicksTonesAroundTheNote)
{
    // C major chord, note E (64): candidates ... 55, 60, 60, [64], 67, 72, 72 ...
    EXPECT_EQ (chordToneTarget (64, 0, 0, 0), 60);
    EXPECT_EQ (chordToneTarget (64, 0, 0, 1), 60); // the octave of one set and the root of the next
    EXPECT_EQ (chordToneTarget (64, 0, 0, 2), 67);
    EXPECT_EQ (chordToneTarget (64, 0, 0, 3), 72);
    // A minor (root 9, chord 1: 0, 3, 7, 12) around C (60): 57 below, 64 above.
    EXPECT_EQ (chordToneTarget (60, 9, 1, 0), 57);
    EXPECT_EQ (chordToneTarget (60, 9, 1, 2), 64);
    // Diminished (chord 5) on C around D (62): 60 below, 63 above.
    EXPECT_EQ (chordToneTarget (62, 0, 5, 0), 60);
    EXPECT_EQ (chordToneTarget (62, 0, 5, 2), 63);
}

struct AdaptiveCase
{
    int note, direction;
    float stability;
    int previous, expected;
};

class AdaptiveHarmonyChoice : public ::testing::TestWithParam<AdaptiveCase>
{
};

TEST_P (AdaptiveHarmonyChoice, TradesConsonanceAgainstStayingNearThePreviousChoice)
{
    const auto& p = GetParam ();
    EXPECT_EQ (AdaptiveHarmonyEngine::chooseTarget (p.note, 0, 0, p.direction, p.stability, p.previous), p.expected);
}

// C major. Candidates are 2, 3 and 4 steps in the direction; a third costs 0,
// a fourth 0.8, a fifth 0.4, anything else 1.5, times 3 (1 - s); plus s x the
// distance to the previous target.
INSTANTIATE_TEST_SUITE_P (
    Effects, AdaptiveHarmonyChoice,
    ::testing::Values (AdaptiveCase{60, 1, 0.0f, -1, 64},   // E, a major third
                       AdaptiveCase{64, 1, 0.0f, -1, 67},   // G, a minor third
                       AdaptiveCase{60, -1, 0.0f, -1, 57},  // A below, a minor third
                       AdaptiveCase{60, 1, 1.0f, 67, 67},   // all stability: stay on G
                       AdaptiveCase{60, 1, 1.0f, 65, 65},   // or on F
                       AdaptiveCase{60, 1, 0.5f, 67, 67},   // E costs 0 + 0.5 x 3, G 0.5 x 0.4 x 3 + 0
                       AdaptiveCase{60, 1, 0.2f, 67, 64})); // G costs 0.8 x 0.4 x 3 = 0.96, E 0 + 0.2 x 3

TEST (PitchHarmonyDiatonic, MiddleCInCMajorHarmonisesWithEAndG)
{
    // A 0 (C), B 0 (major), C and D at 50 (steps 2 and 4), spread 100 so that
    // voice 1 is only left and voice 2 only right, both voices at full level.
    // The input is a 441 Hz sine; the window W = 4400 samples (G = 79.77)
    // puts the four taps a quarter window, 11 whole cycles, apart.
    const float windowKnob = (float)(4400.0 / 44.1 - 20.0);
    const auto s = knobsOf (25, {{'A', 0.0f},
                                 {'B', 0.0f},
                                 {'C', 50.0f},
                                 {'D', 50.0f},
                                 {'E', 100.0f},
                                 {'G', windowKnob},
                                 {'H', 100.0f},
                                 {'I', 50.0f}});
    const auto out = render (diatonic, s, sineWave (441.0, rate, 72000), (float)noteHz (60.0));
    const double third = 441.0 * std::pow (2.0, 4.0 / 12.0), fifth = 441.0 * std::pow (2.0, 7.0 / 12.0);
    EXPECT_NEAR (dominantFrequency (out.left, 4096, rate), third, third * 0.001);
    EXPECT_NEAR (dominantFrequency (out.right, 4096, rate), fifth, fifth * 0.001);
}

TEST (PitchHarmonyClassic, CentredKnobsGiveTheInputOneSampleLate)
{
    // A, B, H at 50: both voices shift by 0 and read the previous sample; two
    // voices at level 1 are divided by their level sum; spread 0 is unity.
    kelvo::test::TestNoise noise;
    std::vector<float> input (3000);
    for (auto& x : input)
        x = noise.next ();
    const auto s = knobsOf (
        25, {{'A', 50.0f}, {'B', 50.0f}, {'H', 50.0f}, {'G', 100.0f}, {'C', 100.0f}, {'E', 0.0f}, {'I', 50.0f}});
    const auto out = render (classic, s, input, 0.0f);
    EXPECT_EQ (out.left[0], 0.0f);
    for (size_t n = 1; n < input.size (); ++n)
    {
        ASSERT_NEAR (out.left[n], input[n - 1], 1e-6f) << n;
        ASSERT_NEAR (out.right[n], input[n - 1], 1e-6f) << n;
    }
}

TEST (PitchHarmonyClassic, FullSpreadPutsVoiceTwoHardRight)
{
    // Voice 1 an octave up (A = 100), voice 2 unshifted (B = 50, H = 50); with
    // spread 100 the right channel holds voice 2 alone at sqrt 2, divided by
    // the level sum 2, with the output gain 0.65 + 0.7 I' and the mix.
    kelvo::test::TestNoise noise;
    std::vector<float> input (3000);
    for (auto& x : input)
        x = noise.next ();
    const auto s = knobsOf (
        25, {{'A', 100.0f}, {'B', 50.0f}, {'H', 50.0f}, {'G', 100.0f}, {'C', 100.0f}, {'E', 100.0f}, {'I', 100.0f}});
    const float m = 0.75f, gain = 0.65f + 0.7f;
    const auto out = render (classic, s, input, 0.0f, m);
    for (size_t n = 1; n < input.size (); ++n)
        ASSERT_NEAR (out.right[n], m * gain * input[n - 1] * (float)std::sqrt (2.0) / 2.0f + (1.0f - m) * input[n],
                     2e-6f)
            << n;
}

TEST (PitchHarmonyEngines, ResetMatchesAFreshPreparation)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (5000);
    for (auto& x : input)
        x = noise.next ();
    const auto s = knobsOf (25, {}, 70.0f);
    const auto context = contextAt (rate, 120.0f, 330.0f);
    for (int device : {classic, diatonic, chordAware, adaptive})
    {
        auto used = std::make_unique<PitchHarmonyEffectEngines> ();
        used->prepare (rate);
        for (float x : input)
        {
            float l = x, r = x;
            used->process (device, l, r, s, 1.0f, context);
        }
        used->reset ();
        auto fresh = std::make_unique<PitchHarmonyEffectEngines> ();
        fresh->prepare (rate);
        for (size_t n = 0; n < input.size (); ++n)
        {
            float l1 = input[n], r1 = input[n], l2 = input[n], r2 = input[n];
            used->process (device, l1, r1, s, 1.0f, context);
            fresh->process (device, l2, r2, s, 1.0f, context);
            ASSERT_EQ (l1, l2) << "device " << device << " sample " << n;
            ASSERT_EQ (r1, r2) << "device " << device << " sample " << n;
        }
    }
}
