#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "effects/modulation/PhaserEffectEngines.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <vector>

using namespace kelvo;
using kelvo::test::knobsOf;
using kelvo::test::TestNoise;

namespace
{
constexpr double rate = 48000.0;
constexpr int fftOrder = 12;
constexpr int fftSize = 1 << fftOrder;

std::vector<std::complex<float>> spectrum (const std::vector<float>& x)
{
    juce::dsp::FFT fft (fftOrder);
    std::vector<std::complex<float>> in (fftSize), out (fftSize);
    for (int n = 0; n < fftSize; ++n)
        in[(size_t)n] = x[(size_t)n];
    fft.perform (in.data (), out.data (), false);
    return out;
}

// Largest deviation in dB of the output's magnitude spectrum from the input's,
// for periodic white noise run until the phaser is in its steady state.
double largestSpectrumChangeDb (const EffectSlotSettings& settings)
{
    PhaserEngine phaser;
    TestNoise noise;
    std::vector<float> period ((size_t)fftSize);
    for (auto& x : period)
        x = noise.next ();

    std::vector<float> out ((size_t)fftSize);
    const int periods = 12;
    for (int p = 0; p < periods; ++p)
        for (int n = 0; n < fftSize; ++n)
        {
            float l = period[(size_t)n], r = period[(size_t)n];
            phaser.process (l, r, settings, 1.0f, rate);
            out[(size_t)n] = l;
        }

    const auto x = spectrum (period), y = spectrum (out);
    double worst = 0.0;
    for (int k = 1; k < fftSize / 2; ++k)
    {
        const double ratio = std::abs (y[(size_t)k]) / std::abs (x[(size_t)k]);
        worst = std::max (worst, std::abs (20.0 * std::log10 (ratio)));
    }
    return worst;
}
} // namespace

TEST (PhaserStagesAndAllpassResponse, StageCountFollowsKnobD)
{
    const struct
    {
        float d;
        int stages;
    } cases[] = {{0.0f, 4},   {16.0f, 4},   {17.0f, 6},  {50.0f, 8},  {83.0f, 8},
                 {84.0f, 10}, {100.0f, 10}, {-20.0f, 4}, {180.0f, 10}};
    for (const auto& c : cases)
        EXPECT_EQ (phaserStageCount (c.d), c.stages) << "D " << c.d;
}

TEST (PhaserStagesAndAllpassResponse, WithoutFeedbackTheChainKeepsTheMagnitudeSpectrum)
{
    for (float d : {0.0f, 50.0f, 100.0f})
    {
        SCOPED_TRACE (d);
        // B = 0 holds the sweep still, so the chain is time invariant.
        const auto s = knobsOf (3, {{'B', 0.0f}, {'C', 0.0f}, {'D', d}, {'E', 40.0f}});
        EXPECT_LT (largestSpectrumChangeDb (s), 0.1);
    }
    // Feedback colours the spectrum, so the measurement above can fail.
    const auto withFeedback = knobsOf (3, {{'B', 0.0f}, {'C', 100.0f}, {'D', 50.0f}, {'E', 40.0f}});
    EXPECT_GT (largestSpectrumChangeDb (withFeedback), 3.0);
}

TEST (PhaserStagesAndAllpassResponse, ChainIsTheStageCountOfFirstOrderAllpasses)
{
    // One stage's impulse response: c, then (1 - c^2)(-c)^(n-1).
    const double c = -0.6;
    for (int stages : {4, 6, 8, 10})
    {
        SCOPED_TRACE (stages);
        std::array<double, PhaserEngine::maxStages> memory{};
        double last = 0.0;
        std::vector<double> response;
        for (int n = 0; n < 64; ++n)
            response.push_back (phaserAllpassChain (n == 0 ? 1.0 : 0.0, c, 0.0, stages, memory, last));

        // Cascade of `stages` identical sections computed independently.
        std::vector<double> expected (64, 0.0);
        expected[0] = 1.0;
        for (int s = 0; s < stages; ++s)
        {
            std::vector<double> next (64, 0.0);
            for (int n = 0; n < 64; ++n)
                for (int k = 0; k <= n; ++k)
                {
                    const double h = k == 0 ? c : (1.0 - c * c) * std::pow (-c, k - 1);
                    next[(size_t)n] += h * expected[(size_t)(n - k)];
                }
            expected = next;
        }
        for (int n = 0; n < 64; ++n)
            EXPECT_NEAR (response[(size_t)n], expected[(size_t)n], 1e-12) << n;
    }
}

TEST (PhaserStagesAndAllpassResponse, FeedbackTakesThePreviousChainOutput)
{
    std::array<double, PhaserEngine::maxStages> memory{};
    double last = 0.0;
    // With c = 0 every stage is a one-sample delay: the chain is z^-N with
    // feedback f, so an impulse returns at N, then f later at 2N + 1.
    const double f = 0.95;
    std::vector<double> y;
    for (int n = 0; n < 20; ++n)
        y.push_back (phaserAllpassChain (n == 0 ? 1.0 : 0.0, 0.0, f, 4, memory, last));
    EXPECT_DOUBLE_EQ (y[4], 1.0);
    EXPECT_DOUBLE_EQ (y[9], f);
    EXPECT_DOUBLE_EQ (y[14], f * f);
    EXPECT_DOUBLE_EQ (y[5], 0.0);
}

TEST (PhaserStagesAndAllpassResponse, EngineRunsTheStageCountOfKnobDAtTheCentreFrequency)
{
    // B = 0 parks the sweep at the centre 100 x 30^(E/100) Hz; at mix 1 the
    // output is the chain alone.
    const double centre = 100.0 * std::pow (30.0, 0.4);
    const double k = std::tan (3.141592653589793 * centre / rate);
    const double c = (k - 1.0) / (k + 1.0);
    for (const auto& [d, stages] : {std::pair{0.0f, 4}, std::pair{50.0f, 8}, std::pair{100.0f, 10}})
    {
        SCOPED_TRACE (d);
        PhaserEngine phaser;
        const auto s = knobsOf (3, {{'B', 0.0f}, {'C', 0.0f}, {'D', d}, {'E', 40.0f}});
        std::array<double, PhaserEngine::maxStages> memory{};
        double last = 0.0;
        for (int n = 0; n < 256; ++n)
        {
            const float x = n == 0 ? 1.0f : 0.0f;
            float l = x, r = x;
            phaser.process (l, r, s, 1.0f, rate);
            const double expected = phaserAllpassChain (x, c, 0.0, stages, memory, last);
            ASSERT_NEAR (l, expected, 1e-6) << n;
            ASSERT_NEAR (r, expected, 1e-6) << n;
        }
    }
}
