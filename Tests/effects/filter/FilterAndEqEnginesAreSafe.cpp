// Every engine of the Filter type and the EQ family: a mix gain of 0 passes the dry
// signal exactly (the linear-phase EQ's dry signal is its input delayed by its latency),
// a minute of noise at the knob corners and under moving knobs stays finite and bounded,
// processing never allocates, and the slot runs the engine its type and device choose.
#include "effects/ToneEngineTestSupport.h"
#include "effects/filter/EqEffectEngines.h"
#include "effects/filter/FilterEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
struct EngineCase
{
    const char* name;
    bool filter; // type 13, else the EQ family
    int engine;  // device of the Filter, family engine index of the EQ
    int type;    // the type and device a slot uses to reach this engine
    int device;
    int latency; // samples by which the dry signal is delayed
};

// Both groups are large; a slot holds them on the heap, so do the tests.
struct Groups
{
    FilterEffectEngines filter;
    EqEffectEngines eq;

    void prepare (double rate)
    {
        filter.prepare (rate);
        eq.prepare (rate);
    }
    void process (const EngineCase& c, float& l, float& r, const EffectSlotSettings& s, float mix,
                  const EffectProcessContext& context)
    {
        if (c.filter)
            filter.process (c.engine, l, r, s, mix, context);
        else
            eq.process (c.engine, l, r, s, mix, context);
    }
};

// Knob corners: everything low, everything high, the two alternations; 4 and up move
// every knob along its own triangle, a new value every 64 samples.
EffectSlotSettings corner (int index, int sample = 0)
{
    if (index < 4)
        return knobCorner (index);
    EffectSlotSettings s;
    s.mix = 100.0f;
    for (size_t k = 0; k < s.macros.size (); ++k)
    {
        const int step = (sample / 64 + (int)k * 7) % 64;
        s.macros[k] = (float)(step < 32 ? step : 64 - step) * (100.0f / 32.0f);
    }
    return s;
}

constexpr double testRate = 44100.0;
} // namespace

class FilterAndEqEngine : public ::testing::TestWithParam<EngineCase>
{
};

INSTANTIATE_TEST_SUITE_P (
    Every, FilterAndEqEngine,
    ::testing::Values (EngineCase{"StateVariable", true, 0, 13, 0, 0}, EngineCase{"Ladder", true, 1, 13, 1, 0},
                       EngineCase{"Ota", true, 2, 13, 2, 0}, EngineCase{"SallenKey", true, 3, 13, 3, 0},
                       EngineCase{"Wah", true, 4, 13, 4, 0}, EngineCase{"AutoWah", true, 5, 13, 5, 0},
                       EngineCase{"MinimumPhaseEq", false, 0, 14, 0, 0},
                       EngineCase{"LinearPhaseEq", false, 1, 14, 1, 128}, EngineCase{"GraphicEq", false, 2, 30, 2, 0},
                       EngineCase{"DynamicParametricEq", false, 3, 31, 3, 0},
                       EngineCase{"PassiveProgramEq", false, 4, 32, 4, 0},
                       EngineCase{"BaxandallEq", false, 5, 32, 5, 0}, EngineCase{"TiltEq", false, 6, 33, 6, 0},
                       EngineCase{"InteractiveToneStack", false, 7, 34, 7, 0}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_P (FilterAndEqEngine, MixGainZeroPassesTheDrySignalExactly)
{
    const auto& p = GetParam ();
    auto groups = std::make_unique<Groups> ();
    groups->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    Noise noise;
    std::vector<float> inputLeft, inputRight;
    for (int c = 0; c < 5; ++c)
    {
        for (int n = 0; n < 4000; ++n)
        {
            const auto s = corner (c, n);
            const float inL = 4.0f * noise.next (), inR = noise.next ();
            inputLeft.push_back (inL);
            inputRight.push_back (inR);
            float l = inL, r = inR;
            groups->process (p, l, r, s, 0.0f, context);
            const long delayed = (long)inputLeft.size () - 1 - p.latency;
            const float expectedL = delayed >= 0 ? inputLeft[(size_t)delayed] : 0.0f;
            const float expectedR = delayed >= 0 ? inputRight[(size_t)delayed] : 0.0f;
            ASSERT_EQ (l, expectedL) << "corner " << c << " sample " << n;
            ASSERT_EQ (r, expectedR) << "corner " << c << " sample " << n;
        }
    }
}

TEST_P (FilterAndEqEngine, StaysFiniteAndBoundedOverAMinuteOfNoiseAtKnobCorners)
{
    juce::ScopedNoDenormals noDenormals; // as block processing runs the slots
    const auto& p = GetParam ();
    auto groups = std::make_unique<Groups> ();
    groups->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    Noise noise;
    // A minute in all, split over the four corners and the moving knobs, each second
    // full-scale noise, then a quiet stretch and silence so detectors rise, fall and rest.
    // Nothing here may grow beyond 60 dB above the input.
    const int perCorner = (int)(12.0 * testRate);
    float peak = 0.0f;
    for (int c = 0; c < 5; ++c)
    {
        for (int n = 0; n < perCorner; ++n)
        {
            const auto s = corner (c, n);
            const int phase = n % 44100;
            const float level = phase < 30000 ? 1.0f : (phase < 40000 ? 0.001f : 0.0f);
            float l = level * noise.next (), r = level * noise.next ();
            groups->process (p, l, r, s, 1.0f, context);
            if (!std::isfinite (l) || !std::isfinite (r))
                FAIL () << "non-finite output at corner " << c << " sample " << n;
            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
        }
    }
    EXPECT_LT (peak, 1000.0f);
}

TEST_P (FilterAndEqEngine, ProcessDoesNotAllocateEvenWhileKnobsMove)
{
    const auto& p = GetParam ();
    auto groups = std::make_unique<Groups> ();
    groups->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    Noise noise;
    test::AllocationCounter counter;
    for (int n = 0; n < 4096; ++n)
    {
        const auto s = corner (4, n); // every 64 samples a new knob set, so designs run
        float l = noise.next (), r = noise.next ();
        groups->process (p, l, r, s, 0.5f, context);
    }
    groups->filter.reset ();
    groups->eq.reset ();
    EXPECT_EQ (counter.count (), 0);
}

TEST_P (FilterAndEqEngine, SlotDispatchRunsThisEngineWithTheSlotsGain)
{
    const auto& p = GetParam ();
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (testRate);
    auto groups = std::make_unique<Groups> ();
    groups->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;

    Noise noise;
    for (int n = 0; n < 3000; ++n)
    {
        auto s = corner (4, n);
        s.type = (uint32_t)p.type;
        s.device = p.device;
        s.mix = 80.0f;
        const float inL = noise.next (), inR = noise.next ();
        float l = inL, r = inR;
        slot->processSample (s, l, r, testRate, 120.0f, 440.0f, nullptr);
        float expectedL = inL, expectedR = inR;
        groups->process (p, expectedL, expectedR, s, slot->mixGain, context);
        ASSERT_EQ (l, expectedL) << n;
        ASSERT_EQ (r, expectedR) << n;
    }
    if (p.filter)
        EXPECT_EQ (slot->filter.device, p.engine);
    else
        EXPECT_EQ (slot->eq.engineIndex, p.engine);
}

TEST_P (FilterAndEqEngine, StaysFiniteAtLowAndHighSampleRates)
{
    juce::ScopedNoDenormals noDenormals;
    const auto& p = GetParam ();
    for (double rate : {8000.0, 192000.0})
    {
        auto groups = std::make_unique<Groups> ();
        groups->prepare (rate);
        EffectProcessContext context;
        context.sampleRate = rate;
        Noise noise;
        float peak = 0.0f;
        for (int c = 0; c < 5; ++c)
        {
            for (int n = 0; n < 16000; ++n)
            {
                const auto s = corner (c, n);
                float l = noise.next (), r = noise.next ();
                groups->process (p, l, r, s, 1.0f, context);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << rate << " corner " << c << " sample " << n;
                peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
            }
        }
        EXPECT_LT (peak, 1000.0f) << rate;
    }
}
