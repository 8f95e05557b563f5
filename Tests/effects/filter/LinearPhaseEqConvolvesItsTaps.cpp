// The linear-phase EQ's filter loop (symmetric taps folded, both channels side by
// side, a history written twice) against the plain convolution of its taps with the
// input, across many wraps of the history, and its dry path as a pure delay.
#include "effects/ToneEngineTestSupport.h"
#include "effects/filter/LinearPhaseEqEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

TEST (LinearPhaseEqEngine, WetOutputIsTheConvolutionOfItsTapsWithTheInput)
{
    // Boosts, cuts and both pass filters, so that no tap is trivially zero.
    const auto settings =
        knobs ({{'A', 80.0f}, {'B', 25.0f}, {'E', 70.0f}, {'G', 35.0f}, {'M', 20.0f}, {'O', 85.0f}, {'N', 70.0f}});
    LinearPhaseEqEngine eq;
    eq.sampleRate = 48000.0;
    eq.prepare ();

    Noise noise;
    std::vector<float> inLeft, inRight;
    const int length = 6 * LinearPhaseEqEngine::tapCount + 31;
    float worst = 0.0f;
    for (int n = 0; n < length; ++n)
    {
        inLeft.push_back (noise.next ());
        inRight.push_back (0.5f * noise.next ());
        float l = inLeft.back (), r = inRight.back ();
        eq.process (l, r, settings, 1.0f);
        if (n < LinearPhaseEqEngine::checkInterval)
            continue; // the first design lands on the first sample: from here the taps stand
        double expectLeft = 0.0, expectRight = 0.0;
        for (int k = 0; k < LinearPhaseEqEngine::tapCount && k <= n; ++k)
        {
            expectLeft += eq.taps[(size_t)k] * (double)inLeft[(size_t)(n - k)];
            expectRight += eq.taps[(size_t)k] * (double)inRight[(size_t)(n - k)];
        }
        worst = std::max (worst, std::abs (l - (float)expectLeft));
        worst = std::max (worst, std::abs (r - (float)expectRight));
    }
    EXPECT_LT (worst, 1.0e-6f);
    // The taps are not a bare delay, so the comparison means something.
    EXPECT_GT (std::abs (eq.taps[LinearPhaseEqEngine::latency - 1]), 1.0e-4);
}

TEST (LinearPhaseEqEngine, DryPathIsTheInputDelayedByTheLatency)
{
    const auto settings = knobs ({{'A', 90.0f}});
    LinearPhaseEqEngine eq;
    eq.sampleRate = 44100.0;
    eq.prepare ();
    Noise noise;
    std::vector<float> in;
    for (int n = 0; n < 3 * LinearPhaseEqEngine::tapCount; ++n)
    {
        in.push_back (noise.next ());
        float l = in.back (), r = -in.back ();
        eq.process (l, r, settings, 0.0f);
        const float expected =
            n >= LinearPhaseEqEngine::latency ? in[(size_t)(n - LinearPhaseEqEngine::latency)] : 0.0f;
        ASSERT_EQ (l, expected) << n;
        ASSERT_EQ (r, -expected) << n;
    }
}
