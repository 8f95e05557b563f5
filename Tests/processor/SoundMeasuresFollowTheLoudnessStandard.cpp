// The measures that judge the factory bank against signals whose loudness the
// loudness standard and its conformance tests state: the K-weighting
// coefficients at 48 kHz, the level of a full-scale tone, and the gates that
// keep quiet or silent stretches from lowering the integrated loudness.
#include "support/SoundMeasures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace kelvo::measure;

namespace
{
constexpr double rate = 48000.0;

// Appends seconds of a sine of amplitude dbfs (peak, dB re full scale) to one or both channels.
void appendSine (std::vector<float>& left, std::vector<float>& right, double seconds, double dbfs, double hz = 1000.0,
                 bool leftOnly = false)
{
    const double amplitude = dbfs <= -200.0 ? 0.0 : std::pow (10.0, dbfs / 20.0);
    const auto n = (size_t)std::lround (seconds * rate);
    const size_t start = left.size ();
    for (size_t i = 0; i < n; ++i)
    {
        const auto x = (float)(amplitude * std::sin (2.0 * M_PI * hz * (double)(start + i) / rate));
        left.push_back (x);
        right.push_back (leftOnly ? 0.0f : x);
    }
}

double loudnessOfSteps (std::initializer_list<std::pair<double, double>> steps) // (seconds, dBFS)
{
    std::vector<float> left, right;
    for (const auto& [seconds, dbfs] : steps)
        appendSine (left, right, seconds, dbfs);
    return integratedLoudness (left, right, rate);
}
} // namespace

TEST (SoundMeasures, KWeightingAt48kHzHasTheStandardsCoefficients)
{
    const auto shelf = kWeightingShelf (rate);
    EXPECT_NEAR (shelf.b0, 1.53512485958697, 1.0e-7);
    EXPECT_NEAR (shelf.b1, -2.69169618940638, 1.0e-7);
    EXPECT_NEAR (shelf.b2, 1.19839281085285, 1.0e-7);
    EXPECT_NEAR (shelf.a1, -1.69065929318241, 1.0e-7);
    EXPECT_NEAR (shelf.a2, 0.73248077421585, 1.0e-7);
    const auto highPass = kWeightingHighPass (rate);
    EXPECT_EQ (highPass.b0, 1.0);
    EXPECT_EQ (highPass.b1, -2.0);
    EXPECT_EQ (highPass.b2, 1.0);
    EXPECT_NEAR (highPass.a1, -1.99004745483398, 1.0e-7);
    EXPECT_NEAR (highPass.a2, 0.99007225036621, 1.0e-7);
}

TEST (SoundMeasures, AFullScaleToneInOneChannelReadsMinusThreeLufs)
{
    // A 0 dBFS sine of 997 Hz in one channel of a stereo signal: -3.01 LUFS,
    // since the weighting's gain there and the standard's offset cancel and
    // a sine's mean square is one half.
    std::vector<float> left, right;
    appendSine (left, right, 5.0, 0.0, 997.0, true);
    EXPECT_NEAR (integratedLoudness (left, right, rate), -3.01, 0.1);
}

TEST (SoundMeasures, StereoTonesReadTheirLevel)
{
    // A 1 kHz sine at L dBFS in both channels reads L LUFS.
    for (double level : {-23.0, -33.0, -10.0})
    {
        SCOPED_TRACE (level);
        EXPECT_NEAR (loudnessOfSteps ({{20.0, level}}), level, 0.1);
    }
}

TEST (SoundMeasures, GatesKeepQuietAndSilentStretchesOut)
{
    // -36 dBFS around a minute at -23: the relative gate drops the quiet parts.
    EXPECT_NEAR (loudnessOfSteps ({{10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}}), -23.0, 0.1);
    EXPECT_NEAR (loudnessOfSteps ({{10.0, -72.0}, {10.0, -36.0}, {60.0, -23.0}, {10.0, -36.0}, {10.0, -72.0}}), -23.0,
                 0.1);
    // A silent half does not lower the loudness (the absolute gate): of the
    // 97 blocks of 10 s, the 47 inside the tone count in full and the three
    // across its end with 3/4, 1/2 and 1/4 of its energy; counting the silent
    // ones too would read 3 dB lower.
    EXPECT_NEAR (loudnessOfSteps ({{5.0, -20.0}, {5.0, -300.0}}), -20.0 + 10.0 * std::log10 (48.5 / 50.0), 0.02);
    // Without the gates the quiet parts would count: a plain mean of the
    // first case lies about 1 dB lower, so the gate made the difference.
    const double plainMean = 10.0 * std::log10 ((60.0 * std::pow (10.0, -2.3) + 20.0 * std::pow (10.0, -3.6)) / 80.0);
    EXPECT_LT (plainMean, -24.0);
    // Nothing above the absolute gate, or too short for one block: no loudness.
    EXPECT_EQ (loudnessOfSteps ({{3.0, -80.0}}), silenceDb);
    EXPECT_EQ (loudnessOfSteps ({{0.3, -10.0}}), silenceDb);
}

TEST (SoundMeasures, SideAgainstMidAndDifferencesOfRenders)
{
    std::vector<float> left, right;
    appendSine (left, right, 1.0, -10.0);
    const size_t n = left.size ();
    EXPECT_EQ (sideToMidDb (left, right, 0, n), silenceDb); // mono

    std::vector<float> silent (n, 0.0f);
    EXPECT_NEAR (sideToMidDb (left, silent, 0, n), 0.0, 1.0e-9); // one channel: side equals mid

    // Two unrelated noises of one level: side and mid alike.
    std::mt19937 random (7);
    std::normal_distribution<float> noise (0.0f, 0.1f);
    std::vector<float> a (n), b (n);
    for (size_t i = 0; i < n; ++i)
    {
        a[i] = noise (random);
        b[i] = noise (random);
    }
    EXPECT_NEAR (sideToMidDb (a, b, 0, n), 0.0, 0.2);

    // The sine as mid (mean square 0.5 * 0.1) and 0.75 of a noise as side
    // (mean square 0.75^2 * 0.01).
    std::vector<float> l (n), r (n), zero (n, 0.0f);
    for (size_t i = 0; i < n; ++i)
    {
        l[i] = left[i] + 0.75f * a[i];
        r[i] = left[i] - 0.75f * a[i];
    }
    const double expected = 10.0 * std::log10 ((0.75 * 0.75 * 0.01) / (0.5 * 0.1));
    EXPECT_NEAR (sideToMidDb (l, r, 0, n), expected, 0.3);

    // Differences: none, the whole render, half of it.
    EXPECT_EQ (differenceDb (left, right, left, right), silenceDb);
    EXPECT_NEAR (differenceDb (left, right, zero, zero), 0.0, 1.0e-9);
    std::vector<float> halfLeft (n), halfRight (n);
    for (size_t i = 0; i < n; ++i)
    {
        halfLeft[i] = 0.5f * left[i];
        halfRight[i] = 0.5f * right[i];
    }
    EXPECT_NEAR (differenceDb (left, right, halfLeft, halfRight), 20.0 * std::log10 (0.5), 1.0e-6);
}
