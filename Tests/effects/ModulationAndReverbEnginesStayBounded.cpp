/*
 * Runs effect engines on a minute of random noise with their knobs at both extremes and checks
 * that the output stays finite, stays under a per-engine limit, and that processing never
 * allocates memory. A table pairs each engine with its limit, and the parameterized test crosses
 * that table with two knob settings. Each run builds and prepares its own engine group, so no
 * audio state carries over from one case to the next.
 */
#include <gtest/gtest.h>

#include "EffectTestSignals.h"
#include "support/AllocationCounter.h"

#include "effects/modulation/ChorusEffectEngines.h"
#include "effects/modulation/DoublerEffectEngines.h"
#include "effects/modulation/FlangerEffectEngines.h"
#include "effects/modulation/PhaserEffectEngines.h"
#include "effects/modulation/RingModEffectEngines.h"
#include "effects/modulation/RotarySpeakerEffectEngines.h"
#include "effects/modulation/TremoloEffectEngines.h"
#include "effects/time/ReverbEffectEngines.h"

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

struct Outcome
{
    // Starts true and is cleared by the first NaN or infinite sample, which also ends the run.
    bool finite = true;
    double peak = 0.0;
    long allocations = 0;
};

// 60 s of full-scale noise through one engine group, entered the way the slot
// enters it, at full mix.
template <typename Group> Outcome stress (uint32_t type, int engine, float corner)
{
    auto group = std::make_unique<Group> ();
    group->prepare (rate);
    auto s = knobsOf (type, {}, corner);
    s.device = engine;
    const auto context = contextAt (rate, 120.0f, 440.0f);
    TestNoise noiseL, noiseR;
    // A second seed gives the right channel its own sequence. With equal seeds both channels would
    // carry the same signal, and stereo differences would go untested.
    noiseR.state = 0x5eed1234u;
    Outcome outcome;
    // Created after prepare and the settings are done, so whatever those allocate is not counted
    // against the processing loop.
    kelvo::test::AllocationCounter counter;
    // 44100 * 60 = 2,646,000 stereo samples per case.
    const int samples = (int)rate * 60;
    for (int n = 0; n < samples; ++n)
    {
        float l = noiseL.next (), r = noiseR.next ();
        group->process (engine, l, r, s, 1.0f, context);
        // This check must come before the peak update: comparisons with NaN are false, so std::max
        // could silently drop a NaN and report a normal peak.
        if (!std::isfinite (l) || !std::isfinite (r))
        {
            outcome.finite = false;
            break;
        }
        outcome.peak = std::max (outcome.peak, (double)std::max (std::abs (l), std::abs (r)));
    }
    outcome.allocations = counter.count ();
    return outcome;
}

struct StressCase
{
    const char* name;
    // A plain function pointer, which works because the table's lambdas capture nothing. It hides
    // the group's type so that different groups fit in one array.
    Outcome (*run) (float corner);
    double bound; // noise peaks at 1; no wet signal may run away from it
};

// The first two arguments of stress are the effect type and the engine within its group; they must
// match the group named in the template argument.
const StressCase stressCases[] = {
    {"Hall", [] (float k) { return stress<ReverbEffectEngines> (2, 0, k); }, 8.0},
    {"Spring", [] (float k) { return stress<ReverbEffectEngines> (2, 2, k); }, 8.0},
    {"Shimmer", [] (float k) { return stress<ReverbEffectEngines> (2, 3, k); }, 8.0},
    {"Phaser", [] (float k) { return stress<PhaserEffectEngines> (3, 0, k); }, 40.0},
    {"Flanger", [] (float k) { return stress<FlangerEffectEngines> (4, 0, k); }, 40.0},
    {"Chorus", [] (float k) { return stress<ChorusEffectEngines> (5, 0, k); }, 8.0},
    {"ClassicDoubler", [] (float k) { return stress<DoublerEffectEngines> (6, 0, k); }, 4.0},
    {"TapeDoubler", [] (float k) { return stress<DoublerEffectEngines> (6, 2, k); }, 4.0},
    {"DetuneDoubler", [] (float k) { return stress<DoublerEffectEngines> (6, 3, k); }, 4.0},
    {"RotarySpeaker", [] (float k) { return stress<RotarySpeakerEffectEngines> (7, 0, k); }, 4.0},
    {"Tremolo", [] (float k) { return stress<TremoloEffectEngines> (8, 0, k); }, 4.0},
    {"RingMod", [] (float k) { return stress<RingModEffectEngines> (9, 0, k); }, 4.0},
};
} // namespace

class EngineAtKnobCorner : public ::testing::TestWithParam<std::tuple<StressCase, float>>
{
};

TEST_P (EngineAtKnobCorner, SixtySecondsOfNoiseStayFiniteBoundedAndAllocationFree)
{
    const auto& [stressCase, corner] = GetParam ();
    const auto outcome = stressCase.run (corner);
    EXPECT_TRUE (outcome.finite);
    // The limit is exclusive. After an early stop the peak covers only the samples before the bad
    // one, so this can pass while the finite check fails.
    EXPECT_LT (outcome.peak, stressCase.bound);
    EXPECT_EQ (outcome.allocations, 0);
}

INSTANTIATE_TEST_SUITE_P (Effects, EngineAtKnobCorner,
                          ::testing::Combine (::testing::ValuesIn (stressCases), ::testing::Values (0.0f, 100.0f)),
                          [] (const auto& paramInfo)
                          {
                              // GoogleTest needs unique names made of letters, digits and
                              // underscores, so the row name gets a knob suffix, as in
                              // HallAllKnobs0. The exact float comparison is fine because the
                              // value comes straight from the literal 0.0f.
                              return std::string (std::get<0> (paramInfo.param).name) +
                                     (std::get<1> (paramInfo.param) == 0.0f ? "AllKnobs0" : "AllKnobs100");
                          });
