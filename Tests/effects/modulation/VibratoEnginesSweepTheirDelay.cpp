// The vibrato's shared LFO routines and its four engines. A ramp input shows
// the delay an engine reads: a cubic read of a straight line is exact, so the
// output falls behind the input by exactly the delay.
#include "effects/ToneEngineTestSupport.h"
#include "effects/modulation/VibratoEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.141592653589793;
constexpr float rampStep = 0.001f;

// The delay in samples that a ramp sample came out with.
double rampDelay (int n, float out)
{
    return ((double)((float)n * rampStep) - (double)out) / (double)rampStep;
}

double msToSamples (double ms)
{
    return ms * 0.001 * rate;
}
} // namespace

TEST (VibratoRate, FreeRateSpansAnExponentialScale)
{
    EXPECT_DOUBLE_EQ (vibratoRateHz (0.0f, false, 120.0f), 0.05);
    EXPECT_DOUBLE_EQ (vibratoRateHz (100.0f, false, 120.0f), 12.0);
    EXPECT_DOUBLE_EQ (vibratoRateHz (50.0f, false, 120.0f), 0.05 * std::sqrt (240.0));
    EXPECT_DOUBLE_EQ (vibratoRateHz (-10.0f, false, 120.0f), 0.05);
    EXPECT_DOUBLE_EQ (vibratoRateHz (300.0f, false, 120.0f), 12.0);
}

TEST (VibratoRate, SyncedRateIsOneCyclePerDivision)
{
    struct Case
    {
        float knob;
        double beats;
    };
    // Division = round(knob / 10) + 1, halves away from zero.
    const Case cases[] = {{0.0f, 1.0 / 6.0}, {16.0f, 0.375}, {26.0f, 1.0 / 3.0},
                          {70.0f, 1.0},      {100.0f, 4.0},  {-20.0f, 1.0 / 6.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (vibratoRateHz (c.knob, true, 120.0f), 120.0 / (c.beats * 60.0)) << c.knob;
}

TEST (VibratoRate, ShapeIndexAndValues)
{
    const std::pair<float, int> index[] = {{0.0f, 0},  {16.0f, 0}, {17.0f, 1},  {49.0f, 1}, {50.0f, 2},
                                           {83.0f, 2}, {84.0f, 3}, {100.0f, 3}, {-5.0f, 0}, {150.0f, 3}};
    for (auto [knob, shape] : index)
        EXPECT_EQ (lfoShapeIndex (knob), shape) << knob;

    EXPECT_FLOAT_EQ (lfoShapeValue (0, pi / 2.0), 1.0f);
    EXPECT_FLOAT_EQ (lfoShapeValue (1, pi / 2.0), 1.0f);
    EXPECT_NEAR (lfoShapeValue (1, pi / 4.0), 0.5f, 1e-6f); // a straight line through the quarter
    EXPECT_FLOAT_EQ (lfoShapeValue (2, pi / 2.0), 1.0f);
    EXPECT_FLOAT_EQ (lfoShapeValue (3, 0.0), -1.0f);
    EXPECT_NEAR (lfoShapeValue (3, pi), 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ (lfoShapeValue (7, pi / 2.0), lfoShapeValue (3, pi / 2.0)); // limited to 0..3
}

// Classic: base 2 + 13 c ms, depth range base - 0.35 limited to 0.2..7 ms, the
// right channel offset by g times 180 degrees.
TEST (VibratoEngines, ClassicSweepsAroundItsBaseDelay)
{
    struct Case
    {
        float c, g;
        double base, range;
    };
    const Case cases[] = {{0.0f, 0.0f, 2.0, 1.65}, {100.0f, 100.0f, 15.0, 7.0}, {50.0f, 50.0f, 8.5, 7.0}};
    for (const auto& c : cases)
    {
        auto engine = std::make_unique<ClassicVibratoEngine> ();
        engine->prepare (rate);
        const auto s = knobs ({{'A', 100.0f}, {'B', 100.0f}, {'C', c.c}, {'D', 0.0f}, {'E', 0.0f}, {'G', c.g}});
        double lowest = 1e9, highest = -1e9;
        for (int n = 0; n < 24000; ++n)
        {
            float l = (float)n * rampStep, r = l;
            engine->process (l, r, s, 1.0f, rate, 120.0f);
            if (n < 2000)
                continue;
            const double expectedL = msToSamples (c.base + (float)std::sin (engine->phase) * c.range);
            const double expectedR = msToSamples (c.base + (float)std::sin (engine->phase + c.g * 0.01 * pi) * c.range);
            ASSERT_NEAR (rampDelay (n, l), expectedL, 0.02) << n;
            ASSERT_NEAR (rampDelay (n, r), expectedR, 0.02) << n;
            lowest = std::min (lowest, rampDelay (n, l));
            highest = std::max (highest, rampDelay (n, l));
        }
        EXPECT_NEAR (highest - lowest, 2.0 * msToSamples (c.range), 1.0); // a full cycle was swept
    }
}

// Tape with no depth, wow or flutter is a fixed delay through a one-pole at
// 15 kHz; age G darkens and saturates it.
TEST (VibratoEngines, TapeLowPassesAndSaturatesWithAge)
{
    auto engine = std::make_unique<TapeVibratoEngine> ();
    engine->prepare (rate);
    const auto clean = knobs ({{'B', 0.0f}, {'C', 0.0f}, {'G', 0.0f}, {'H', 0.0f}, {'I', 0.0f}});
    const float k = 1.0f - std::exp ((float)(-2.0 * pi * 15000.0 / rate));
    std::vector<float> out;
    for (int n = 0; n < 200; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        engine->process (l, r, clean, 1.0f, rate, 120.0f);
        out.push_back (l);
    }
    const int base = (int)msToSamples (2.0);
    EXPECT_NEAR (out[(size_t)base - 1], 0.0f, 1e-6f);
    EXPECT_NEAR (out[(size_t)base], k, 1e-6f);
    EXPECT_NEAR (out[(size_t)base + 1], k * (1.0f - k), 1e-6f);

    // Age 100: drive 2, so a steady 0.5 comes out as tanh(1) / tanh(2).
    engine->prepare (rate);
    const auto aged = knobs ({{'B', 0.0f}, {'G', 100.0f}, {'H', 0.0f}, {'I', 0.0f}});
    float l = 0.0f, r = 0.0f;
    for (int n = 0; n < 4800; ++n)
    {
        l = r = 0.5f;
        engine->process (l, r, aged, 1.0f, rate, 120.0f);
    }
    EXPECT_NEAR (l, std::tanh (1.0) / std::tanh (2.0), 1e-5);
}

// Wow (H) moves the tape's delay by up to 1.2 ms at 0.12 + 0.55 h Hz, the right
// channel by a further 0.18 ms.
TEST (VibratoEngines, TapeWowMovesTheDelay)
{
    auto engine = std::make_unique<TapeVibratoEngine> ();
    engine->prepare (rate);
    const auto s = knobs ({{'B', 0.0f}, {'C', 0.0f}, {'G', 0.0f}, {'H', 100.0f}, {'I', 0.0f}});
    const float k = 1.0f - std::exp ((float)(-2.0 * pi * 15000.0 / rate));
    const double lag = (1.0 - k) / k; // a one-pole trails a ramp by this many samples
    for (int n = 0; n < 40000; ++n)
    {
        float l = (float)n * rampStep, r = l;
        engine->process (l, r, s, 1.0f, rate, 120.0f);
        if (n < 2000)
            continue;
        const double left = 2.0 + std::sin (engine->wowPhase) * 1.2;
        const double right = left + std::sin (1.07 * engine->wowPhase + 1.3) * 0.18;
        ASSERT_NEAR (rampDelay (n, l) - lag, msToSamples (left), 0.05) << n;
        ASSERT_NEAR (rampDelay (n, r) - lag, msToSamples (right), 0.05) << n;
    }
}

// BBD: the sweep moves in 8 + 120 g clock steps of the depth.
TEST (VibratoEngines, BbdSweepMovesInClockSteps)
{
    auto engine = std::make_unique<BbdVibratoEngine> ();
    engine->prepare (rate);
    const auto s = knobs (
        {{'A', 70.0f}, {'B', 100.0f}, {'C', 0.0f}, {'D', 0.0f}, {'E', 0.0f}, {'G', 0.0f}, {'H', 0.0f}, {'I', 0.0f}});
    const float k = 1.0f - std::exp ((float)(-2.0 * pi * 11500.0 / rate));
    const double lag = (1.0 - k) / k;
    long lastQ = 1000, sinceStep = 0, checked = 0;
    std::vector<long> seen;
    for (int n = 0; n < 30000; ++n)
    {
        float l = (float)n * rampStep, r = l;
        engine->process (l, r, s, 1.0f, rate, 120.0f);
        const long q = std::lround (lfoShapeValue (0, engine->phase) * 8.0);
        sinceStep = q == lastQ ? sinceStep + 1 : 0;
        lastQ = q;
        if (n < 2000 || sinceStep < 30)
            continue; // the one-pole is still catching up with a step
        ASSERT_NEAR (rampDelay (n, l) - lag, msToSamples (2.0 + q / 8.0 * 1.65), 0.02) << n;
        if (std::find (seen.begin (), seen.end (), q) == seen.end ())
            seen.push_back (q);
        ++checked;
    }
    EXPECT_EQ (seen.size (), 17u); // every step from -8 to +8
    EXPECT_GT (checked, 20000);
}

// Clock noise I adds at most 0.012 to the output; with I at 0 the generators rest.
TEST (VibratoEngines, BbdClockNoiseOnlyWhenAsked)
{
    auto quiet = std::make_unique<BbdVibratoEngine> ();
    auto noisy = std::make_unique<BbdVibratoEngine> ();
    quiet->prepare (rate);
    noisy->prepare (rate);
    auto s = knobs ({{'I', 0.0f}});
    auto sNoisy = knobs ({{'I', 100.0f}});
    Noise noise;
    double largest = 0.0;
    for (int n = 0; n < 5000; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float ql = inL, qr = inR, nl = inL, nr = inR;
        quiet->process (ql, qr, s, 1.0f, rate, 120.0f);
        noisy->process (nl, nr, sNoisy, 1.0f, rate, 120.0f);
        largest = std::max (largest, (double)std::abs (nl - ql));
        largest = std::max (largest, (double)std::abs (nr - qr));
    }
    EXPECT_EQ (quiet->noiseLeft, BbdVibratoEngine::noiseStartLeft);
    EXPECT_EQ (quiet->noiseRight, BbdVibratoEngine::noiseStartRight);
    EXPECT_NE (noisy->noiseLeft, BbdVibratoEngine::noiseStartLeft);
    EXPECT_LE (largest, 0.012 + 1e-6);
    EXPECT_GT (largest, 0.006);
}

// Warped: with no depth the smoothed delay settles on the base 3 + 20 c ms;
// with full depth (base - 0.5 limited to 0.5..11 ms) and full warp it stays
// within base -+ depth / tanh(3): the bent wave can exceed 1 before its tanh.
TEST (VibratoEngines, WarpedSettlesOnItsBaseAndKeepsItsDepth)
{
    for (float c : {0.0f, 100.0f})
    {
        const double base = 3.0 + 20.0 * c / 100.0;
        const double depth = std::max (std::min (base - 0.5, 11.0), 0.5);
        auto engine = std::make_unique<WarpedVibratoEngine> ();
        engine->prepare (rate);
        const auto still = knobs ({{'B', 0.0f}, {'C', c}, {'G', 100.0f}, {'H', 100.0f}});
        float l = 0.0f, r = 0.0f;
        int n = 0;
        for (; n < 6000; ++n)
        {
            l = r = (float)n * rampStep;
            engine->process (l, r, still, 1.0f, rate, 120.0f);
        }
        EXPECT_NEAR (rampDelay (n - 1, l), msToSamples (base), 0.01) << c;
        EXPECT_NEAR (rampDelay (n - 1, r), msToSamples (base), 0.01) << c;

        const auto moving = knobs ({{'A', 100.0f}, {'B', 100.0f}, {'C', c}, {'E', 0.0f}, {'G', 100.0f}});
        double lowest = 1e9, highest = -1e9;
        for (; n < 40000; ++n)
        {
            l = r = (float)n * rampStep;
            engine->process (l, r, moving, 1.0f, rate, 120.0f);
            if (n < 8000)
                continue;
            for (double d : {rampDelay (n, l), rampDelay (n, r)})
            {
                lowest = std::min (lowest, d);
                highest = std::max (highest, d);
            }
        }
        const double reach = depth / std::tanh (3.0);
        EXPECT_GE (lowest, msToSamples (base - reach) - 0.02) << c;
        EXPECT_LE (highest, msToSamples (base + reach) + 0.02) << c;
        EXPECT_GT (highest - lowest, msToSamples (depth)) << c; // it does sweep
    }
}

// The slot picks the engine with knob F (ties to even): 25 is BBD, 75 Classic.
TEST (VibratoEngines, SlotPicksTheEngineWithKnobF)
{
    struct Case
    {
        float f;
        int mode;
    };
    const Case cases[] = {{0.0f, 0}, {100.0f / 6.0f, 1}, {25.0f, 2}, {50.0f, 3}, {75.0f, 4}, {83.4f, 5}, {100.0f, 6}};
    for (const auto& c : cases)
    {
        auto slot = std::make_unique<EffectSlotEngine> ();
        slot->prepare (rate);
        auto reference = std::make_unique<VibratoEffectEngines> ();
        reference->prepare (rate);
        const int engine = c.mode == 1 || c.mode == 2 || c.mode == 6 ? c.mode : 0;
        auto s = knobs ({{'F', c.f}, {'B', 100.0f}, {'G', 80.0f}, {'H', 60.0f}, {'I', 70.0f}});
        s.type = 19;
        s.device = 3; // the device is only a name
        EffectProcessContext context;
        context.sampleRate = rate;
        Noise noise;
        for (int n = 0; n < 2000; ++n)
        {
            const float inL = noise.next (), inR = noise.next ();
            float l = inL, r = inR;
            slot->processSample (s, l, r, rate, 120.0f, 0.0f, nullptr);
            float el = inL, er = inR;
            reference->process (engine, el, er, s, slot->mixGain, context);
            ASSERT_EQ (l, el) << c.f << " sample " << n;
            ASSERT_EQ (r, er) << c.f << " sample " << n;
        }
        EXPECT_EQ (slot->vibrato.mode, c.mode) << c.f;
    }
}
