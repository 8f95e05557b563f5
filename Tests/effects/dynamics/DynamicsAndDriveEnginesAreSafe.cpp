// Every engine of the dynamics and drive types: a mix gain of 0 passes the input
// exactly, a minute of loud noise at the knob corners never produces NaN or Inf, and
// processing never allocates.
#include "effects/ToneEngineTestSupport.h"
#include "effects/dynamics/AmpEffectEngines.h"
#include "effects/dynamics/CompressorEffectEngines.h"
#include "effects/dynamics/DistortionEffectEngines.h"
#include "effects/dynamics/ExciterEffectEngines.h"
#include "effects/dynamics/LimiterEffectEngines.h"
#include "effects/dynamics/NoiseGateEffectEngines.h"
#include "effects/dynamics/SaturationEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <string>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
// One engine to test: type is the effect type number that the slot dispatches on, and engine is
// the index within that type's group. The name becomes part of the test's name, so it must be
// unique and made of letters, digits or underscores.
struct EngineCase
{
    const char* name;
    int type;
    int engine;
};

// Hides the group's own class behind GroupRunner so that one test body serves each type. The
// numbers must be those the slot uses, since the dispatch test writes the same type into the slot
// settings.
std::unique_ptr<GroupRunner> makeRunner (int type)
{
    switch (type)
    {
    case 11:
        return std::make_unique<Runner<CompressorEffectEngines>> ();
    case 12:
        return std::make_unique<Runner<DistortionEffectEngines>> ();
    case 15:
        return std::make_unique<Runner<NoiseGateEffectEngines>> ();
    case 27:
        return std::make_unique<Runner<SaturationEffectEngines>> ();
    case 28:
        return std::make_unique<Runner<AmpEffectEngines>> ();
    case 29:
        return std::make_unique<Runner<ExciterEffectEngines>> ();
    // The tests use the runner without a null check, so a new type in the case list needs its own
    // branch here first.
    default:
        return nullptr;
    }
}

constexpr double testRate = 44100.0;
} // namespace

class DynamicsAndDriveEngine : public ::testing::TestWithParam<EngineCase>
{
};

INSTANTIATE_TEST_SUITE_P (
    Every, DynamicsAndDriveEngine,
    ::testing::Values (EngineCase{"Compressor", 11, 0}, EngineCase{"ModernWaveshaper", 12, 0},
                       EngineCase{"TubeDistortion", 12, 1}, EngineCase{"Fuzz", 12, 2}, EngineCase{"Rectifier", 12, 3},
                       EngineCase{"Wavefolder", 12, 4}, EngineCase{"ClassicGate", 15, 0},
                       EngineCase{"DownwardExpander", 15, 1}, EngineCase{"HysteresisGate", 15, 2},
                       EngineCase{"FrequencyConsciousGate", 15, 3}, EngineCase{"TransientGate", 15, 4},
                       EngineCase{"TapeSaturation", 27, 0}, EngineCase{"TubeSaturation", 27, 1},
                       EngineCase{"ConsoleSaturation", 27, 2}, EngineCase{"TransformerSaturation", 27, 3},
                       EngineCase{"CleanPreamp", 28, 0}, EngineCase{"TubePreamp", 28, 1},
                       EngineCase{"SolidStatePreamp", 28, 2}, EngineCase{"OverdriveAmp", 28, 3},
                       EngineCase{"HarmonicExciter", 29, 0}, EngineCase{"PresenceExciter", 29, 1},
                       EngineCase{"AirExciter", 29, 2}),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_P (DynamicsAndDriveEngine, MixGainZeroPassesTheInputExactly)
{
    const auto& p = GetParam ();
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    Noise noise;
    // One runner goes through the four corners without a new prepare, so filters and envelopes
    // left by one corner are still there when the knobs jump to the next.
    for (int c = 0; c < 4; ++c)
    {
        const auto s = knobCorner (c);
        for (int n = 0; n < 4000; ++n)
        {
            const float inL = 4.0f * noise.next (), inR = noise.next ();
            float l = inL, r = inR;
            runner->process (p.engine, l, r, s, 0.0f, context);
            // Exact equality rules out a dry path that is rebuilt by arithmetic, such as
            // subtracting and adding back the wet signal, which could round the last bit.
            ASSERT_EQ (l, inL) << "corner " << c;
            ASSERT_EQ (r, inR) << "corner " << c;
        }
    }
}

TEST_P (DynamicsAndDriveEngine, StaysFiniteOverAMinuteOfLoudNoiseAtKnobCorners)
{
    juce::ScopedNoDenormals noDenormals; // as block processing runs the slots
    const auto& p = GetParam ();
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    Noise noise;
    // A minute in all: each corner gets a quarter, with +24 dB noise, a quiet stretch and
    // silence, so the detectors rise, fall and rest.
    const int perCorner = (int)(15.0 * testRate);
    const float loud = 15.848932f;
    for (int c = 0; c < 4; ++c)
    {
        const auto s = knobCorner (c);
        for (int n = 0; n < perCorner; ++n)
        {
            const int phase = n % 44100;
            // Each second has 30000 loud samples, 10000 at 0.001 and 4100 silent ones, about 0.68,
            // 0.23 and 0.09 s. A corner runs this cycle 15 times, so detectors and gates go
            // through repeated attacks and releases.
            const float level = phase < 30000 ? loud : (phase < 40000 ? 0.001f : 0.0f);
            float l = level * noise.next (), r = level * noise.next ();
            runner->process (p.engine, l, r, s, 1.0f, context);
            if (!std::isfinite (l) || !std::isfinite (r))
                FAIL () << "non-finite output at corner " << c << " sample " << n;
        }
    }
}

TEST_P (DynamicsAndDriveEngine, ProcessDoesNotAllocate)
{
    const auto& p = GetParam ();
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    const auto s = knobCorner (2);
    Noise noise;
    // The counter is created after the runner, its prepare and the settings, which may allocate,
    // so that only the processing loop is measured.
    test::AllocationCounter counter;
    for (int n = 0; n < 2000; ++n)
    {
        float l = noise.next (), r = noise.next ();
        // A mix gain of 0.5 needs both the dry and the wet signal, so neither can be skipped while
        // allocations are counted.
        runner->process (p.engine, l, r, s, 0.5f, context);
    }
    EXPECT_EQ (counter.count (), 0);
}

// Runs the same noise through a full slot and through a bare runner of the same engine. Both start
// freshly prepared and take each sample once, so their states stay in step, and a wrong type,
// device or gain in the slot shows up as a difference.
TEST_P (DynamicsAndDriveEngine, SlotDispatchRunsThisEngineWithTheSlotsGain)
{
    const auto& p = GetParam ();
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (testRate);
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;

    auto s = knobCorner (2);
    s.type = (uint32_t)p.type;
    s.device = p.engine;
    s.mix = 80.0f;
    Noise noise;
    for (int n = 0; n < 3000; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float l = inL, r = inR;
        slot->processSample (s, l, r, testRate, 120.0f, 440.0f, nullptr);
        float expectedL = inL, expectedR = inR;
        // mixGain is read after processSample so that the runner gets the gain the slot holds for
        // this very sample. Reading it before the call could give an earlier value if the gain
        // changes on the way to the 80 percent mix, and the exact comparison would then fail.
        runner->process (p.engine, expectedL, expectedR, s, slot->mixGain, context);
        ASSERT_EQ (l, expectedL) << n;
        ASSERT_EQ (r, expectedR) << n;
    }
}
