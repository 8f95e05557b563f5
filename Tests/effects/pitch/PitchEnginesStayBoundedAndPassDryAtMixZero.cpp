/*
 * Drives each pitch engine with full-scale stereo noise at three extreme knob settings and checks
 * what comes out. A table row binds an engine group, effect type and engine number to one plain
 * function, which builds a new group, runs it sample by sample and returns an Outcome. One test
 * reads finiteness, peak and allocations from a long fully wet run; the other reads finiteness and
 * exact dryness from a short run at mix zero.
 */
#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "support/AllocationCounter.h"

#include "effects/pitch/OctaverEngines.h"
#include "effects/pitch/PitchCorrectionEffectEngines.h"
#include "effects/pitch/PitchHarmonyEffectEngines.h"
#include "effects/pitch/PitchShiftEffectEngines.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>

using namespace kelvo;
using kelvo::test::contextAt;
using kelvo::test::knobsOf;
using kelvo::test::TestNoise;

namespace
{
constexpr double rate = 44100.0;

enum class Corner
{
    allZero,
    allFull,
    alternating // A, C, E, ... at 100 and B, D, F, ... at 0
};

EffectSlotSettings cornerSettings (uint32_t type, int engine, Corner corner)
{
    // The alternating corner starts from all knobs at 0, and the loop then writes every macro by
    // its index.
    auto s = knobsOf (type, {}, corner == Corner::allFull ? 100.0f : 0.0f);
    if (corner == Corner::alternating)
        for (int i = 0; i < effectMacroCount; ++i)
            s.macros[(size_t)i] = i % 2 == 0 ? 100.0f : 0.0f;
    s.device = engine;
    return s;
}

// The defaults describe a run without failures; run only ever turns the flags to false and raises
// the peak.
struct Outcome
{
    bool finite = true;
    double peak = 0.0;
    long allocations = 0;
    bool dryAtMixZero = true;
};

// Full-scale noise through one group, entered as the slot enters it.
template <typename Group> Outcome run (uint32_t type, int engine, Corner corner, double seconds, float mixGain)
{
    auto group = std::make_unique<Group> ();
    group->prepare (rate);
    const auto s = cornerSettings (type, engine, corner);
    const auto context = contextAt (rate, 120.0f, 440.0f);
    TestNoise noiseL, noiseR;
    noiseR.state = 0x5eed1234u;
    Outcome outcome;
    // The counter is created after the group and its preparation, so what it reports belongs to
    // the processing loop and not to the setup.
    kelvo::test::AllocationCounter counter;
    const int samples = (int)(rate * seconds);
    for (int n = 0; n < samples; ++n)
    {
        const float inL = noiseL.next (), inR = noiseR.next ();
        // The group overwrites l and r in place, so it gets copies and the input stays available
        // for the comparison.
        float l = inL, r = inR;
        group->process (engine, l, r, s, mixGain, context);
        if (!std::isfinite (l) || !std::isfinite (r))
        {
            // The run ends at the first value that is not finite, before the dry comparison, so
            // peak and dryYet flags describe only the samples before it.
            outcome.finite = false;
            break;
        }
        // The comparison has no tolerance: even a rounding error in the last bit clears the flag.
        // In fully wet runs the flag has no meaning and is not checked.
        if (l != inL || r != inR)
            outcome.dryAtMixZero = false;
        outcome.peak = std::max (outcome.peak, (double)std::max (std::abs (l), std::abs (r)));
    }
    outcome.allocations = counter.count ();
    return outcome;
}

struct PitchCase
{
    const char* name;
    Outcome (*run) (Corner corner, double seconds, float mixGain);
    double bound; // noise peaks at 1; no shifted copy may run away from it
};

// Type and engine are template arguments, so every instance has the same signature and fits the
// function pointer in PitchCase.
template <typename Group, uint32_t type, int engine> Outcome runCase (Corner corner, double seconds, float mixGain)
{
    return run<Group> (type, engine, corner, seconds, mixGain);
}

// Bounds are linear peaks: 4.0 is about 12 dB above full scale and 8.0 about 18 dB. The group,
// type and engine in a row must belong together, as the compiler does not check the two numbers
// against the group.
const PitchCase pitchCases[] = {
    {"PitchShiftGranular", runCase<PitchShiftEffectEngines, 10, 0>, 4.0},
    {"PitchShiftPhaseVocoder", runCase<PitchShiftEffectEngines, 10, 1>, 8.0},
    {"PitchShiftVarispeed", runCase<PitchShiftEffectEngines, 10, 2>, 4.0},
    {"PitchShiftFormantPreserving", runCase<PitchShiftEffectEngines, 10, 3>, 8.0},
    {"OctaverClassicDivider", runCase<OctaverEngines, 26, 0>, 4.0},
    {"OctaverPolyphonic", runCase<OctaverEngines, 26, 1>, 4.0},
    {"OctaverSynth", runCase<OctaverEngines, 26, 2>, 4.0},
    {"OctaverVintageTracker", runCase<OctaverEngines, 26, 3>, 4.0},
    {"HarmonyClassic", runCase<PitchHarmonyEffectEngines, 25, 0>, 4.0},
    {"HarmonyDiatonic", runCase<PitchHarmonyEffectEngines, 25, 1>, 4.0},
    {"HarmonyChordAware", runCase<PitchHarmonyEffectEngines, 25, 2>, 4.0},
    {"HarmonyAdaptive", runCase<PitchHarmonyEffectEngines, 25, 3>, 4.0},
    {"CorrectionNatural", runCase<PitchCorrectionEffectEngines, 45, 0>, 4.0},
    {"CorrectionHardTune", runCase<PitchCorrectionEffectEngines, 45, 1>, 4.0},
    {"CorrectionFormantSafe", runCase<PitchCorrectionEffectEngines, 45, 2>, 8.0},
    {"CorrectionPolyphonicSpectral", runCase<PitchCorrectionEffectEngines, 45, 3>, 8.0},
};

// The result becomes part of a test name, so it may hold only letters, digits and underscores and
// must differ for each corner.
const char* cornerName (Corner c)
{
    return c == Corner::allZero ? "AllKnobs0" : c == Corner::allFull ? "AllKnobs100" : "Alternating";
}
} // namespace

class PitchEngineAtKnobCorner : public ::testing::TestWithParam<std::tuple<PitchCase, Corner>>
{
};

TEST_P (PitchEngineAtKnobCorner, SixtySecondsOfNoiseStayFiniteBoundedAndAllocationFree)
{
    const auto& [pitchCase, corner] = GetParam ();
    // Sixty seconds are 2,646,000 samples, which gives slow growth in feedback or accumulated
    // state time to reach the bound.
    const auto outcome = pitchCase.run (corner, 60.0, 1.0f);
    EXPECT_TRUE (outcome.finite);
    EXPECT_LT (outcome.peak, pitchCase.bound);
    EXPECT_EQ (outcome.allocations, 0);
}

TEST_P (PitchEngineAtKnobCorner, MixZeroPassesTheInputExactly)
{
    const auto& [pitchCase, corner] = GetParam ();
    // Long enough for the spectral engines to run frames and for every shifter to wrap its lines.
    const auto outcome = pitchCase.run (corner, 0.5, 0.0f);
    // This check is needed beside the next one, because a run cut short by a non-finite value can
    // still report itself as dry.
    EXPECT_TRUE (outcome.finite);
    EXPECT_TRUE (outcome.dryAtMixZero);
}

// Sixteen rows times three corners give 48 cases for each of the two tests, with names such as
// PitchShiftGranularAllKnobs0.
INSTANTIATE_TEST_SUITE_P (
    Effects, PitchEngineAtKnobCorner,
    ::testing::Combine (::testing::ValuesIn (pitchCases),
                        ::testing::Values (Corner::allZero, Corner::allFull, Corner::alternating)),
    [] (const auto& paramInfo)
    { return std::string (std::get<0> (paramInfo.param).name) + cornerName (std::get<1> (paramInfo.param)); });
