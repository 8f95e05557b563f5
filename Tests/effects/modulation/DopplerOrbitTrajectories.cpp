// The Doppler orbit: knob F's trajectory choice, rates, the ear geometry, the
// random orbit's fixed seeds, and the shape of each path where it shows.
#include "effects/ToneEngineTestSupport.h"
#include "effects/modulation/DopplerOrbitEffectEngines.h"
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

uint32_t xorshift (uint32_t s)
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

EffectSlotSettings orbitSlot (float f)
{
    auto s = knobs ({{'A', 80.0f},
                     {'B', 90.0f},
                     {'C', 20.0f},
                     {'D', 60.0f},
                     {'E', 0.0f},
                     {'F', f},
                     {'G', 70.0f},
                     {'H', 30.0f},
                     {'I', 60.0f}});
    s.type = 22;
    return s;
}
} // namespace

TEST (DopplerOrbit, KnobFPicksTheTrajectoryHalvesAwayFromZero)
{
    const std::pair<float, int> cases[] = {{0.0f, 0},  {8.0f, 0},  {9.0f, 1},   {25.0f, 2},  {50.0f, 3},
                                           {66.7f, 4}, {75.0f, 5}, {100.0f, 6}, {-10.0f, 0}, {250.0f, 6}};
    for (auto [f, trajectory] : cases)
        EXPECT_EQ (dopplerTrajectory (f), trajectory) << f;
}

// Through the slot: F 0 is the linear pass, 9 the circular orbit, 75 the random
// orbit, 100 the extreme Doppler; the slot's sample rate is stored before each call.
TEST (DopplerOrbit, SlotRunsTheTrajectoryOfKnobF)
{
    using Operation = void (DopplerOrbitEngine::*) (float&, float&, const EffectSlotSettings&, float, double, float);
    const std::pair<float, Operation> cases[] = {{0.0f, &DopplerOrbitEngine::linearPass},
                                                 {9.0f, &DopplerOrbitEngine::circularOrbit},
                                                 {75.0f, &DopplerOrbitEngine::randomOrbit},
                                                 {100.0f, &DopplerOrbitEngine::extremeDoppler}};
    for (auto [f, operation] : cases)
    {
        auto slot = std::make_unique<EffectSlotEngine> ();
        slot->prepare (44100.0);
        auto reference = std::make_unique<DopplerOrbitEngine> ();
        reference->prepare (44100.0);
        const auto s = orbitSlot (f);
        Noise noise;
        for (int n = 0; n < 4000; ++n)
        {
            const float inL = noise.next (), inR = noise.next ();
            float l = inL, r = inR;
            slot->processSample (s, l, r, 44100.0, 120.0f, 0.0f, nullptr);
            float el = inL, er = inR;
            (reference.get ()->*operation) (el, er, s, slot->mixGain, 44100.0, 120.0f);
            ASSERT_EQ (l, el) << f << " sample " << n;
            ASSERT_EQ (r, er) << f << " sample " << n;
        }
    }
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (48000.0);
    float l = 0.5f, r = 0.5f;
    slot->processSample (orbitSlot (50.0f), l, r, 44100.0, 120.0f, 0.0f, nullptr);
    EXPECT_EQ (slot->dopplerOrbit.orbit.sampleRate, 44100.0);
}

TEST (DopplerOrbit, RateIsExponentialOrOnePassPerDivision)
{
    EXPECT_DOUBLE_EQ (dopplerRateHz (0.0f, false, 120.0f, 0.02, 2.8), 0.02);
    EXPECT_DOUBLE_EQ (dopplerRateHz (100.0f, false, 120.0f, 0.02, 2.8), 2.8);
    EXPECT_DOUBLE_EQ (dopplerRateHz (50.0f, false, 120.0f, 0.02, 2.8), std::sqrt (0.02 * 2.8));
    EXPECT_DOUBLE_EQ (dopplerRateHz (100.0f, true, 120.0f, 0.02, 2.8), 0.5); // a bar at 120 bpm
    EXPECT_DOUBLE_EQ (dopplerRateHz (70.0f, true, 90.0f, 0.02, 2.8), 1.5);   // a quarter note
}

TEST (DopplerOrbit, GeometryFollowsTheEarDistances)
{
    // A source straight ahead at the nearest distance, ears 0.1 either side.
    const double r = std::sqrt (0.01 + 0.0484);
    const auto centre = dopplerGeometry (0.0, 0.0, 1.0, 0.0);
    EXPECT_DOUBLE_EQ (centre.delayLeftMs, 1.2 + 6.5 * r);
    EXPECT_DOUBLE_EQ (centre.delayRightMs, 1.2 + 6.5 * r);
    EXPECT_FLOAT_EQ (centre.gainLeft, (float)(std::sqrt (0.5) * 1.45 / (r + 0.62)));
    EXPECT_EQ (centre.gainLeft, centre.gainRight);

    // No Doppler scale: every delay is 1.2 ms.
    const auto flat = dopplerGeometry (1.2, 1.7, 0.0, 1.0);
    EXPECT_DOUBLE_EQ (flat.delayLeftMs, 1.2);
    EXPECT_DOUBLE_EQ (flat.delayRightMs, 1.2);

    // Far right: the right ear is nearer and louder; positions beyond 1.5 are held there.
    const auto right = dopplerGeometry (5.0, 0.5, 1.5, 1.5);
    const auto edge = dopplerGeometry (1.5, 0.5, 1.5, 1.5);
    EXPECT_EQ (right.delayLeftMs, edge.delayLeftMs);
    EXPECT_LT (right.delayRightMs, right.delayLeftMs);
    EXPECT_GT (right.gainRight, right.gainLeft);
    const double s = 0.1 + 0.24 * 1.5, d = 0.22 + 1.25 * 0.5;
    EXPECT_DOUBLE_EQ (edge.delayRightMs, 1.2 + 6.5 * 1.5 * std::sqrt ((1.5 - s) * (1.5 - s) + d * d));
    EXPECT_FLOAT_EQ (edge.gainLeft, (float)(std::sqrt ((1.0 - 0.65 * 1.5) / 2.0) * 1.45 /
                                            (std::sqrt ((1.5 + s) * (1.5 + s) + d * d) + 0.62)));
}

// The first call after preparation draws its target from the fixed seeds.
TEST (DopplerOrbit, RandomOrbitDrawsFromItsFixedSeeds)
{
    auto engine = std::make_unique<DopplerOrbitEngine> ();
    engine->prepare (rate);
    const auto s = orbitSlot (75.0f);
    float l = 0.0f, r = 0.0f;
    engine->randomOrbit (l, r, s, 1.0f, rate, 120.0f);

    const uint32_t x1 = xorshift (0x83A51D27u), y1 = xorshift (0x4B729CE1u), x2 = xorshift (x1);
    EXPECT_FLOAT_EQ (engine->randomTargetX, (float)(2.0 * x1 / 4294967295.0 - 1.0));
    EXPECT_FLOAT_EQ (engine->randomTargetY, (float)(y1 / 4294967295.0));
    const double rateHz = dopplerRateHz (80.0f, false, 120.0f, 0.025, 1.4);
    EXPECT_NEAR (engine->retargetCountdown, (0.65 + 0.75 * x2 / 4294967295.0) * rate / rateHz, 1e-6);
    EXPECT_EQ (engine->randomSeedX, x2);
    EXPECT_EQ (engine->randomSeedY, y1);

    // The position glides toward the target with tau = 0.08 + 1.25 h seconds.
    const double a = std::exp (-1.0 / ((double)(float)(0.08 + 1.25 * 0.3) * rate));
    EXPECT_NEAR (engine->randomX, engine->randomTargetX * (1.0 - a), 1e-9);
}

TEST (DopplerOrbit, SlotsPreparedTogetherFollowIdenticalRandomOrbits)
{
    auto first = std::make_unique<EffectSlotEngine> ();
    auto second = std::make_unique<EffectSlotEngine> ();
    first->prepare (rate);
    second->prepare (rate);
    auto s = orbitSlot (75.0f);
    s.macro ('A') = 100.0f; // a new target every 0.65 to 1.4 periods of 1.4 Hz
    Noise noise;
    std::vector<float> firstRun;
    for (int n = 0; n < 96000; ++n)
    {
        const float inL = noise.next (), inR = noise.next ();
        float l1 = inL, r1 = inR, l2 = inL, r2 = inR;
        first->processSample (s, l1, r1, rate, 120.0f, 0.0f, nullptr);
        second->processSample (s, l2, r2, rate, 120.0f, 0.0f, nullptr);
        ASSERT_EQ (l1, l2) << n;
        ASSERT_EQ (r1, r2) << n;
        firstRun.push_back (l1);
    }
    EXPECT_NE (first->dopplerOrbit.orbit.randomSeedX, DopplerOrbitEngine::seedStartX); // it retargeted

    // Preparing again restarts the same path.
    first->prepare (rate);
    Noise again;
    for (int n = 0; n < 96000; ++n)
    {
        float l = again.next (), r = again.next ();
        first->processSample (s, l, r, rate, 120.0f, 0.0f, nullptr);
        ASSERT_EQ (l, firstRun[(size_t)n]) << n;
    }
}

// The linear pass fades the source out at both ends of each pass, so its jump
// from one end to the other is silent; G below 50 runs the pass backwards.
TEST (DopplerOrbit, LinearPassIsSilentAtTheEndsOfEachPass)
{
    for (float g : {100.0f, 0.0f})
    {
        auto engine = std::make_unique<DopplerOrbitEngine> ();
        engine->prepare (rate);
        const auto s = knobs ({{'A', 100.0f}, {'B', 100.0f}, {'E', 0.0f}, {'G', g}});
        int atEnds = 0;
        double loudest = 0.0;
        for (int n = 0; n < 2 * (int)rate; ++n)
        {
            float l = 0.5f, r = 0.5f;
            engine->linearPass (l, r, s, 1.0f, rate, 120.0f);
            const double p = engine->orbitPhase;
            if (n == 0)
                EXPECT_NEAR (p, g >= 50.0f ? 1.8 / rate : 1.0 - 1.8 / rate, 1e-12) << g;
            if (n > 2000 && std::min (p, 1.0 - p) < 2e-4)
            {
                ++atEnds;
                ASSERT_LT (std::abs (l), 1e-4f) << n;
                ASSERT_LT (std::abs (r), 1e-4f) << n;
            }
            if (n > 2000)
                loudest = std::max (loudest, (double)std::abs (l));
        }
        EXPECT_GT (atEnds, 10) << g;
        EXPECT_GT (loudest, 0.3) << g;
    }
}

TEST (DopplerOrbit, CircularOrbitDirectionFollowsKnobI)
{
    for (float i : {100.0f, 0.0f})
    {
        auto engine = std::make_unique<DopplerOrbitEngine> ();
        engine->prepare (rate);
        const auto s = knobs ({{'A', 100.0f}, {'E', 0.0f}, {'I', i}});
        float l = 0.0f, r = 0.0f;
        engine->circularOrbit (l, r, s, 1.0f, rate, 120.0f);
        EXPECT_NEAR (engine->orbitPhase, i >= 50.0f ? 2.8 / rate : 1.0 - 2.8 / rate, 1e-12) << i;
    }
}

// With H 0 and I at 50 or more the two flyby sources pass in opposite
// directions, mirrored about the centre: a mono input stays centred. Below 50
// they move together and the pair sweeps from side to side.
TEST (DopplerOrbit, StereoFlybySourcesMirrorWhenOpposed)
{
    for (float i : {100.0f, 0.0f})
    {
        auto engine = std::make_unique<DopplerOrbitEngine> ();
        engine->prepare (rate);
        const auto s = knobs ({{'A', 60.0f}, {'B', 100.0f}, {'E', 0.0f}, {'G', 50.0f}, {'H', 0.0f}, {'I', i}});
        Noise noise;
        double largestDifference = 0.0;
        for (int n = 0; n < 48000; ++n)
        {
            float l = noise.next (), r = l;
            engine->stereoFlyby (l, r, s, 1.0f, rate, 120.0f);
            largestDifference = std::max (largestDifference, (double)std::abs (l - r));
        }
        if (i >= 50.0f)
            EXPECT_LT (largestDifference, 1e-4) << i;
        else
            EXPECT_GT (largestDifference, 0.05) << i;
    }
}

TEST (DopplerOrbit, ExtremeDopplerWetNeverExceedsOne)
{
    auto engine = std::make_unique<DopplerOrbitEngine> ();
    engine->prepare (rate);
    const auto s = knobs ({{'A', 100.0f},
                           {'B', 100.0f},
                           {'C', 0.0f},
                           {'D', 0.0f},
                           {'E', 0.0f},
                           {'G', 0.0f},
                           {'H', 100.0f},
                           {'I', 100.0f}});
    Noise noise;
    double peak = 0.0;
    for (int n = 0; n < 48000; ++n)
    {
        float l = 20.0f * noise.next (), r = 20.0f * noise.next ();
        engine->extremeDoppler (l, r, s, 1.0f, rate, 120.0f);
        peak = std::max (peak, (double)std::max (std::abs (l), std::abs (r)));
    }
    EXPECT_LE (peak, 1.0);
    EXPECT_GT (peak, 0.5);
}
