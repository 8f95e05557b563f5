/*
 * Checks that resetting a used effect group gives the same later output as preparing it again, and
 * that the reset allocates nothing. Two groups of one type get identical warm-up noise, one is
 * then reset and the other prepared, and both process the same fresh noise. Their outputs must
 * match sample for sample, so state left over in only one of them shows up as a difference.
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

#include <memory>
#include <vector>

using namespace kelvo;
using kelvo::test::contextAt;
using kelvo::test::knobsOf;
using kelvo::test::TestNoise;

namespace
{
constexpr double rate = 48000.0;

template <typename Group>
std::vector<float> run (Group& group, uint32_t type, int engine, TestNoise& noise, int samples)
{
    // Uneven knob values: four letters get their own setting and 60 is the base value passed for
    // the rest.
    auto s = knobsOf (type, {{'A', 35.0f}, {'B', 80.0f}, {'C', 65.0f}, {'G', 70.0f}}, 60.0f);
    s.device = engine;
    const auto context = contextAt (rate, 128.0f, 330.0f);
    std::vector<float> out;
    for (int n = 0; n < samples; ++n)
    {
        float l = noise.next (), r = noise.next ();
        group.process (engine, l, r, s, 0.9f, context);
        // Left and right are interleaved, so 4800 samples return 9600 floats and one vector
        // comparison covers both channels.
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

// A slot that falls asleep resets the groups that ran: without allocating,
// each must come back exactly as a prepare at the same rate leaves it.
template <typename Group> void expectResetMatchesPrepare (uint32_t type, int engine)
{
    auto reset = std::make_unique<Group> ();
    auto prepared = std::make_unique<Group> ();
    reset->prepare (rate);
    prepared->prepare (rate);
    // Both sources start from the same default state, so the two groups share one history: 9600
    // samples, or 0.2 s at 48 kHz.
    TestNoise noiseA, noiseB;
    run (*reset, type, engine, noiseA, 9600);
    run (*prepared, type, engine, noiseB, 9600);

    {
        // The scope holds only the reset. The output vector in run grows on the heap, so counting
        // around run would report allocations that are not the engine's.
        test::AllocationCounter counter;
        reset->reset ();
        EXPECT_EQ (counter.count (), 0);
    }
    prepared->prepare (rate);

    TestNoise after;
    const auto a = run (*reset, type, engine, after, 4800);
    // Rewinds the noise; otherwise the second group would hear the continuation of the sequence
    // and the outputs would differ for that reason alone.
    after = TestNoise{};
    const auto b = run (*prepared, type, engine, after, 4800);
    EXPECT_EQ (a, b);
}
} // namespace

TEST (ModulationAndReverbGroupsResetLikePrepare, EveryGroupAndEngine)
{
    for (int device : {0, 2, 3})
    {
        // Failures are reported from inside the shared helper, so the trace tells which device was
        // running.
        SCOPED_TRACE (device);
        expectResetMatchesPrepare<ReverbEffectEngines> (2, device);
    }
    expectResetMatchesPrepare<PhaserEffectEngines> (3, 0);
    expectResetMatchesPrepare<FlangerEffectEngines> (4, 0);
    expectResetMatchesPrepare<ChorusEffectEngines> (5, 0);
    for (int mode : {0, 2, 3})
    {
        SCOPED_TRACE (mode);
        expectResetMatchesPrepare<DoublerEffectEngines> (6, mode);
    }
    expectResetMatchesPrepare<RotarySpeakerEffectEngines> (7, 0);
    expectResetMatchesPrepare<TremoloEffectEngines> (8, 0);
    expectResetMatchesPrepare<RingModEffectEngines> (9, 0);
}
