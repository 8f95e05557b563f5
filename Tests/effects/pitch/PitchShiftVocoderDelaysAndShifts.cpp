#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "PitchTestSupport.h"

#include "effects/pitch/PitchShiftVocoder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using kelvo::test::dominantFrequency;
using kelvo::test::sineWave;

namespace
{
constexpr double rate = 44100.0;

struct Controls
{
    float semitones = 0.0f, lock = 0.0f, smooth = 0.0f, transient = 0.0f, formant = 0.0f;
    int width = 8;
};

std::vector<float> shift (const std::vector<float>& input, const Controls& c)
{
    auto vocoder = std::make_unique<PitchShiftVocoder> ();
    vocoder->reset ();
    std::vector<float> out (input.size ());
    for (size_t n = 0; n < input.size (); ++n)
        out[n] = vocoder->processSample (input[n], c.semitones, c.lock, c.smooth, c.transient, c.formant, c.width);
    return out;
}

// Sum of the squared analysis-synthesis windows that cover input sample n in
// steady state, times 2/3: the gain an unchanged spectrum passes with.
double overlapGain (int n)
{
    double sum = 0.0;
    for (int j = 0; j < 4; ++j)
    {
        const int i = n % 128 + 128 * j;
        const double w = 0.5 - 0.5 * std::cos (2.0 * kelvo::test::pitchPi * i / 511.0);
        sum += w * w;
    }
    return sum * 2.0 / 3.0;
}

// Magnitude-weighted mean frequency of x[start .. start + 8192).
double spectralCentroid (const std::vector<float>& x, size_t start)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> buffer (2 * size, 0.0f);
    for (int n = 0; n < size; ++n)
        buffer[(size_t)n] =
            x[start + (size_t)n] * (float)(0.5 - 0.5 * std::cos (2.0 * kelvo::test::pitchPi * n / size));
    fft.performFrequencyOnlyForwardTransform (buffer.data (), true);
    double weighted = 0.0, total = 0.0;
    for (int k = 1; k < size / 2; ++k)
    {
        weighted += buffer[(size_t)k] * k * rate / size;
        total += buffer[(size_t)k];
    }
    return weighted / total;
}
} // namespace

TEST (PitchShiftVocoder, ShiftZeroWithLockIsTheInputDelayedByOneFrame)
{
    kelvo::test::TestNoise noise;
    std::vector<float> input (20000);
    for (auto& x : input)
        x = noise.next ();
    Controls c;
    c.lock = 1.0f;
    const auto out = shift (input, c);

    for (int n = 0; n < 512; ++n)
        ASSERT_EQ (out[(size_t)n], 0.0f) << n;
    // From the fourth frame on every input sample is covered by four windows.
    for (int n = 384; n + 512 < (int)input.size (); ++n)
        ASSERT_NEAR (out[(size_t)n + 512], input[(size_t)n] * overlapGain (n), 2e-4) << n;
}

TEST (PitchShiftVocoder, FirstFrameRunsOnTheFiveHundredTwelfthSample)
{
    auto vocoder = std::make_unique<PitchShiftVocoder> ();
    vocoder->reset ();
    // A constant input: the output stays exactly 0 until the first frame's
    // overlap-add reaches the read position, then follows the window.
    int firstNonZero = -1;
    for (int n = 0; n < 2000 && firstNonZero < 0; ++n)
        if (vocoder->processSample (0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 8) != 0.0f)
            firstNonZero = n;
    // Sample 512 carries the frame's first (zero-weight) sample; 513 is the first non-zero one.
    EXPECT_EQ (firstNonZero, 513);
}

TEST (PitchShiftVocoder, ResetRestoresTheStartState)
{
    auto used = std::make_unique<PitchShiftVocoder> ();
    used->reset ();
    kelvo::test::TestNoise noise;
    for (int n = 0; n < 3000; ++n)
        used->processSample (noise.next (), 7.0f, 0.3f, 0.4f, 0.5f, 0.6f, 5);
    used->reset ();
    auto fresh = std::make_unique<PitchShiftVocoder> ();
    fresh->reset ();
    for (int n = 0; n < 3000; ++n)
    {
        const float x = noise.next ();
        ASSERT_EQ (used->processSample (x, 7.0f, 0.3f, 0.4f, 0.5f, 0.6f, 5),
                   fresh->processSample (x, 7.0f, 0.3f, 0.4f, 0.5f, 0.6f, 5))
            << n;
    }
}

struct ShiftCase
{
    double inputHz;
    float semitones;
};

class PitchShiftVocoderMovesASine : public ::testing::TestWithParam<ShiftCase>
{
};

TEST_P (PitchShiftVocoderMovesASine, MeasuredFrequencyIsTheInputTimesTheRatio)
{
    const auto& p = GetParam ();
    Controls c;
    c.semitones = p.semitones;
    const auto out = shift (sineWave (p.inputHz, rate, 70000), c);
    const double expected = p.inputHz * std::pow (2.0, p.semitones / 12.0);
    EXPECT_NEAR (dominantFrequency (out, 2048, rate), expected, expected * 0.003);
}

INSTANTIATE_TEST_SUITE_P (Effects, PitchShiftVocoderMovesASine,
                          ::testing::Values (ShiftCase{440.0, 12.0f}, ShiftCase{880.0, -12.0f}, ShiftCase{330.0, 7.0f},
                                             ShiftCase{523.25, -5.0f}));

TEST (PitchShiftVocoder, FormantAmountKeepsTheSpectralEnvelopeInPlace)
{
    // A bright pulse train through an octave up: without the formant control
    // its spectral centre of mass climbs with the partials; with it the
    // envelope stays where it was and so does the centre, near the input's.
    std::vector<float> input (40000);
    for (size_t n = 0; n < input.size (); ++n)
    {
        double v = 0.0;
        for (int h = 1; h <= 30; ++h)
            v += std::sin (2.0 * kelvo::test::pitchPi * 110.0 * h * (double)n / rate) /
                 (1.0 + std::pow ((h * 110.0 - 1000.0) / 300.0, 2.0));
        input[n] = (float)(0.1 * v);
    }
    Controls plain;
    plain.semitones = 12.0f;
    Controls kept = plain;
    kept.formant = 1.0f;
    kept.width = 4;
    const double inputCentre = spectralCentroid (input, 10000);
    const double plainCentre = spectralCentroid (shift (input, plain), 10000);
    const double keptCentre = spectralCentroid (shift (input, kept), 10000);
    EXPECT_GT (plainCentre, 1.5 * inputCentre);
    EXPECT_LT (std::abs (keptCentre - inputCentre), 0.25 * inputCentre);
}

TEST (PitchShiftVocoder, SmoothingAndEnvelopeFollowTheirNeighbourhoods)
{
    auto vocoder = std::make_unique<PitchShiftVocoder> ();
    vocoder->reset ();
    kelvo::test::TestNoise noise;
    const float s = 0.7f;
    const int width = 5;
    for (int n = 0; n < 512; ++n) // the first frame runs on the 512th sample
        vocoder->processSample (noise.next (), 3.0f, 0.0f, s, 0.0f, 0.5f, width);
    const auto& m = vocoder->magnitude;
    auto at = [&m] (int k) { return (double)m[(size_t)std::clamp (k, 0, 256)]; };
    for (int k = 0; k <= 256; ++k)
    {
        const double smoothed =
            (1.0 - s) * at (k) + s * (at (k - 2) + at (k - 1) + 2.0 * at (k) + at (k + 1) + at (k + 2)) / 6.0;
        ASSERT_NEAR (vocoder->smoothedMagnitude[(size_t)k], smoothed, 1e-4 * (1.0 + smoothed)) << k;
    }
    for (int k = 0; k <= 256; ++k)
    {
        double sum = 0.0;
        int count = 0;
        for (int j = std::max (k - width, 0); j <= std::min (k + width, 256); ++j, ++count)
            sum += vocoder->smoothedMagnitude[(size_t)j];
        ASSERT_NEAR (vocoder->envelope[(size_t)k], sum / count, 1e-4 * (1.0 + sum / count)) << k;
    }
}

TEST (PitchShiftVocoder, ATransientFrameTakesTheSourcePhases)
{
    // Quiet noise, then from sample 2048 loud noise: the next frame's magnitude
    // sum jumps far above 1.15 times its running average. With transient reset
    // the synthesis phases restart from the analysis phases (unshifted, so the
    // source of bin k is bin k); without it they keep accumulating.
    for (float transient : {1.0f, 0.0f})
    {
        auto vocoder = std::make_unique<PitchShiftVocoder> ();
        vocoder->reset ();
        kelvo::test::TestNoise noise;
        for (int n = 0; n < 2048 + 129; ++n)
        {
            const float x = noise.next () * (n < 2048 ? 0.001f : 1.0f);
            vocoder->processSample (x, 0.0f, 0.0f, 0.0f, transient, 0.0f, 8);
        }
        ASSERT_EQ (vocoder->hopCounter, 1); // a frame has just run, both of its calls
        int equal = 0;
        for (int k = 0; k <= 256; ++k)
            equal += vocoder->synthesisPhase[(size_t)k] == vocoder->lastPhase[(size_t)k] ? 1 : 0;
        if (transient > 0.0f)
            EXPECT_EQ (equal, 257);
        else
            EXPECT_LT (equal, 10);
    }
}
