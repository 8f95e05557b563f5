#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "PitchTestSupport.h"

#include "effects/pitch/PitchShiftEffectEngines.h"

#include <cmath>
#include <initializer_list>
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

enum Mode
{
    granular,
    phaseVocoder,
    varispeed,
    formantPreserving
};

// Left channel of a stereo run of `input` through the Pitch Shift group in `mode`.
std::vector<float> render (int mode, const EffectSlotSettings& s, const std::vector<float>& input, float mixGain = 1.0f)
{
    auto group = std::make_unique<PitchShiftEffectEngines> ();
    group->prepare (rate);
    const auto context = contextAt (rate);
    std::vector<float> out (input.size ());
    for (size_t n = 0; n < input.size (); ++n)
    {
        float l = input[n], r = input[n];
        group->process (mode, l, r, s, mixGain, context);
        out[n] = l;
    }
    return out;
}

EffectSlotSettings pitchShift (std::initializer_list<std::pair<char, float>> knobs)
{
    // Varispeed's tape colour and wow off, so that only the shift changes the tone.
    auto s = knobsOf (10, {{'D', 0.0f}, {'E', 0.0f}}, 50.0f);
    for (const auto& [letter, value] : knobs)
        s.macro (letter) = value;
    return s;
}
} // namespace

class PitchShiftEveryMode : public ::testing::TestWithParam<int>
{
};

TEST_P (PitchShiftEveryMode, NoShiftLeavesTheSamplesUnchangedAtAnyMix)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (5000);
    for (auto& x : input)
        x = noise.next ();
    for (float a : {0.0f, 0.4f}) // 0.4 % is 0.048 semitone: below the 0.05 at which a voice sounds
    {
        const auto out = render (GetParam (), pitchShift ({{'A', a}, {'B', 0.0f}}), input, 0.7f);
        for (size_t n = 0; n < input.size (); ++n)
            ASSERT_EQ (out[n], input[n]) << "A " << a << " sample " << n;
    }
}

TEST_P (PitchShiftEveryMode, AHalfPercentShiftIsAlreadyAVoice)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (5000);
    for (auto& x : input)
        x = noise.next ();
    const auto out = render (GetParam (), pitchShift ({{'A', 0.5f}, {'B', 0.0f}}), input);
    int changed = 0;
    for (size_t n = 0; n < input.size (); ++n)
        changed += out[n] != input[n] ? 1 : 0;
    EXPECT_GT (changed, 4000);
}

INSTANTIATE_TEST_SUITE_P (Effects, PitchShiftEveryMode,
                          ::testing::Values (granular, phaseVocoder, varispeed, formantPreserving));

struct SineCase
{
    int mode;
    float a, b, c;
    double expectedHz;
};

class PitchShiftMovesASine : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (PitchShiftMovesASine, MeasuredFrequencyFollowsTheKnobs)
{
    const auto& p = GetParam ();
    const auto out = render (p.mode, pitchShift ({{'A', p.a}, {'B', p.b}, {'C', p.c}}), sineWave (440.0, rate, 72000));
    EXPECT_NEAR (dominantFrequency (out, 4096, rate), p.expectedHz, p.expectedHz * 0.004);
}

// Up = 0.12 A semitones, down = 0.12 B semitones: A = 100 is an octave up,
// B = 100 an octave down, A = 58.33 seven semitones up. Granular with C = 80
// runs 100 ms windows whose taps sit a quarter window (11 cycles of 440 Hz)
// apart, so the taps add in phase and a wrapping tap jumps by whole cycles.
// The phase vocoder runs without phase lock (C = 0): a locked shifter keeps
// the input's phases.
INSTANTIATE_TEST_SUITE_P (
    Effects, PitchShiftMovesASine,
    ::testing::Values (SineCase{granular, 100.0f, 0.0f, 80.0f, 880.0}, SineCase{granular, 0.0f, 100.0f, 80.0f, 220.0},
                       SineCase{granular, 700.0f / 12.0f, 0.0f, 80.0f, 440.0 * std::pow (2.0, 7.0 / 12.0)},
                       SineCase{phaseVocoder, 100.0f, 0.0f, 0.0f, 880.0},
                       SineCase{phaseVocoder, 0.0f, 100.0f, 0.0f, 220.0},
                       SineCase{varispeed, 100.0f, 0.0f, 50.0f, 880.0}, SineCase{varispeed, 0.0f, 100.0f, 50.0f, 220.0},
                       SineCase{formantPreserving, 100.0f, 0.0f, 50.0f, 880.0},
                       SineCase{formantPreserving, 0.0f, 100.0f, 50.0f, 220.0}));

TEST (PitchShiftVoices, OneVoiceIsNotHalvedAndTwoAreAveraged)
{
    // Spectral modes: left = (sum of the active voices' shifters / n) x trim x m + (1 - m) x dry,
    // with trim = 0.65 + 0.7 G' and the controls of knobs C, D, E.
    kelvo::test::TestNoise noise;
    std::vector<float> input (6000);
    for (auto& x : input)
        x = noise.next ();
    const float m = 0.8f, trim = 0.65f + 0.7f * 0.9f;
    for (float b : {0.0f, 100.0f})
    {
        const auto s = pitchShift ({{'A', 100.0f}, {'B', b}, {'C', 30.0f}, {'D', 20.0f}, {'E', 10.0f}, {'G', 90.0f}});
        const auto out = render (phaseVocoder, s, input, m);
        auto up = std::make_unique<PitchShiftVocoder> ();
        auto down = std::make_unique<PitchShiftVocoder> ();
        up->reset ();
        down->reset ();
        for (size_t n = 0; n < input.size (); ++n)
        {
            float wet = up->processSample (input[n], 12.0f, 0.3f, 0.2f, 0.1f, 0.0f, 8);
            int voices = 1;
            if (b > 0.0f)
                wet += down->processSample (input[n], -12.0f, 0.3f, 0.2f, 0.1f, 0.0f, 8), voices = 2;
            const float expected = wet / (float)voices * trim * m + (1.0f - m) * input[n];
            ASSERT_NEAR (out[n], expected, 1e-6f) << "B " << b << " sample " << n;
        }
    }
}

TEST (PitchShiftVoices, GranularMixBlendsTheWetVoiceWithTheDryInput)
{
    // out = wet x m + (1 - m) x dry: at m = 0.25 the dry sine keeps 3/4 of its level.
    const auto input = sineWave (440.0, rate, 40000, 0.5f);
    const auto out = render (granular, pitchShift ({{'A', 100.0f}, {'B', 0.0f}}), input, 0.25f);
    EXPECT_NEAR (componentAmplitude (out, 8192, 16384, 440.0, rate), 0.375, 0.01);
}

TEST (PitchShiftVoices, ResetMatchesAFreshPreparation)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (6000);
    for (auto& x : input)
        x = noise.next ();
    const auto s = pitchShift ({{'A', 80.0f}, {'B', 30.0f}});
    const auto context = contextAt (rate);
    for (int mode : {granular, phaseVocoder, varispeed, formantPreserving})
    {
        auto used = std::make_unique<PitchShiftEffectEngines> ();
        used->prepare (rate);
        for (float x : input)
        {
            float l = x, r = -x;
            used->process (mode, l, r, s, 1.0f, context);
        }
        used->reset ();
        auto fresh = std::make_unique<PitchShiftEffectEngines> ();
        fresh->prepare (rate);
        for (size_t n = 0; n < input.size (); ++n)
        {
            float l1 = input[n], r1 = -input[n], l2 = input[n], r2 = -input[n];
            used->process (mode, l1, r1, s, 1.0f, context);
            fresh->process (mode, l2, r2, s, 1.0f, context);
            ASSERT_EQ (l1, l2) << "mode " << mode << " sample " << n;
            ASSERT_EQ (r1, r2) << "mode " << mode << " sample " << n;
        }
    }
}
