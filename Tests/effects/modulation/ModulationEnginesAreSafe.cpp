// Every engine of the vibrato, frequency shifter, scanner, Doppler orbit, panner,
// phase modulator and comb modulator types: a mix gain of 0 passes the input
// exactly, a minute of noise at the knob corners stays finite and below the
// engine's own bound, processing never allocates, and a broken tempo cannot
// poison an LFO.
#include "effects/ToneEngineTestSupport.h"
#include "effects/modulation/CombModulatorEffectEngines.h"
#include "effects/modulation/DopplerOrbitEffectEngines.h"
#include "effects/modulation/FrequencyShifterEffectEngines.h"
#include "effects/modulation/PannerEffectEngines.h"
#include "effects/modulation/PhaseModulatorEffectEngines.h"
#include "effects/modulation/ScannerEffectEngines.h"
#include "effects/modulation/VibratoEffectEngines.h"
#include "effects/slot/EffectSlotEngine.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace kelvo;
using namespace kelvo::toneTest;

namespace
{
// The Vibrato, the Frequency Shifter and the Comb Modulator pick their engine by the mode of knob F.
bool takesModeFromKnobF (int type)
{
    using T = InstrumentEffectType;
    return type == toInt (T::Vibrato) || type == toInt (T::FrequencyShifter) || type == toInt (T::CombModulator);
}
} // namespace

namespace
{
// Sum of the magnitudes of the Hilbert filter's taps: the most its quadrature
// output can reach for an input within -1..1.
double hilbertGainBound ()
{
    HilbertTransformer h;
    double sum = 0.0;
    for (float c : h.coefficients)
        sum += std::abs (c);
    return sum;
}

struct EngineCase
{
    const char* name;
    int type;
    int engine;   // the choice the slot hands the group (device or mode)
    float knobF;  // -1: F follows the corner; else F is held (the Doppler trajectory)
    double bound; // largest output magnitude the engine's structure allows for inputs within -1..1
};

// Bounds, from the engines' structure: a four-point cubic read overshoots a
// bounded signal by at most 1.25 times; the Hilbert output of a unit input is
// within the sum of the tap magnitudes (about 1.7); the classic shifter scales
// by up to 1.5, the phase modulator by up to 1.35; the comb's loop gain is at
// most 0.88, so its line stays within 1 / (1 - 0.88) times the input, scaled by
// an output level of up to 1.3; the Doppler gains are at most 1.45 / 0.84 and
// the flyby sums two sources at 0.72; the scanner's equal-power tap crossfade
// adds up to sqrt 2.
const double hilbertOut = 1.0 + hilbertGainBound ();

std::unique_ptr<GroupRunner> makeRunner (int type)
{
    switch (type)
    {
    case 19:
        return std::make_unique<Runner<VibratoEffectEngines>> ();
    case 20:
        return std::make_unique<Runner<FrequencyShifterEffectEngines>> ();
    case 21:
        return std::make_unique<Runner<ScannerEffectEngines>> ();
    case 22:
        return std::make_unique<Runner<DopplerOrbitEffectEngines>> ();
    case 23:
        return std::make_unique<Runner<PhaseModulatorEffectEngines>> ();
    case 24:
        return std::make_unique<Runner<CombModulatorEffectEngines>> ();
    case 44:
        return std::make_unique<Runner<PannerEffectEngines>> ();
    default:
        return nullptr;
    }
}

// Knob corners: everything low, everything high, and the two alternations
// (which also switch tempo sync, knob E, on and off).
EffectSlotSettings corner (int index, float knobF)
{
    auto s = knobCorner (index);
    if (knobF >= 0.0f)
        s.macro ('F') = knobF;
    return s;
}

constexpr double testRate = 44100.0;

const double dopplerBound = 1.25 * 1.45 / 0.84 * 2.0 * 0.72 + 0.01;
} // namespace

class ModulationEngine : public ::testing::TestWithParam<EngineCase>
{
};

INSTANTIATE_TEST_SUITE_P (Every, ModulationEngine,
                          ::testing::Values (EngineCase{"ClassicVibrato", 19, 0, -1.0f, 1.25},
                                             EngineCase{"TapeVibrato", 19, 1, -1.0f, 1.25},
                                             EngineCase{"BbdVibrato", 19, 2, -1.0f, 1.25 + 0.012},
                                             EngineCase{"WarpedVibrato", 19, 6, -1.0f, 1.25},
                                             EngineCase{"FrequencyShifterClassic", 20, 0, -1.0f, 1.5 * hilbertOut},
                                             EngineCase{"FrequencyShifterSweep", 20, 4, -1.0f, hilbertOut},
                                             EngineCase{"Scanner", 21, 0, -1.0f, 1.25 * std::sqrt (2.0)},
                                             EngineCase{"DopplerLinearPass", 22, 0, 0.0f, dopplerBound},
                                             EngineCase{"DopplerCircularOrbit", 22, 0, 100.0f / 6.0f, dopplerBound},
                                             EngineCase{"DopplerEllipticalOrbit", 22, 0, 200.0f / 6.0f, dopplerBound},
                                             EngineCase{"DopplerFigureEight", 22, 0, 50.0f, dopplerBound},
                                             EngineCase{"DopplerStereoFlyby", 22, 0, 400.0f / 6.0f, dopplerBound},
                                             EngineCase{"DopplerRandomOrbit", 22, 0, 500.0f / 6.0f, dopplerBound},
                                             EngineCase{"DopplerExtreme", 22, 0, 100.0f, 1.0},
                                             EngineCase{"PhaseModulator", 23, 0, -1.0f, 1.35 * hilbertOut},
                                             EngineCase{"CombModulator", 24, 0, -1.0f, 1.3 / (1.0 - 0.88) * 1.25},
                                             EngineCase{"TunedResonator", 24, 4, -1.0f, 1.0},
                                             EngineCase{"Panner", 44, 0, -1.0f, 1.5}),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_P (ModulationEngine, MixGainZeroPassesTheInputExactly)
{
    const auto& p = GetParam ();
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    context.lastNoteOnHz = 330.0f;
    Noise noise;
    for (int c = 0; c < 4; ++c)
    {
        const auto s = corner (c, p.knobF);
        for (int n = 0; n < 4000; ++n)
        {
            const float inL = noise.next (), inR = noise.next ();
            float l = inL, r = inR;
            runner->process (p.engine, l, r, s, 0.0f, context);
            ASSERT_EQ (l, inL) << "corner " << c;
            ASSERT_EQ (r, inR) << "corner " << c;
        }
    }
}

TEST_P (ModulationEngine, StaysFiniteAndBoundedOverAMinuteOfNoiseAtKnobCorners)
{
    juce::ScopedNoDenormals noDenormals; // as block processing runs the slots
    const auto& p = GetParam ();
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    Noise noise;
    // A minute in all, a quarter per corner, full-scale noise with quiet stretches;
    // the tuned resonator is played from a low and a high note.
    const int perCorner = (int)(15.0 * testRate);
    double peak = 0.0;
    for (int c = 0; c < 4; ++c)
    {
        const auto s = corner (c, p.knobF);
        context.lastNoteOnHz = c % 2 == 0 ? 27.5f : 4186.0f;
        for (int n = 0; n < perCorner; ++n)
        {
            const float level = n % 44100 < 35000 ? 1.0f : 0.0f;
            float l = level * noise.next (), r = level * noise.next ();
            runner->process (p.engine, l, r, s, 1.0f, context);
            if (!std::isfinite (l) || !std::isfinite (r))
                FAIL () << "non-finite output at corner " << c << " sample " << n;
            peak = std::max (peak, (double)std::max (std::abs (l), std::abs (r)));
        }
    }
    EXPECT_LE (peak, p.bound);
    EXPECT_GT (peak, 0.01); // it did sound
}

TEST_P (ModulationEngine, ProcessDoesNotAllocate)
{
    const auto& p = GetParam ();
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    Noise noise;
    test::AllocationCounter counter;
    for (int c = 0; c < 4; ++c)
    {
        const auto s = corner (c, p.knobF);
        for (int n = 0; n < 1000; ++n)
        {
            float l = noise.next (), r = noise.next ();
            runner->process (p.engine, l, r, s, 0.5f, context);
        }
    }
    EXPECT_EQ (counter.count (), 0);
}

// The slot runs this engine with its smoothed gain, and a slot falling asleep
// and waking again does not allocate either.
TEST_P (ModulationEngine, SlotDispatchRunsThisEngineWithoutAllocating)
{
    const auto& p = GetParam ();
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (testRate);
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    context.lastNoteOnHz = 440.0f;

    auto s = corner (2, p.knobF);
    if (takesModeFromKnobF (p.type))
        s.macro ('F') = (float)p.engine * 100.0f / 6.0f; // the slot takes the mode from F
    s.type = (uint32_t)p.type;
    s.mix = 80.0f;
    Noise noise;
    test::AllocationCounter counter;
    for (int n = 0; n < 3000; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float l = inL, r = inR;
        slot->processSample (s, l, r, testRate, 120.0f, 440.0f, nullptr);
        float expectedL = inL, expectedR = inR;
        runner->process (p.engine, expectedL, expectedR, s, slot->mixGain, context);
        ASSERT_EQ (l, expectedL) << n;
        ASSERT_EQ (r, expectedR) << n;
    }
    const int tail = (int)(EffectSlotEngine::tailSeconds ((uint32_t)p.type) * testRate) + 10;
    for (int n = 0; n < tail; ++n)
    {
        float l = 0.0f, r = 0.0f;
        slot->processSample (s, l, r, testRate, 120.0f, 440.0f, nullptr);
    }
    EXPECT_TRUE (slot->isAsleep ());
    float l = 0.5f, r = -0.5f;
    slot->processSample (s, l, r, testRate, 120.0f, 440.0f, nullptr);
    EXPECT_EQ (counter.count (), 0);
}

TEST_P (ModulationEngine, NonFiniteOrHugeTempoKeepsTheOutputFinite)
{
    const auto& p = GetParam ();
    auto runner = makeRunner (p.type);
    runner->prepare (testRate);
    auto s = corner (1, p.knobF); // every knob high: tempo sync on
    EffectProcessContext context;
    context.sampleRate = testRate;
    Noise noise;
    const float tempos[] = {std::numeric_limits<float>::quiet_NaN (), std::numeric_limits<float>::infinity (),
                            -std::numeric_limits<float>::infinity (), 3.0e38f, 120.0f};
    for (float bpm : tempos)
    {
        context.bpm = bpm;
        for (int n = 0; n < 200; ++n)
        {
            float l = noise.next (), r = noise.next ();
            runner->process (p.engine, l, r, s, 1.0f, context);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "bpm " << bpm << " sample " << n;
        }
    }
}

// Through the slot, a non-finite tempo reaches the engines as a finite one, so
// the synced LFO phases stay in range and the slot keeps sounding.
TEST (ModulationEngineTempo, NonFiniteTempoDoesNotPoisonTheSlotsLfoPhases)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (testRate);
    Noise noise;
    const uint32_t types[] = {19, 21, 22, 23, 44};
    for (uint32_t type : types)
    {
        auto s = knobs ({{'E', 100.0f}, {'F', 0.0f}}, 40.0f);
        s.type = type;
        for (int n = 0; n < 2000; ++n)
        {
            const float bpm = n % 3 == 0 ? std::numeric_limits<float>::quiet_NaN ()
                                         : (n % 3 == 1 ? std::numeric_limits<float>::infinity () : 140.0f);
            float l = noise.next (), r = noise.next ();
            slot->processSample (s, l, r, testRate, bpm, 440.0f, nullptr);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << type;
        }
    }
    const double twoPi = 6.283185307179586;
    for (double phase :
         {slot->vibrato.engine<ClassicVibratoEngine> ().phase, slot->panner.engine<PannerEngine> ().phase,
          slot->phaseModulator.engine<PhaseModulatorEngine> ().phase})
    {
        EXPECT_TRUE (phase >= 0.0 && phase < twoPi) << phase;
        EXPECT_GT (phase, 0.0); // it moved
    }
    EXPECT_TRUE (slot->scanner.engine<ScannerEngine> ().scanPhase > 0.0 &&
                 slot->scanner.engine<ScannerEngine> ().scanPhase < 1.0);
    EXPECT_TRUE (slot->dopplerOrbit.orbit.orbitPhase > 0.0 && slot->dopplerOrbit.orbit.orbitPhase < 1.0);
}

namespace
{
// Runs a group that went through a slot's sleep and a freshly prepared one
// side by side; true when they sound the same.
template <typename Group> bool soundsFreshlyPrepared (Group& used, int engine, const EffectSlotSettings& s)
{
    auto fresh = std::make_unique<Group> ();
    fresh->prepare (testRate);
    EffectProcessContext context;
    context.sampleRate = testRate;
    context.lastNoteOnHz = 440.0f;
    Noise noise;
    for (int n = 0; n < 6000; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float l1 = inL, r1 = inR, l2 = inL, r2 = inR;
        used.process (engine, l1, r1, s, 1.0f, context);
        fresh->process (engine, l2, r2, s, 1.0f, context);
        if (l1 != l2 || r1 != r2)
            return false;
    }
    return true;
}
} // namespace

// Falling asleep returns the engine to its prepared state: afterwards it sounds
// exactly like a freshly prepared one.
TEST_P (ModulationEngine, FallingAsleepReturnsToThePreparedState)
{
    const auto& p = GetParam ();
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (testRate);
    auto s = corner (3, p.knobF);
    if (takesModeFromKnobF (p.type))
        s.macro ('F') = (float)p.engine * 100.0f / 6.0f;
    s.type = (uint32_t)p.type;
    Noise noise;
    for (int n = 0; n < 5000; ++n)
    {
        float l = noise.next (), r = noise.next ();
        slot->processSample (s, l, r, testRate, 120.0f, 440.0f, nullptr);
    }
    const int tail = (int)(EffectSlotEngine::tailSeconds ((uint32_t)p.type) * testRate) + 10;
    for (int n = 0; n < tail; ++n)
    {
        float l = 0.0f, r = 0.0f;
        slot->processSample (s, l, r, testRate, 120.0f, 440.0f, nullptr);
    }
    ASSERT_TRUE (slot->isAsleep ());
    bool same = false;
    switch (p.type)
    {
    case 19:
        same = soundsFreshlyPrepared (slot->vibrato, p.engine, s);
        break;
    case 20:
        same = soundsFreshlyPrepared (slot->frequencyShifter, p.engine, s);
        break;
    case 21:
        same = soundsFreshlyPrepared (slot->scanner, p.engine, s);
        break;
    case 22:
        same = soundsFreshlyPrepared (slot->dopplerOrbit, p.engine, s);
        break;
    case 23:
        same = soundsFreshlyPrepared (slot->phaseModulator, p.engine, s);
        break;
    case 24:
        same = soundsFreshlyPrepared (slot->combModulator, p.engine, s);
        break;
    case 44:
        same = soundsFreshlyPrepared (slot->panner, p.engine, s);
        break;
    default:
        break;
    }
    EXPECT_TRUE (same);
}
