// The frequency shifter through the slot, and its sweep engine: three voices a
// third of a cycle apart, normalised by their weights, sweeping around the base
// shift in the direction of knob G.
#include "effects/ToneEngineTestSupport.h"
#include "effects/modulation/FrequencyShifterEffectEngines.h"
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
constexpr double twoPi = 6.283185307179586;

EffectSlotSettings shifter (std::initializer_list<std::pair<char, float>> values)
{
    auto s = knobs (values);
    s.type = 20;
    return s;
}

int zeroCrossings (const std::vector<float>& x, size_t from)
{
    int count = 0;
    for (size_t i = from + 1; i < x.size (); ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
            ++count;
    return count;
}
} // namespace

TEST (FrequencyShifterSlot, ZeroShiftIsTheInputDelayedFifteenSamplesOnceTheGainSettles)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    const auto s = shifter ({{'A', 50.0f}, {'B', 50.0f}, {'F', 0.0f}, {'G', 50.0f}});
    Noise noise;
    std::vector<float> in, out;
    for (int n = 0; n < 30000; ++n)
    {
        float l = noise.next (), r = l;
        in.push_back (l);
        slot->processSample (s, l, r, rate, 120.0f, 0.0f, nullptr);
        out.push_back (l);
    }
    // The smoothed gain settles a few parts in 10^5 below 1 (its 20 ms step
    // rounds away there), so the dry input is still blended in by 1 - g.
    const double g = slot->mixGain;
    EXPECT_GT (g, 0.9999);
    for (size_t n = 20000; n < in.size (); ++n)
    {
        ASSERT_NEAR (out[n], g * in[n - 15] + (1.0 - g) * in[n], 1e-7) << n;
        ASSERT_NEAR (out[n], in[n - 15], 1e-4f) << n;
    }
}

TEST (FrequencyShifterSweep, VoicesStartAThirdApartAndMoveInKnobGsDirection)
{
    for (float g : {100.0f, 0.0f})
    {
        auto engine = std::make_unique<SweepShifterEngine> ();
        engine->prepare ();
        const double start[3] = {0.0, 0.3333333333, 0.6666666667};
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ (engine->sweepPosition[v], start[v]);

        // I 100: 0.87 Hz.
        const auto s = shifter ({{'G', g}, {'I', 100.0f}});
        const int count = 1000;
        for (int n = 0; n < count; ++n)
        {
            float l = 0.0f, r = 0.0f;
            engine->process (l, r, s, 1.0f, rate);
        }
        const double moved = (g >= 50.0f ? 1.0 : -1.0) * 0.87 * count / rate;
        for (int v = 0; v < 3; ++v)
        {
            const double expected = start[v] + moved - std::floor (start[v] + moved);
            EXPECT_NEAR (engine->sweepPosition[v], expected, 1e-9) << g << " voice " << v;
        }
    }
}

// With every oscillator held at phase 0 each voice is the delayed input itself,
// so the weighted sum divided by the weights (1.5 in all) is the input again.
TEST (FrequencyShifterSweep, VoicesAreNormalisedByTheirWeights)
{
    auto engine = std::make_unique<SweepShifterEngine> ();
    engine->prepare ();
    const auto s = shifter ({{'A', 80.0f}, {'H', 30.0f}, {'I', 100.0f}});
    Noise noise;
    std::vector<float> in;
    for (int n = 0; n < 3000; ++n)
    {
        for (int v = 0; v < 3; ++v)
            engine->phaseLeft[v] = engine->phaseRight[v] = 0.0;
        float l = noise.next (), r = -l;
        in.push_back (l);
        engine->process (l, r, s, 1.0f, rate);
        if (n >= 15)
        {
            ASSERT_NEAR (l, in[(size_t)n - 15], 2e-6f) << n;
            ASSERT_NEAR (r, -in[(size_t)n - 15], 2e-6f) << n;
        }
    }
}

// With H 0 every voice stays within 50 Hz of the base shift: a 3 kHz sine comes
// out between 3 kHz + base - 50 Hz and 3 kHz + base + 50 Hz.
TEST (FrequencyShifterSweep, NarrowSweepStaysAroundTheBaseShift)
{
    const auto s = shifter ({{'A', 75.0f}, {'B', 50.0f}, {'G', 100.0f}, {'H', 0.0f}, {'I', 100.0f}});
    const double base = frequencyShiftHz (s);
    auto group = std::make_unique<FrequencyShifterEffectEngines> ();
    group->prepare (rate);
    EffectProcessContext context;
    context.sampleRate = rate;
    std::vector<float> out;
    const int length = 96000;
    for (int n = 0; n < length; ++n)
    {
        float l = (float)std::sin (twoPi * 3000.0 * n / rate), r = l;
        group->process (FrequencyShifterEffectEngines::sweepMode, l, r, s, 1.0f, context);
        out.push_back (l);
    }
    const double seconds = (length - 100) / rate;
    const int crossings = zeroCrossings (out, 100);
    EXPECT_GE (crossings, 2.0 * (3000.0 + base - 50.0) * seconds - 4);
    EXPECT_LE (crossings, 2.0 * (3000.0 + base + 50.0) * seconds + 4);
    EXPECT_EQ (group->mode, FrequencyShifterEffectEngines::sweepMode);

    // The classic path kept its start state while the sweep engine ran.
    EXPECT_EQ (group->classic.leftPhase, 0.0);
    EXPECT_EQ (group->classic.splitter.writeIndex, 0);
    for (float h : group->classic.splitter.history)
        EXPECT_EQ (h, 0.0f);
}
