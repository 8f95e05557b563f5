/*
 * Runs whole effect slots with four pitch effect types and checks two rules: a slot falls asleep
 * once its tail has passed, and a device number outside the list acts as the nearest valid one.
 * Both tests compare the outputs of two slots for exact equality on noise with the same seed. The
 * first test also counts allocations while the slot plays and falls asleep, which is why that slot
 * is built and prepared before the counter starts.
 */
#include <gtest/gtest.h>

#include "effects/EffectTestSignals.h"
#include "support/AllocationCounter.h"

#include "effects/slot/EffectSlotEngine.h"

#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace kelvo;
using kelvo::test::knobsOf;
using kelvo::test::TestNoise;

namespace
{
constexpr double rate = 8000.0; // keeps the 1 s Pitch Shift and Harmony tails short

struct PitchType
{
    uint32_t type;
    int devices;
    // Becomes part of the test name, so it may hold only letters, digits and underscores.
    const char* name;
};

const PitchType pitchTypes[] = {
    {10, 4, "PitchShift"}, {25, 4, "PitchHarmony"}, {26, 4, "Octaver"}, {45, 4, "PitchCorrection"}};

// Runs noise (or silence) through the slot; the left outputs go to `out` when given.
void runSlot (EffectSlotEngine& slot, const EffectSlotSettings& s, int samples, uint32_t seed, bool silent,
              std::vector<float>* out = nullptr)
{
    TestNoise noise;
    noise.state = seed;
    for (int n = 0; n < samples; ++n)
    {
        // Left and right take separate draws in turn, so the channels carry different noise.
        float l = silent ? 0.0f : 0.5f * noise.next (), r = silent ? 0.0f : 0.5f * noise.next ();
        slot.processSample (s, l, r, rate, 120.0f, 330.0f, nullptr);
        // The counted runs pass no vector, so push_back cannot add allocations of its own.
        if (out != nullptr)
            out->push_back (l);
    }
}

std::vector<float> outputOf (EffectSlotEngine& slot, const EffectSlotSettings& s, int samples, uint32_t seed)
{
    std::vector<float> out;
    out.reserve ((size_t)samples);
    runSlot (slot, s, samples, seed, false, &out);
    return out;
}
} // namespace

class PitchSlot : public ::testing::TestWithParam<std::tuple<PitchType, int>>
{
};

TEST_P (PitchSlot, FallsAsleepAfterItsTailWithoutAllocatingAndWakesLikeAFreshSlot)
{
    const auto& [pitch, device] = GetParam ();
    auto s = knobsOf (pitch.type, {{'A', 80.0f}, {'B', 30.0f}}, 60.0f);
    s.device = device;
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    const int tail = (int)(EffectSlotEngine::tailSeconds (pitch.type) * rate);
    {
        kelvo::test::AllocationCounter counter;
        runSlot (*slot, s, 4000, 1u, false);
        // One sample more than the tail: a 1 s tail at 8000 Hz is 8000 samples, so 8001 zeros go
        // in.
        runSlot (*slot, s, tail + 1, 1u, true);
        EXPECT_TRUE (slot->isAsleep ());
        EXPECT_EQ (counter.count (), 0);
    }
    // Falling asleep left the gain at 0 and every engine as a preparation leaves it.
    auto fresh = std::make_unique<EffectSlotEngine> ();
    fresh->prepare (rate);
    // Seed 3 gives noise the used slot has not heard; state left from the earlier run would show
    // as a difference from the fresh slot.
    EXPECT_EQ (outputOf (*slot, s, 3000, 3u), outputOf (*fresh, s, 3000, 3u));
}

INSTANTIATE_TEST_SUITE_P (Effects, PitchSlot,
                          ::testing::Combine (::testing::ValuesIn (pitchTypes), ::testing::Values (0, 1, 2, 3)),
                          [] (const auto& paramInfo)
                          {
                              return std::string (std::get<0> (paramInfo.param).name) + "Device" +
                                     std::to_string (std::get<1> (paramInfo.param));
                          });

class PitchSlotDevice : public ::testing::TestWithParam<PitchType>
{
};

TEST_P (PitchSlotDevice, DevicesOutsideTheListRunTheNearestEnd)
{
    const auto& pitch = GetParam ();
    // With four devices, -3 must sound like device 0 and 10 like device 3.
    for (const auto& [inside, outside] : {std::pair<int, int>{0, -3}, std::pair<int, int>{pitch.devices - 1, 10}})
    {
        auto s = knobsOf (pitch.type, {{'A', 80.0f}, {'B', 30.0f}}, 60.0f);
        s.device = inside;
        auto beyond = s;
        beyond.device = outside;
        auto a = std::make_unique<EffectSlotEngine> ();
        auto b = std::make_unique<EffectSlotEngine> ();
        a->prepare (rate);
        b->prepare (rate);
        EXPECT_EQ (outputOf (*a, s, 3000, 7u), outputOf (*b, beyond, 3000, 7u)) << "device " << outside;
    }
}

INSTANTIATE_TEST_SUITE_P (Effects, PitchSlotDevice, ::testing::ValuesIn (pitchTypes),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });
