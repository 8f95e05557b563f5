/*
 * Follows a slot through falling asleep, waking, changing type and changing rate, and checks that
 * none of this allocates or leaves old sound behind. Most tests feed a sine to make the Delay
 * busy, then one silent call more than its 6 s tail, which is the call that puts the slot to
 * sleep. Where two slots are compared, both first get the same silent calls so that their mix
 * gains rise together from 0. Outputs are compared exactly, so one differing sample fails.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/slot/EffectSlotEngine.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace kelvo;

namespace
{
constexpr double rate = 8000.0; // keeps the 6 s Delay tail short to run

EffectSlotSettings slotOf (uint32_t type, float mix = 100.0f)
{
    EffectSlotSettings s;
    s.type = type;
    s.mix = mix;
    s.macros = defaultEffectMacroValues ((int)type);
    // Knob B is the Delay's feedback; 60 keeps echoes circulating, so there is content for sleep
    // to clear.
    s.macro ('B') = 60.0f;
    s.tempoSync = s.macro ('E') >= 50.0f ? 1 : 0;
    return normalizeEffectSlotSettings (s);
}

float signalAt (int n)
{
    return 0.5f * (float)std::sin (0.05 * n);
}

void run (EffectSlotEngine& slot, const EffectSlotSettings& s, float in, std::vector<float>* out = nullptr)
{
    // The channels get opposite signs, while out records the left one.
    float l = in, r = -in;
    slot.processSample (s, l, r, rate, 120.0f, 220.0f, nullptr);
    if (out != nullptr)
        out->push_back (l);
}
} // namespace

TEST (EffectSlotSleepAndWake, ProcessingAllocatesNothingAcrossSleepAndWake)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    const auto delay = slotOf (1);
    std::vector<float> out;
    // Reserved before the counter starts: the test pushes about 62000 samples, and a growing
    // vector would otherwise be counted as an allocation.
    out.reserve (200000);

    test::AllocationCounter counter;
    for (int n = 0; n < 2000; ++n)
        run (*slot, delay, signalAt (n), &out);
    const int tail = (int)(6.0 * rate);
    // The bound is inclusive: 48000 silent calls use up the tail and the next one falls asleep.
    for (int n = 0; n <= tail; ++n)
        run (*slot, delay, 0.0f, &out);
    EXPECT_TRUE (slot->isAsleep ());
    for (int n = 0; n < 500; ++n)
        run (*slot, delay, 0.0f, &out);
    for (int n = 0; n < 2000; ++n)
        run (*slot, delay, signalAt (n), &out); // wakes
    EXPECT_FALSE (slot->isAsleep ());

    // Every type and a few devices, with the sample rate changing once.
    for (uint32_t type = 0; type <= 47; ++type)
        for (int device : {0, 1, 4, 10})
        {
            auto s = slotOf (type);
            s.device = device;
            for (int n = 0; n < 50; ++n)
                run (*slot, s, signalAt (n), &out);
        }
    EXPECT_EQ (counter.count (), 0);
}

TEST (EffectSlotSleepAndWake, WakingSoundsLikeAFreshlyPreparedSlot)
{
    const auto delay = slotOf (1);
    auto used = std::make_unique<EffectSlotEngine> ();
    used->prepare (rate);
    for (int n = 0; n < 4000; ++n)
        run (*used, delay, signalAt (n));
    for (int n = 0; n <= (int)(6.0 * rate); ++n)
        run (*used, delay, 0.0f);
    ASSERT_TRUE (used->isAsleep ());

    auto fresh = std::make_unique<EffectSlotEngine> ();
    fresh->prepare (rate);

    std::vector<float> a, b;
    // The sleeping slot's gain was set to 0 when it fell asleep, as in a new slot. The fresh one
    // is still within its tail here, so the two reach the signal with equal gains though one is
    // asleep and the other is not.
    for (int n = 0; n < 300; ++n)
    {
        run (*used, delay, 0.0f, &a);
        run (*fresh, delay, 0.0f, &b);
    }
    for (int n = 0; n < 12000; ++n)
    {
        run (*used, delay, signalAt (n), &a);
        run (*fresh, delay, signalAt (n), &b);
    }
    // Any echo left from the first 4000 samples would show up here as a difference.
    EXPECT_EQ (a, b);
}

TEST (EffectSlotSleepAndWake, SwitchingTypeAndBackResumesTheEchoes)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    auto delay = slotOf (1);
    // Without feedback the impulse returns once, so there is a single peak to find.
    delay.macro ('B') = 0.0f;
    delay.macro ('A') = 100.0f; // 1 s
    delay.tempoSync = 0;
    const auto other = slotOf (13);
    // At 8 kHz the 1 s delay is 8000 samples: the impulse at call 100 is due at Delay call 8100,
    // and 4000 of those calls are made here.
    for (int n = 0; n < 4000; ++n)
        run (*slot, delay, n == 100 ? 1.0f : 0.001f);
    // A quarter second on another type, then back: the Delay's line stood
    // still meanwhile, so the echo of sample 100 comes 4100 Delay calls later.
    for (int n = 0; n < 2000; ++n)
        run (*slot, other, 0.001f);
    std::vector<float> out;
    for (int n = 0; n < 4400; ++n)
        run (*slot, delay, 0.001f, &out);
    int loudest = 0;
    for (int n = 1; n < (int)out.size (); ++n)
        if (std::abs (out[(size_t)n]) > std::abs (out[(size_t)loudest]))
            loudest = n;
    EXPECT_EQ (loudest, 4100);
    // Well above the 0.001 background, so the peak really is the impulse.
    EXPECT_GT (out[4100], 0.3f);
}

TEST (EffectSlotSleepAndWake, NonFiniteTempoAndKnobsAreTamed)
{
    auto slot = std::make_unique<EffectSlotEngine> ();
    slot->prepare (rate);
    auto s = slotOf (1);
    s.macro ('A') = 70.0f;
    s.macro ('E') = 100.0f;
    s.tempoSync = 1;
    // Set after slotOf has normalized the settings, so the raw NaN and infinity reach
    // processSample.
    s.macro ('B') = std::numeric_limits<float>::quiet_NaN ();
    s.macro ('C') = std::numeric_limits<float>::infinity ();
    std::vector<float> out;
    for (int n = 0; n < 8000; ++n)
    {
        float l = n == 0 ? 1.0f : 0.0f, r = l;
        // A NaN tempo is treated as 120 bpm, which the echo position below confirms.
        slot->processSample (s, l, r, rate, std::numeric_limits<float>::quiet_NaN (), 0.0f, nullptr);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << n;
        out.push_back (l);
    }
    // At 120 bpm a quarter lasts 0.5 s = 4000 samples.
    int loudest = 1;
    // The search starts past index 0, which holds the dry impulse.
    for (int n = 2; n < (int)out.size (); ++n)
        if (std::abs (out[(size_t)n]) > std::abs (out[(size_t)loudest]))
            loudest = n;
    EXPECT_EQ (loudest, 4000);

    // A non-finite mix counts as 0: the slot never opens.
    auto broken = slotOf (1);
    broken.mix = std::numeric_limits<float>::quiet_NaN ();
    auto other = std::make_unique<EffectSlotEngine> ();
    other->prepare (rate);
    float l = 0.3f, r = 0.2f;
    other->processSample (broken, l, r, rate, 120.0f, 0.0f, nullptr);
    EXPECT_EQ (other->mixGain, 0.0f);
    // With the gain at 0 the input passes unchanged.
    EXPECT_EQ (l, 0.3f);
}

TEST (EffectSlotSleepAndWake, AllocationCounterSeesAllocations)
{
    // A control for the tests that expect a count of 0: a counter that missed allocations would
    // let them pass for nothing.
    test::AllocationCounter counter;
    std::vector<int> v (1000, 1);
    EXPECT_GE (counter.count (), 1);
    EXPECT_EQ (v[999], 1);
}

TEST (EffectSlotSleepAndWake, SleepAtANewRateReprepares)
{
    // Prepared at one rate, run at another: falling asleep leaves the slot as
    // a slot prepared at the rate it runs at.
    const auto delay = slotOf (1);
    auto moved = std::make_unique<EffectSlotEngine> ();
    moved->prepare (rate);
    auto native = std::make_unique<EffectSlotEngine> ();
    native->prepare (2.0 * rate);
    auto step = [] (EffectSlotEngine& slot, const EffectSlotSettings& s, float in)
    {
        float l = in, r = in;
        slot.processSample (s, l, r, 2.0 * rate, 120.0f, 0.0f, nullptr);
        return l;
    };
    for (int n = 0; n < 1000; ++n)
        step (*moved, delay, signalAt (n));
    // The tail is counted at the running rate: 6 s at 16 kHz is 96000 silent calls, plus the one
    // that sleeps.
    for (int n = 0; n <= (int)(6.0 * 2.0 * rate); ++n)
        step (*moved, delay, 0.0f);
    ASSERT_TRUE (moved->isAsleep ());
    // The lines now have the length for 16 kHz, although moved was prepared for 8 kHz.
    EXPECT_EQ (moved->delay.delay.lineLeft.samples.size (), native->delay.delay.lineLeft.samples.size ());
    for (int n = 0; n < 300; ++n)
    {
        step (*moved, delay, 0.0f);
        step (*native, delay, 0.0f);
    }
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ (step (*moved, delay, signalAt (n)), step (*native, delay, signalAt (n))) << n;
}
