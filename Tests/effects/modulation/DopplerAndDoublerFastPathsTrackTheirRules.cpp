// The Doppler Orbit's and the Doubler's per-sample shortcuts: the series
// exponential, logarithm, power and tanh against the library, the two-lane
// versions against the one-lane ones, the masked delay ring against the
// shared delay line, and an orbit whose turning sine must not drift from the
// exact path over minutes while its knobs move.
#include "effects/ToneEngineTestSupport.h"
#include "effects/modulation/DopplerDoublerKernels.h"
#include "effects/modulation/DopplerOrbitEffectEngines.h"
#include "effects/modulation/DoublerEffectEngines.h"
#include "effects/primitives/FractionalDelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <limits>
#include <memory>

using namespace kelvo;
using namespace kelvo::orbitKernels;
using namespace kelvo::toneTest;

namespace
{
double lane (__m128d v, int i)
{
    return i == 0 ? _mm_cvtsd_f64 (v) : _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
}

float lane (__m128 v, int i)
{
    return i == 0 ? _mm_cvtss_f32 (v) : _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1));
}

void xorshiftAdvanceForTest (uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
}

// Values spread evenly on a logarithmic scale between lo and hi.
template <typename F> void acrossDecades (double lo, double hi, int count, F&& f)
{
    for (int n = 0; n <= count; ++n)
        f (lo * std::pow (hi / lo, (double)n / count));
}
} // namespace

TEST (DopplerAndDoublerFastPaths, SeriesFunctionsMatchTheLibraryToRounding)
{
    // exp and log within a few units in the last place across their working range.
    for (double y = -700.0; y <= 700.0; y += 0.37)
        ASSERT_NEAR (exponential (y) / std::exp (y), 1.0, 4e-15) << y;
    EXPECT_EQ (exponential (-800.0), 0.0);
    EXPECT_TRUE (std::isinf (exponential (800.0)));
    EXPECT_TRUE (std::isnan (exponential (std::numeric_limits<double>::quiet_NaN ())));

    acrossDecades (1e-300, 1e300, 6000,
                   [] (double t) {
                       ASSERT_NEAR (logarithm (t), std::log (t), 4e-16 * std::max (1.0, std::abs (std::log (t)))) << t;
                   });
    for (double t = 0.5; t < 2.0; t += 1e-3) // near 1, where the logarithm is small
        ASSERT_NEAR (logarithm (t), std::log (t), 3e-16) << t;

    // The powers the orbit uses: the flyby's bend (1.4) and the extreme path's 1 / k.
    for (double e : {1.4, 0.25, 0.5, 1.0, 2.0})
    {
        acrossDecades (1e-12, 1.0, 2000,
                       [e] (double t)
                       { ASSERT_NEAR (powerOf (t, e) / std::pow (t, e), 1.0, 5e-14) << t << " ^ " << e; });
        EXPECT_EQ (powerOf (0.0, e), 0.0) << e;
    }

    // tanh of a float: the double tanh rounded to float, to within one unit in the last place.
    for (float x = -12.0f; x <= 12.0f; x += 0.00731f)
    {
        const float expected = (float)std::tanh ((double)x);
        ASSERT_LE (std::abs (tanhOf (x) - expected), std::abs (std::nextafter (expected, 2.0f) - expected)) << x;
    }
    EXPECT_EQ (tanhOf (0.0f), 0.0f);
    EXPECT_EQ (tanhOf (40.0f), 1.0f);
    EXPECT_EQ (tanhOf (-40.0f), -1.0f);
}

TEST (DopplerAndDoublerFastPaths, TwoLaneVersionsGiveEachLaneItsOwnValue)
{
    // Lanes hold different values, so a swapped or shared lane shows.
    const std::pair<double, double> ys[] = {{-3.0, 5.5}, {0.0, -700.0}, {1e-9, 700.0}, {-0.693, 0.693}};
    for (auto [a, b] : ys)
    {
        const __m128d out = exponentialPair (_mm_set_pd (b, a));
        EXPECT_EQ (lane (out, 0), exponential (a)) << a;
        EXPECT_EQ (lane (out, 1), exponential (b)) << b;
    }
    const std::pair<double, double> ts[] = {{0.3, 7.0}, {1.4142, 1.4143}, {1e-200, 3e250}, {1.0, 0.999999}};
    for (auto [a, b] : ts)
    {
        const __m128d logs = logarithmPair (_mm_set_pd (b, a));
        EXPECT_EQ (lane (logs, 0), logarithm (a)) << a;
        EXPECT_EQ (lane (logs, 1), logarithm (b)) << b;
        const __m128d powers = powerOfPair (_mm_set_pd (b, a), 1.4);
        EXPECT_EQ (lane (powers, 0), powerOf (a, 1.4)) << a;
        EXPECT_EQ (lane (powers, 1), powerOf (b, 1.4)) << b;
    }
    // A lane at zero takes the one-lane path; the other lane is unharmed.
    const __m128d withZero = powerOfPair (_mm_set_pd (0.25, 0.0), 1.4);
    EXPECT_EQ (lane (withZero, 0), 0.0);
    EXPECT_EQ (lane (withZero, 1), powerOf (0.25, 1.4));

    const std::pair<float, float> xs[] = {{0.004f, -0.3f}, {-2.5f, 9.0f}, {25.0f, 0.75f}, {-0.0f, -0.009f}};
    for (auto [a, b] : xs)
    {
        const __m128 out = tanhPair (_mm_set_ps (0.0f, 0.0f, b, a));
        EXPECT_EQ (lane (out, 0), tanhOf (a)) << a;
        EXPECT_EQ (lane (out, 1), tanhOf (b)) << b;
    }
}

// The masked ring holds more samples than it was asked for (a power of two);
// its reads must still be the shared delay line's reads of the same length.
TEST (DopplerAndDoublerFastPaths, MaskedRingReadsAsTheDelayLineOfItsLength)
{
    constexpr int length = 300; // rounds up to 512
    FractionalDelayLine line;
    line.prepare (48000.0, length);
    MaskedRing ring, other;
    ring.prepare (length);
    other.prepare (length);
    ASSERT_EQ (ring.samples.size (), 512u);

    Noise noise;
    const double delays[] = {0.2, 1.0, 1.37, 2.5, 117.25, 295.0, 296.0, 299.5, 4000.0};
    for (int n = 0; n < 5 * length; ++n)
    {
        for (double d : delays)
            ASSERT_EQ (ring.readSamples (d), line.readSamples (d)) << "sample " << n << " delay " << d;
        // Two rings read at once: each lane as its own ring's read.
        const double a = delays[n % 9], b = delays[(n + 4) % 9];
        const __m128 pair = readSamplesPair (ring, other, _mm_set_pd (b, a));
        ASSERT_EQ (lane (pair, 0), ring.readSamples (a)) << n;
        ASSERT_EQ (lane (pair, 1), other.readSamples (b)) << n;

        const float x = noise.next ();
        line.write (x);
        ring.write (x);
        other.write (-0.5f * x);
    }
}

// A steady input of 1 comes out of each ear as the ear's gain at the source's
// position (a cubic read of a constant is the constant), so the output traces
// the path exactly. Three minutes with knobs moving every ten seconds: the
// position worked out from the phase with the library's sine and cosine must
// match every sample.
TEST (DopplerAndDoublerFastPaths, OrbitsFollowTheirExactPathForMinutes)
{
    constexpr double rate = 48000.0;
    enum class Path
    {
        circular,
        elliptical,
        figureEight
    };
    for (Path path : {Path::circular, Path::elliptical, Path::figureEight})
    {
        auto engine = std::make_unique<DopplerOrbitEngine> ();
        engine->prepare (rate);
        auto s = knobs ({{'A', 100.0f},
                         {'B', 80.0f},
                         {'C', 30.0f},
                         {'D', 40.0f},
                         {'E', 0.0f},
                         {'G', 60.0f},
                         {'H', 70.0f},
                         {'I', 80.0f}});
        double worst = 0.0;
        const int total = (int)(180.0 * rate), settle = (int)(0.3 * rate);
        for (int n = 0; n < total; ++n)
        {
            if (n % (int)(10.0 * rate) == 0 && n > 0)
            {
                s.macro ('A') = (float)((n / 7) % 101); // a new rate (and direction knob for the circle)
                s.macro ('G') = (float)((n / 13) % 101);
                s.macro ('I') = (float)((n / 11) % 101);
            }
            float l = 1.0f, r = 1.0f;
            switch (path)
            {
            case Path::circular:
                engine->circularOrbit (l, r, s, 1.0f, rate, 120.0f);
                break;
            case Path::elliptical:
                engine->ellipticalOrbit (l, r, s, 1.0f, rate, 120.0f);
                break;
            case Path::figureEight:
                engine->figureEight (l, r, s, 1.0f, rate, 120.0f);
                break;
            }
            if (n < settle || n % 97 != 0)
                continue;

            const double angle = 2.0 * 3.141592653589793 * engine->orbitPhase;
            const double g = s.macro ('G') / 100.0, h = s.macro ('H') / 100.0, i = s.macro ('I') / 100.0;
            const double c = s.macro ('C') / 100.0;
            double x = 0.0, y = 0.0;
            switch (path)
            {
            case Path::circular:
                x = (0.35 + 1.15 * g) * std::cos (angle);
                y = c + 0.75 * h * (0.5 + 0.5 * std::sin (angle));
                break;
            case Path::elliptical:
            {
                const double a = angle + (i - 0.5) * 3.141592653589793 / 2.0;
                x = (0.25 + 1.35 * g) * std::cos (a);
                y = c + (0.1 + 1.15 * h) * (0.5 + 0.5 * std::sin (a));
                break;
            }
            case Path::figureEight:
                x = (0.35 + 1.2 * g) * std::sin (angle);
                y = c + (h + 0.15) * (0.5 + 0.5 * std::cos (angle) * std::sin (angle)) +
                    0.12 * std::abs (std::sin (angle + 1.2 * (i - 0.5)));
                break;
            }
            const auto expected = dopplerGeometry (x, y, s.macro ('B') / 100.0, s.macro ('D') / 100.0);
            worst =
                std::max ({worst, (double)std::abs (l - expected.gainLeft), (double)std::abs (r - expected.gainRight)});
            ASSERT_NEAR (l, expected.gainLeft, 1e-6) << (int)path << " sample " << n;
            ASSERT_NEAR (r, expected.gainRight, 1e-6) << (int)path << " sample " << n;
        }
        EXPECT_LT (worst, 1e-6) << (int)path;
    }
}

namespace
{
// Runs a group through `total` samples twice: once sample by sample through
// process, once in runs of the slot's lengths through processSegment, with the
// knobs moving between runs and each sample at its own mix gain; every output
// sample must carry the same bits.
template <typename Group>
void expectRunsMatchSingleSamples (int choice, char pathKnob, float pathValue, const char* name)
{
    constexpr double rate = 48000.0;
    auto single = std::make_unique<Group> ();
    auto runs = std::make_unique<Group> ();
    single->prepare (rate);
    runs->prepare (rate);
    EffectProcessContext context;
    context.sampleRate = rate;
    context.bpm = 133.0f;

    EffectSlotSettings s;
    s.mix = 100.0f;
    for (int m = 0; m < 9; ++m)
        s.macros[(size_t)m] = (float)(20 + 9 * m);
    s.macro (pathKnob) = pathValue;

    const int lengths[] = {1, 64, 5, 33, 64, 2, 17, 64, 63, 1, 40};
    const int total = (int)(0.75 * rate);
    std::vector<float> left ((size_t)total), right ((size_t)total), gains ((size_t)total);
    uint32_t seed = 0x1234567u;
    for (int n = 0; n < total; ++n)
    {
        xorshiftAdvanceForTest (seed);
        left[(size_t)n] = (float)(0.6 * std::sin (0.031 * n) + 0.2 * ((double)seed / 4294967295.0 - 0.5));
        right[(size_t)n] = (float)(0.5 * std::cos (0.017 * n) - 0.1 * left[(size_t)n]);
        gains[(size_t)n] = (float)(0.5 + 0.5 * std::sin (0.0007 * n)); // sweeps 0 .. 1
    }
    std::vector<float> singleLeft = left, singleRight = right;

    int start = 0, run = 0;
    while (start < total)
    {
        if (run % 4 == 3) // knobs move between runs, the path knob stays
            for (char letter : {'A', 'B', 'D', 'E', 'G', 'H', 'I'})
                if (letter != pathKnob)
                    s.macro (letter) = (float)((start / 7 + 13 * (letter - 'A')) % 101);
        const int count = std::min (lengths[run % (int)std::size (lengths)], total - start);
        for (int j = start; j < start + count; ++j)
            single->process (choice, singleLeft[(size_t)j], singleRight[(size_t)j], s, gains[(size_t)j], context);
        runs->processSegment (choice, left.data () + start, right.data () + start, gains.data () + start, count, s,
                              context);
        start += count;
        ++run;
    }
    for (int n = 0; n < total; ++n)
    {
        ASSERT_EQ (std::memcmp (&left[(size_t)n], &singleLeft[(size_t)n], sizeof (float)), 0)
            << name << " left, sample " << n << ": " << left[(size_t)n] << " vs " << singleLeft[(size_t)n];
        ASSERT_EQ (std::memcmp (&right[(size_t)n], &singleRight[(size_t)n], sizeof (float)), 0)
            << name << " right, sample " << n << ": " << right[(size_t)n] << " vs " << singleRight[(size_t)n];
    }
    // The comparison means something only if the effect changed the input.
    double moved = 0.0;
    for (int n = 0; n < total; ++n)
        moved += std::abs (left[(size_t)n] - (float)(0.6 * std::sin (0.031 * n)));
    EXPECT_GT (moved, 1.0) << name;
}
} // namespace

TEST (DopplerAndDoublerFastPaths, RunsOfSamplesGiveWhatSingleSamplesGive)
{
    // Knob F picks the Doppler path (its seven values), the mode picks the Doubler's engine.
    const struct
    {
        const char* name;
        float knobF;
    } paths[] = {{"linear pass", 0.0f},    {"circular", 100.0f / 6.0f}, {"elliptical", 200.0f / 6.0f},
                 {"figure eight", 50.0f},  {"flyby", 400.0f / 6.0f},    {"random", 500.0f / 6.0f},
                 {"extreme", 100.0f}};
    for (const auto& path : paths)
        expectRunsMatchSingleSamples<DopplerOrbitEffectEngines> (0, 'F', path.knobF, path.name);

    const struct
    {
        const char* name;
        int mode;
    } modes[] = {{"classic", 0}, {"tape", 2}, {"detune", 3}, {"classic, mode 6", 6}};
    for (const auto& mode : modes)
        expectRunsMatchSingleSamples<DoublerEffectEngines> (mode.mode, 'C', 50.0f, mode.name);
}
