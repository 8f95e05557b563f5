// The scanner's twelve taps and their equal-power crossfade, and the engine's
// two heads. A ramp in the line makes every tap's value its delay.
#include "effects/ToneEngineTestSupport.h"
#include "effects/modulation/ScannerEffectEngines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;
constexpr float rampStep = 0.0001f;

// Delay of tap i in ms: spread evenly around the centre, never below 0.15 ms.
double tapMs (int i, double centre, double spread)
{
    return std::max (centre + (i / 11.0 - 0.5) * spread, 0.15);
}

// A ramp of `written` samples read `ms` back (the ramp is straight, so the
// cubic read is exact).
double rampAt (int written, double ms)
{
    return ((double)written - ms * 0.001 * rate) * rampStep;
}
} // namespace

TEST (ScannerTapCrossfade, PositionPicksAndCrossfadesNeighbouringTaps)
{
    FractionalDelayLine line;
    line.prepare (rate, 16 + (int)(0.08 * rate));
    const int written = 3000;
    for (int m = 0; m < written; ++m)
        line.write ((float)(m + 1) * rampStep); // the newest sample reads as `written` at 1 sample

    const double centre = 12.0, spread = 14.0;
    auto tap = [&] (int i) { return rampAt (written + 1, tapMs (i, centre, spread)); };
    const double half = std::cos (pi / 4.0);
    for (int k = 0; k < 12; ++k)
    {
        const double exact = (k + 0.001) / 12.0;
        EXPECT_NEAR (scannerTapRead (line, exact, centre, spread),
                     tap (k) * std::cos (0.001 * pi / 2.0) + tap ((k + 1) % 12) * std::sin (0.001 * pi / 2.0), 1e-5)
            << k;
        const double between = (k + 0.5) / 12.0;
        EXPECT_NEAR (scannerTapRead (line, between, centre, spread), (tap (k) + tap ((k + 1) % 12)) * half, 1e-5) << k;
    }
    // Just below 1 it fades from the longest tap to the shortest; positions wrap.
    EXPECT_NEAR (scannerTapRead (line, 11.5 / 12.0, centre, spread), (tap (11) + tap (0)) * half, 1e-5);
    EXPECT_NEAR (scannerTapRead (line, 2.0 + 3.5 / 12.0, centre, spread), (tap (3) + tap (4)) * half, 1e-5);

    // A short centre with a wide spread holds the first taps at 0.15 ms.
    EXPECT_NEAR (scannerTapRead (line, 0.0, 1.0, 14.8), rampAt (written + 1, 0.15), 1e-5);
}

// Depth 0: both heads stand still, at the middle and the head offset further on.
TEST (ScannerEngine, StillHeadsBlendTwoFixedTapsAndTheDirectSignal)
{
    for (float direct : {0.0f, 100.0f})
    {
        auto engine = std::make_unique<ScannerEngine> ();
        engine->prepare (rate);
        const auto s = knobs ({{'B', 0.0f}, {'C', 50.0f}, {'D', 50.0f}, {'G', 0.0f}, {'H', direct}, {'I', 70.0f}});
        const double centre = 4.0 + 18.0 * 0.5, spread = 0.8 + 14.0 * 0.5;
        // Head 1 at 0.5 (tap 6), head 2 at 0.58: between taps 6 and 7 at t = 0.96.
        const double t = 0.58 * 12.0 - 6.0;
        for (int n = 0; n < 3000; ++n)
        {
            const float in = (float)n * rampStep;
            float l = in, r = in;
            engine->process (l, r, s, 1.0f, rate, 120.0f);
            if (n < 2000)
                continue;
            const double h1 = rampAt (n, tapMs (6, centre, spread));
            const double h2 = rampAt (n, tapMs (6, centre, spread)) * std::cos (t * pi / 2.0) +
                              rampAt (n, tapMs (7, centre, spread)) * std::sin (t * pi / 2.0);
            const double d = direct / 100.0;
            const double expected = ((h1 + h2) * 0.5 + d * in) / (d + 1.0);
            ASSERT_NEAR (l, expected, 2e-5) << n;
            ASSERT_NEAR (r, expected, 2e-5) << n;
        }
    }
}

TEST (ScannerEngine, ScanRateIsFreeOrOneCyclePerDivision)
{
    struct Case
    {
        float a, e;
        double hz;
    };
    // Free: 0.04 * 137.5^a Hz; synced at 120 bpm, A 100 is one cycle per bar.
    const Case cases[] = {{0.0f, 0.0f, 0.04}, {100.0f, 0.0f, 5.5}, {100.0f, 50.0f, 0.5}, {70.0f, 100.0f, 2.0}};
    for (const auto& c : cases)
    {
        auto engine = std::make_unique<ScannerEngine> ();
        engine->prepare (rate);
        const auto s = knobs ({{'A', c.a}, {'E', c.e}});
        const int count = 4000;
        for (int n = 0; n < count; ++n)
        {
            float l = 0.0f, r = 0.0f;
            engine->process (l, r, s, 1.0f, rate, 120.0f);
        }
        const double expected = std::fmod (c.hz * count / rate, 1.0);
        EXPECT_NEAR (engine->scanPhase, expected, 1e-9) << c.a << " " << c.e;
    }
}
