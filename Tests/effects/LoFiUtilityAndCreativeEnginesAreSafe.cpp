// Every engine of the Lo-Fi, utility and Creative types: a mix gain of 0 passes the
// input exactly, a minute of full-scale noise at the knob corners stays finite and
// bounded, processing never allocates, a render after preparation repeats bit for
// bit, and the slot runs the same engine with its own smoothed gain.
#include "ToneEngineTestSupport.h"
#include "effects/creative/CreativeEffectEngines.h"
#include "effects/lofi/LoFiEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"
#include "effects/utility/UtilityEffectEngines.h"
#include "engine/VoiceActivitySnapshot.h"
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
enum class Family
{
    loFi,
    utility,
    creative
};

struct EngineCase
{
    const char* name;
    Family family;
    int type;   // effect type that reaches the engine
    int device; // slot device value (family engine index, or Creative device)
    int engine; // what the group is called with
};

// The three groups behind one call, built on the heap like a slot's state.
struct Groups
{
    LoFiEffectEngines loFi;
    UtilityEffectEngines utility;
    CreativeEffectEngines creative;

    void prepare (double rate)
    {
        loFi.prepare (rate);
        utility.prepare (rate);
        creative.prepare (rate);
    }

    void process (const EngineCase& c, float& l, float& r, const EffectSlotSettings& s, float mix,
                  const EffectProcessContext& context)
    {
        switch (c.family)
        {
        case Family::loFi:
            loFi.process (c.engine, l, r, s, mix, context);
            break;
        case Family::utility:
            utility.process (c.engine, l, r, s, mix, context);
            break;
        case Family::creative:
            creative.process (c.engine, l, r, s, mix, context);
            break;
        }
    }
};

// A snapshot with a held voice at full pressure; the flags are set on block starts.
VoiceActivitySnapshot heldVoice ()
{
    VoiceActivitySnapshot a;
    a.heldVoiceCount = 1;
    a.newestFrequency = 220.0f;
    a.newestVelocity = 1.0f;
    a.newestPressure = 1.0f;
    return a;
}

constexpr double testRate = 44100.0;

// The loudest rule of these engines is the Gain Utility's +32 dB (24 + 2 + 6), about
// 40 times the input; everything else stays near unity. A full-scale input may thus
// never give more than this.
constexpr float peakLimit = 48.0f;
} // namespace

class LoFiUtilityCreativeEngine : public ::testing::TestWithParam<EngineCase>
{
};

INSTANTIATE_TEST_SUITE_P (
    Every, LoFiUtilityCreativeEngine,
    ::testing::Values (
        EngineCase{"DigitalCrusher", Family::loFi, 17, 0, 0}, EngineCase{"SampleAndHold", Family::loFi, 35, 1, 1},
        EngineCase{"ClockedResampler", Family::loFi, 35, 2, 2}, EngineCase{"CompandedCodec", Family::loFi, 36, 3, 3},
        EngineCase{"AdpcmCodec", Family::loFi, 36, 4, 4}, EngineCase{"LowBitrateCodec", Family::loFi, 36, 5, 5},
        EngineCase{"TapeNoise", Family::loFi, 37, 6, 6}, EngineCase{"VinylCrackle", Family::loFi, 37, 7, 7},
        EngineCase{"TapeDropout", Family::loFi, 38, 8, 8}, EngineCase{"GlitchHold", Family::loFi, 38, 9, 9},
        EngineCase{"MsWidth", Family::utility, 18, 0, 0}, EngineCase{"HaasWidth", Family::utility, 18, 1, 1},
        EngineCase{"AllPassDecorrelator", Family::utility, 18, 2, 2},
        EngineCase{"MultibandWidth", Family::utility, 18, 3, 3}, EngineCase{"GainUtility", Family::utility, 39, 4, 4},
        EngineCase{"ChannelUtility", Family::utility, 40, 5, 5},
        EngineCase{"PolarityUtility", Family::utility, 41, 6, 6},
        EngineCase{"TimeAlignment", Family::utility, 41, 7, 7}, EngineCase{"AllPassPhase", Family::utility, 41, 8, 8},
        EngineCase{"PitchTuner", Family::utility, 42, 9, 9}, EngineCase{"LevelMeter", Family::utility, 43, 10, 10},
        EngineCase{"CorrelationMeter", Family::utility, 43, 11, 11},
        EngineCase{"SpectrumAnalyzer", Family::utility, 43, 12, 12},
        EngineCase{"EvolvingResonator", Family::creative, 46, 0, 0},
        EngineCase{"FeedbackMatrix", Family::creative, 46, 1, 1},
        EngineCase{"SpectralAnimator", Family::creative, 46, 2, 2},
        EngineCase{"GranularMotion", Family::creative, 46, 3, 3},
        EngineCase{"EvolvingDiffusion", Family::creative, 46, 4, 4},
        EngineCase{"FrequencyShiftMotion", Family::creative, 46, 5, 5}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_P (LoFiUtilityCreativeEngine, MixGainZeroPassesTheInputExactly)
{
    const auto& p = GetParam ();
    auto groups = std::make_unique<Groups> ();
    groups->prepare (testRate);
    auto activity = heldVoice ();
    EffectProcessContext context;
    context.sampleRate = testRate;
    context.activity = &activity;
    Noise noise;
    for (int c = 0; c < 4; ++c)
    {
        const auto s = knobCorner (c);
        for (int n = 0; n < 4000; ++n)
        {
            activity.noteOnThisBlock = (uint8_t)(n % 512 == 0);
            activity.allReleasedThisBlock = (uint8_t)(n % 512 == 256);
            const float inL = 2.0f * noise.next (), inR = noise.next ();
            float l = inL, r = inR;
            groups->process (p, l, r, s, 0.0f, context);
            ASSERT_EQ (l, inL) << "corner " << c << " sample " << n;
            ASSERT_EQ (r, inR) << "corner " << c << " sample " << n;
        }
    }
}

namespace
{
// Runs `secondsPerCorner` of noise at each knob corner and checks every output sample.
void expectFiniteAndBounded (const EngineCase& p, double rate, double secondsPerCorner)
{
    juce::ScopedNoDenormals noDenormals; // as block processing runs the slots
    auto groups = std::make_unique<Groups> ();
    groups->prepare (rate);
    auto activity = heldVoice ();
    EffectProcessContext context;
    context.sampleRate = rate;
    context.activity = &activity;
    Noise noise;
    const int perCorner = (int)(secondsPerCorner * rate);
    const int second = (int)rate;
    for (int c = 0; c < 4; ++c)
    {
        const auto s = knobCorner (c);
        float peak = 0.0f;
        for (int n = 0; n < perCorner; ++n)
        {
            activity.noteOnThisBlock = (uint8_t)(n % 4096 == 0);
            activity.allReleasedThisBlock = (uint8_t)(n % 4096 == 2048);
            // Mostly full-scale noise, with a quiet and a silent stretch every second.
            const int phase = n % second;
            const float level = phase < second * 3 / 4 ? 1.0f : (phase < second * 9 / 10 ? 0.001f : 0.0f);
            float l = level * noise.next (), r = level * noise.next ();
            groups->process (p, l, r, s, 1.0f, context);
            if (!std::isfinite (l) || !std::isfinite (r))
                FAIL () << "non-finite output at " << rate << " Hz, corner " << c << " sample " << n;
            peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
        }
        EXPECT_LE (peak, peakLimit) << rate << " Hz, corner " << c;
    }
}
} // namespace

TEST_P (LoFiUtilityCreativeEngine, StaysFiniteAndBoundedOverAMinuteOfNoiseAtKnobCorners)
{
    // A minute of signal at a low rate keeps the run short while every slow motion
    // (evolution cycles, drifts, holds, feedback loops) goes through as many cycles
    // as at any rate; a shorter run at a high rate covers the rate-dependent limits.
    expectFiniteAndBounded (GetParam (), 11025.0, 15.0);
    expectFiniteAndBounded (GetParam (), 96000.0, 1.0);
}

TEST_P (LoFiUtilityCreativeEngine, ProcessDoesNotAllocate)
{
    const auto& p = GetParam ();
    auto groups = std::make_unique<Groups> ();
    groups->prepare (testRate);
    auto activity = heldVoice ();
    EffectProcessContext context;
    context.sampleRate = testRate;
    context.activity = &activity;
    Noise noise;
    test::AllocationCounter counter;
    for (int c = 0; c < 4; ++c)
    {
        const auto s = knobCorner (c);
        for (int n = 0; n < 1500; ++n)
        {
            float l = noise.next (), r = noise.next ();
            groups->process (p, l, r, s, 0.5f, context);
        }
    }
    groups->loFi.reset ();
    groups->utility.reset ();
    groups->creative.reset ();
    EXPECT_EQ (counter.count (), 0);
}

TEST_P (LoFiUtilityCreativeEngine, RendersAfterPreparationAndResetAreBitIdentical)
{
    const auto& p = GetParam ();
    auto groups = std::make_unique<Groups> ();
    auto activity = heldVoice ();
    EffectProcessContext context;
    context.sampleRate = testRate;
    context.activity = &activity;
    // Both alternating corners, so that every engine has a short delay in one of them.
    for (int c : {2, 3})
    {
        const auto s = knobCorner (c);

        auto render = [&]
        {
            std::vector<float> out;
            Noise noise;
            for (int n = 0; n < 6000; ++n)
            {
                activity.noteOnThisBlock = (uint8_t)(n % 1000 == 0);
                float l = noise.next (), r = noise.next ();
                groups->process (p, l, r, s, 0.7f, context);
                out.push_back (l);
                out.push_back (r);
            }
            return out;
        };

        groups->prepare (testRate);
        const auto first = render ();
        groups->prepare (testRate);
        const auto second = render ();
        groups->loFi.reset ();
        groups->utility.reset ();
        groups->creative.reset ();
        const auto third = render ();
        ASSERT_EQ (first.size (), second.size ());
        for (size_t i = 0; i < first.size (); ++i)
        {
            ASSERT_EQ (first[i], second[i]) << "corner " << c << " after prepare, sample " << i / 2;
            ASSERT_EQ (first[i], third[i]) << "corner " << c << " after reset, sample " << i / 2;
        }
    }
}

TEST_P (LoFiUtilityCreativeEngine, SlotDispatchRunsThisEngineWithTheSlotsGain)
{
    const auto& p = GetParam ();
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (testRate);
    auto groups = std::make_unique<Groups> ();
    groups->prepare (testRate);
    auto activity = heldVoice ();
    activity.noteOnThisBlock = 1;
    EffectProcessContext context;
    context.sampleRate = testRate;
    context.activity = &activity;

    auto s = knobCorner (3);
    s.type = (uint32_t)p.type;
    s.device = p.device;
    s.mix = 80.0f;
    Noise noise;
    for (int n = 0; n < 3000; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float l = inL, r = inR;
        slot->processSample (s, l, r, testRate, 120.0f, 440.0f, &activity);
        float expectedL = inL, expectedR = inR;
        groups->process (p, expectedL, expectedR, s, slot->mixGain, context);
        ASSERT_EQ (l, expectedL) << n;
        ASSERT_EQ (r, expectedR) << n;
    }
}

TEST_P (LoFiUtilityCreativeEngine, FallingAsleepReturnsTheEngineToItsPreparedState)
{
    const auto& p = GetParam ();
    for (int c : {2, 3})
    {
        auto slot = std::make_unique<EffectSlotEngine> ();
        slot->prepare (testRate);
        auto activity = heldVoice ();
        auto s = knobCorner (c);
        s.type = (uint32_t)p.type;
        s.device = p.device;
        s.mix = 90.0f;
        Noise noise;
        for (int n = 0; n < 5000; ++n)
        {
            float l = noise.next (), r = noise.next ();
            slot->processSample (s, l, r, testRate, 120.0f, 440.0f, &activity);
        }
        // A tenth of a second of silence: longer than the 0.05 s tail.
        for (int n = 0; n < 4410; ++n)
        {
            float l = 0.0f, r = 0.0f;
            slot->processSample (s, l, r, testRate, 120.0f, 440.0f, &activity);
        }
        ASSERT_TRUE (slot->isAsleep ());

        // Woken, the slot sounds like engines fresh from preparation.
        auto groups = std::make_unique<Groups> ();
        groups->prepare (testRate);
        EffectProcessContext context;
        context.sampleRate = testRate;
        context.activity = &activity;
        for (int n = 0; n < 3000; ++n)
        {
            const float inL = noise.next (), inR = noise.next ();
            float l = inL, r = inR;
            slot->processSample (s, l, r, testRate, 120.0f, 440.0f, &activity);
            float expectedL = inL, expectedR = inR;
            groups->process (p, expectedL, expectedR, s, slot->mixGain, context);
            ASSERT_EQ (l, expectedL) << "corner " << c << " sample " << n;
            ASSERT_EQ (r, expectedR) << "corner " << c << " sample " << n;
        }
    }
}
