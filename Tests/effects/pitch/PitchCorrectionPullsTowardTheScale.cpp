#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "PitchTestSupport.h"

#include "effects/pitch/PitchCorrectionEffectEngines.h"
#include "effects/pitch/PitchHarmonyEffectEngines.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <set>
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
    natural,
    hardTune,
    formantSafe,
    polyphonicSpectral
};

std::vector<float> render (int device, const EffectSlotSettings& s, const std::vector<float>& input, float noteOnHz,
                           float mixGain = 1.0f)
{
    auto group = std::make_unique<PitchCorrectionEffectEngines> ();
    group->prepare (rate);
    const auto context = contextAt (rate, 120.0f, noteOnHz);
    std::vector<float> out (input.size ());
    for (size_t n = 0; n < input.size (); ++n)
    {
        float l = input[n], r = input[n];
        group->process (device, l, r, s, mixGain, context);
        out[n] = l;
    }
    return out;
}

// Knob B for scale index k of 0..4.
constexpr float scaleKnob (int k)
{
    return 25.0f * (float)k;
}

// Window knob that makes the shifter's window 4400 samples: its taps sit a
// quarter window (11 cycles of 441 Hz) apart and a wrapping tap jumps by
// whole cycles, so a 441 Hz input comes out as one clean tone.
const float cleanWindowKnob = (float)(4400.0 / 44.1 - 20.0);
} // namespace

struct NearestNoteCase
{
    double note;
    int key, scale, expected;
};

class NearestScaleNote : public ::testing::TestWithParam<NearestNoteCase>
{
};

TEST_P (NearestScaleNote, FindsTheNearestAllowedNoteLowerOnTies)
{
    const auto& p = GetParam ();
    EXPECT_EQ (nearestScaleNote (p.note, p.key, p.scale), p.expected);
}

// Against the search as the rule states it: every candidate from r - 12 to
// r + 12 (r the note rounded), upward, a strictly nearer allowed one replacing
// the best. Notes on a fine grid, exact halves and quarters included, in every
// key and scale, and far outside the keyboard.
TEST (NearestScaleNoteSearch, AgreesWithTheFullCandidateSearch)
{
    const auto fullSearch = [] (double note, int key, int scale) {
        const long r = std::lround (note);
        const int k = ((key % 12) + 12) % 12;
        unsigned allowed = 0xfffu;
        if (scale >= 1 && scale <= harmonyScaleCount)
        {
            allowed = 0;
            for (int degree : harmonyScaleDegrees[(size_t)(scale - 1)])
                allowed |= 1u << (((degree % 12) + 12) % 12);
        }
        long best = r;
        double bestDistance = -1.0;
        for (long c = r - 12; c <= r + 12; ++c)
        {
            const int pitchClass = (int)((((c % 12) - k) % 12 + 24) % 12);
            if (((allowed >> pitchClass) & 1u) == 0)
                continue;
            const double distance = std::abs ((double)c - note);
            if (bestDistance < 0.0 || distance < bestDistance)
                best = c, bestDistance = distance;
        }
        return (int)best;
    };
    for (int scale = 0; scale <= harmonyScaleCount + 1; ++scale)
        for (int key : {0, 1, 5, 6, 11, 14, -3})
            for (double base : {-40.0, 0.0, 60.0, 12000.0})
                for (int step = 0; step <= 24 * 8; ++step)
                {
                    const double note = base + step * 0.125 + (step % 3 == 0 ? 1.0e-9 : 0.0);
                    ASSERT_EQ (nearestScaleNote (note, key, scale), fullSearch (note, key, scale))
                        << note << " key " << key << " scale " << scale;
                }
}

INSTANTIATE_TEST_SUITE_P (Effects, NearestScaleNote,
                          ::testing::Values (NearestNoteCase{69.4, 0, 0, 69}, // chromatic
                                             NearestNoteCase{69.5, 0, 0, 69}, // halfway: the lower note
                                             NearestNoteCase{69.6, 0, 0, 70},
                                             NearestNoteCase{61.0, 0, 1, 60}, // C# in C major: C and D tie
                                             NearestNoteCase{61.2, 0, 1, 62},
                                             NearestNoteCase{69.0, 6, 1, 68},   // A in F# major: G# and A# tie
                                             NearestNoteCase{63.0, 0, 2, 63},   // E flat is in C minor
                                             NearestNoteCase{66.0, 2, 3, 65},   // F# in D Dorian: F and G tie
                                             NearestNoteCase{71.0, 0, 4, 70})); // B in C Mixolydian: B flat and C tie

TEST (ScaleCorrection, KnobsAndDistances)
{
    EXPECT_EQ (correctionScaleIndex (0.0f), 0);
    EXPECT_EQ (correctionScaleIndex (12.5f), 1); // halves away from zero
    EXPECT_EQ (correctionScaleIndex (100.0f), 4);
    EXPECT_EQ (correctionScaleIndex (180.0f), 4);

    // An equal-tempered note in the chromatic scale needs no correction.
    EXPECT_NEAR (scaleCorrectionSemitones ((float)noteHz (61.0), 0, 0, 1.0f, 0.0f), 0.0, 1e-5);
    // F# major, A 440: equally near G# and A#; the lower wins, times the strength.
    EXPECT_NEAR (scaleCorrectionSemitones (440.0, 6, 1, 1.0f, 0.0f), -1.0, 1e-12);
    EXPECT_NEAR (scaleCorrectionSemitones (440.0, 6, 1, 0.4f, 0.0f), -0.4, 1e-7);
    // 0.44 semitone sharp: inside a 45-cent tolerance, outside a 43-cent one.
    const double sharp = noteHz (69.44);
    EXPECT_EQ (scaleCorrectionSemitones (sharp, 0, 0, 1.0f, 45.0f), 0.0);
    EXPECT_NEAR (scaleCorrectionSemitones (sharp, 0, 0, 1.0f, 43.0f), -0.44, 1e-9);
    EXPECT_EQ (scaleCorrectionSemitones (0.0, 0, 0, 1.0f, 0.0f), 0.0);
}

TEST (PitchCorrectionNatural, AnInTuneNoteLeavesTheSignalUnshifted)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (5000);
    for (auto& x : input)
        x = noise.next ();
    const auto s = knobsOf (45, {{'A', 0.0f}, {'B', scaleKnob (0)}, {'C', 100.0f}, {'I', 50.0f}});
    const auto out = render (natural, s, input, (float)noteHz (64.0));
    for (size_t n = 0; n < input.size (); ++n)
        ASSERT_NEAR (out[n], input[n], 1e-6f) << n;
}

struct CorrectionCase
{
    int device;
    float noteOnHz;
};

class PitchCorrectionShiftsTheSignal : public ::testing::TestWithParam<CorrectionCase>
{
};

TEST_P (PitchCorrectionShiftsTheSignal, ByTheDistanceFromTheNoteToItsNearestScaleNote)
{
    // C major, full strength, fastest glide. The note-on lies off its nearest
    // scale note by d semitones; a 441 Hz input comes out at 441 x 2^(d / 12).
    const auto& p = GetParam ();
    const auto s = knobsOf (45, {{'A', 0.0f},
                                 {'B', scaleKnob (1)},
                                 {'C', 100.0f},
                                 {'D', 100.0f},
                                 {'E', 0.0f},
                                 {'G', p.device == formantSafe ? 0.0f : cleanWindowKnob},
                                 {'H', 50.0f},
                                 {'I', 50.0f}});
    auto settings = s;
    if (p.device == formantSafe)
        settings.macro ('H') = 0.0f; // no phase lock: a locked shifter keeps the input's phases
    const auto out = render (p.device, settings, sineWave (441.0, rate, 72000), p.noteOnHz);
    const double m = 12.0 * std::log2 (p.noteOnHz / 440.0) + 69.0;
    const double d = nearestScaleNote (m, 0, 1) - m;
    const double expected = 441.0 * std::pow (2.0, d / 12.0);
    ASSERT_GT (std::abs (d), 0.1);
    EXPECT_NEAR (dominantFrequency (out, 8192, rate), expected, expected * 0.001);
}

INSTANTIATE_TEST_SUITE_P (Effects, PitchCorrectionShiftsTheSignal,
                          ::testing::Values (CorrectionCase{natural, 450.0f}, CorrectionCase{hardTune, 450.0f},
                                             CorrectionCase{hardTune, 455.0f}, CorrectionCase{formantSafe, 450.0f},
                                             CorrectionCase{hardTune, 285.0f}));

TEST (PitchCorrectionHardTune, GlidesWithItsTimeConstant)
{
    // D = 100: T = 0.5 ms; D = 0: T = 25 ms. smoothed(n) = target (1 - c^n), c = exp(-1 / (T rate)).
    for (float d : {100.0f, 0.0f})
    {
        auto group = std::make_unique<PitchCorrectionEffectEngines> ();
        group->prepare (rate);
        const auto s = knobsOf (45, {{'A', 55.0f}, {'B', scaleKnob (1)}, {'C', 100.0f}, {'D', d}});
        const auto context = contextAt (rate, 120.0f, 440.0f); // F# major: target -1
        const double t = (0.5 + 24.5 * (1.0 - d / 100.0)) * 0.001;
        const double c = std::exp (-1.0 / (t * rate));
        for (int n = 1; n <= 2000; ++n)
        {
            float l = 0.1f, r = 0.1f;
            group->process (hardTune, l, r, s, 1.0f, context);
            ASSERT_NEAR (group->hardTune.smoothedCorrection, -(1.0 - std::pow (c, n)), 1e-4) << "D " << d << " " << n;
        }
    }
}

namespace
{
// Gain of an unchanged spectrum through the 1024-point analysis and synthesis
// windows at a 256-sample hop, for input sample n in steady state.
double overlapGain1024 (int n)
{
    double sum = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        const int i = n % 256 + 256 * j;
        const double w = 0.5 - 0.5 * std::cos (2.0 * kelvo::test::pitchPi * i / 1023.0);
        sum += w * w;
    }
    return sum * 2.0 / 3.0;
}
} // namespace

TEST (PitchCorrectionPolyphonicSpectral, OutputLagsTheInputByExactly1024Samples)
{
    // Strength 0: every ratio is 1, so the spectrum passes unchanged.
    kelvo::test::TestNoise noise;
    std::vector<float> input (12000);
    for (auto& x : input)
        x = noise.next ();
    const auto s = knobsOf (45, {{'C', 0.0f}, {'I', 50.0f}});
    const auto out = render (polyphonicSpectral, s, input, 0.0f);
    for (int n = 0; n < 1024; ++n)
        ASSERT_EQ (out[(size_t)n], 0.0f) << n;
    for (int n = 768; n + 1024 < (int)input.size (); ++n)
        ASSERT_NEAR (out[(size_t)n + 1024], input[(size_t)n] * overlapGain1024 (n), 5e-4) << n;
}

TEST (PitchCorrectionPolyphonicSpectral, PullsASharpToneOntoTheScale)
{
    // C major, full strength: a 450 Hz tone is nearest A 440.
    const auto s = knobsOf (45, {{'A', 0.0f},
                                 {'B', scaleKnob (1)},
                                 {'C', 100.0f},
                                 {'D', 0.0f},
                                 {'E', 50.0f},
                                 {'G', 0.0f},
                                 {'H', 0.0f},
                                 {'I', 50.0f}});
    const auto out = render (polyphonicSpectral, s, sineWave (450.0, rate, 80000), 0.0f);
    EXPECT_NEAR (dominantFrequency (out, 8192, rate), 440.0, 0.5);
}

TEST (PitchCorrectionVocoderPeaks, AFullListKeepsTheTwelveStrongest)
{
    // Fourteen bin-centred sines, growing in level with their bin: the two
    // that arrive last (the strongest) displace the two weakest.
    auto vocoder = std::make_unique<PitchCorrectionVocoder> ();
    vocoder->reset ();
    std::vector<int> bins;
    for (int i = 0; i < 14; ++i)
        bins.push_back (20 + 20 * i);
    for (int n = 0; n < 1024; ++n)
    {
        double x = 0.0;
        for (int i = 0; i < 14; ++i)
            x += 0.01 * (i + 1) * std::sin (2.0 * kelvo::test::pitchPi * bins[(size_t)i] * n / 1024.0);
        vocoder->process ((float)x, 0, 0, 1.0f, 0.0f, 8, 0.5f, 0.0f);
    }
    ASSERT_EQ (vocoder->peakCount (), 12);
    std::set<int> kept;
    for (const auto& p : vocoder->peaks ())
        kept.insert (p.bin);
    EXPECT_EQ (kept, std::set<int> (bins.begin () + 2, bins.end ()));
}

TEST (PitchCorrectionEngines, ResetMatchesAFreshPreparation)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (5000);
    for (auto& x : input)
        x = noise.next ();
    const auto s = knobsOf (45, {}, 70.0f);
    const auto context = contextAt (rate, 120.0f, 450.0f);
    for (int device : {natural, hardTune, formantSafe, polyphonicSpectral})
    {
        auto used = std::make_unique<PitchCorrectionEffectEngines> ();
        used->prepare (rate);
        for (float x : input)
        {
            float l = x, r = x;
            used->process (device, l, r, s, 1.0f, context);
        }
        used->reset ();
        auto fresh = std::make_unique<PitchCorrectionEffectEngines> ();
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

TEST (PitchCorrectionVocoderRatios, WithoutPeaksEveryBinGlidesBackTowardOne)
{
    // A 450 Hz tone in C major pulls the bins around it toward 440 / 450; when
    // the input stops, the frames find no peak and each bin's ratio moves by
    // a = 0.08 + 0.85 glide toward 1 per frame.
    auto vocoder = std::make_unique<PitchCorrectionVocoder> ();
    vocoder->reset ();
    const float glide = 0.6f;
    const auto tone = sineWave (450.0, rate, 8192);
    for (float x : tone)
        vocoder->process (x, 0, 1, 1.0f, 0.0f, 8, glide, 0.0f);
    const int bin = (int)std::lround (450.0 * 1024.0 / rate);
    EXPECT_LT (vocoder->smoothedRatio[(size_t)bin], 0.99);
    // Run until the next frame boundary with silence that already fills the frame.
    for (int n = 0; n < 1024; ++n)
        vocoder->process (0.0f, 0, 1, 1.0f, 0.0f, 8, glide, 0.0f);
    ASSERT_EQ (vocoder->hopCounter, 0);
    ASSERT_EQ (vocoder->peakCount (), 0);
    const auto before = vocoder->smoothedRatio;
    for (int n = 0; n < 256; ++n)
        vocoder->process (0.0f, 0, 1, 1.0f, 0.0f, 8, glide, 0.0f);
    const double a = 0.08 + 0.85 * (double)glide;
    for (int k = 0; k <= 512; ++k)
        ASSERT_NEAR (vocoder->smoothedRatio[(size_t)k], a * before[(size_t)k] + (1.0 - a), 1e-12) << k;
}
