/*
 * Drives a whole effect slot one stereo sample at a time and checks the state around its engines:
 * the silence counter that puts it to sleep, the smoothed mix gain, and the mapping of knobs to
 * modes and delay times. The slot tests build settings from a type's default knobs, run them
 * through a prepared slot, then read its public counters and gain. The last two tests call static
 * functions and need no slot.
 */
#include <gtest/gtest.h>

#include "effects/catalogue/EffectDefaultMacroValues.h"
#include "effects/slot/EffectSlotEngine.h"

#include <cmath>
#include <memory>

using namespace kelvo;

namespace
{
constexpr double rate = 48000.0;

EffectSlotSettings slotOf (uint32_t type, float mix)
{
    EffectSlotSettings s;
    s.type = type;
    s.mix = mix;
    s.macros = defaultEffectMacroValues ((int)type);
    // Sync follows knob E, so it is set after the defaults are loaded and before normalization.
    s.tempoSync = s.macro ('E') >= 50.0f ? 1 : 0;
    return normalizeEffectSlotSettings (s);
}

struct Slot
{
    std::unique_ptr<EffectSlotEngine> engine = std::make_unique<EffectSlotEngine> ();
    Slot () { engine->prepare (rate); }
    void run (const EffectSlotSettings& s, float l = 0.0f, float r = 0.0f)
    {
        // The slot works in place, so the by-value l and r carry the input in and the result out
        // to lastLeft and lastRight.
        engine->processSample (s, l, r, rate, 120.0f, 440.0f, nullptr);
        lastLeft = l;
        lastRight = r;
    }
    float lastLeft = 0.0f, lastRight = 0.0f;
};
} // namespace

TEST (EffectSlotMechanics, SilentInputSleepsAfterTheTypesTail)
{
    struct Case
    {
        uint32_t type;
        int quietCallsBeforeSleep;
    };
    // int(tail x 48000) quiet calls still run the engine; the next one sleeps.
    const Case cases[] = {{1, 288000}, {2, 384000}, {13, 2400}, {5, 24000}, {10, 48000}, {39, 2400}};
    for (const auto& c : cases)
    {
        Slot slot;
        const auto s = slotOf (c.type, 100.0f);
        slot.run (s, 0.5f, 0.5f); // a loud sample wakes the slot and resets the count
        for (int i = 0; i < c.quietCallsBeforeSleep; ++i)
            slot.run (s);
        EXPECT_FALSE (slot.engine->isAsleep ()) << c.type;
        EXPECT_EQ (slot.engine->silentSamples, c.quietCallsBeforeSleep) << c.type;
        slot.run (s);
        EXPECT_TRUE (slot.engine->isAsleep ()) << c.type;
        EXPECT_EQ (slot.engine->mixGain, 0.0f) << c.type;

        // While asleep the gain climbs back toward its target; a loud sample wakes the slot.
        for (int i = 0; i < 4800; ++i)
            slot.run (s);
        // 960 samples is a 20 ms time constant at 48 kHz, so 4800 calls are five of them and the
        // gain climbs from 0 to 1 - e^-5, about 0.993.
        const float expected = 1.0f - std::pow (std::exp (-1.0f / 960.0f), 4800.0f);
        EXPECT_NEAR (slot.engine->mixGain, expected, 1e-3f) << c.type;
        slot.run (s, 0.25f, 0.0f);
        EXPECT_FALSE (slot.engine->isAsleep ()) << c.type;
        EXPECT_EQ (slot.engine->silentSamples, 0) << c.type;
    }
}

TEST (EffectSlotMechanics, MixGainSmoothsAndBypasses)
{
    Slot slot;
    const float coefficient = 1.0f - std::exp (-1.0f / 960.0f);
    auto on = slotOf (13, 100.0f);
    slot.run (on, 0.1f, 0.1f);
    EXPECT_FLOAT_EQ (slot.engine->mixCoefficient, coefficient);
    // The gain starts at 0, so the first step towards 1 equals the coefficient itself, about
    // 0.00104.
    EXPECT_FLOAT_EQ (slot.engine->mixGain, coefficient);
    for (int i = 0; i < 48000; ++i)
        slot.run (on, 0.1f, 0.1f);
    const float full = slot.engine->mixGain;
    EXPECT_GT (full, 0.999f);

    auto off = on;
    off.mix = 0.0f;
    float expected = full;
    int calls = 0;
    // The loop repeats the slot's recursion in float, so the two stay in step down to the bypass
    // threshold.
    while (expected > 0.00001f)
    {
        expected += (0.0f - expected) * coefficient;
        slot.run (off, 0.1f, 0.1f);
        ++calls;
        EXPECT_FLOAT_EQ (slot.engine->mixGain, expected);
    }
    // About ln(1e5) x 960 calls to fall to the bypass threshold.
    EXPECT_NEAR ((double)calls, std::log (1.0e5) * 960.0, 3.0);
    const int silentBefore = slot.engine->silentSamples;
    slot.run (off, 0.0f, 0.0f);
    EXPECT_EQ (slot.engine->silentSamples, silentBefore); // bypass touches neither count nor sleep
    slot.run (off, 0.3f, -0.2f);
    // In bypass the input comes out exactly, hence the comparison without tolerance.
    EXPECT_EQ (slot.lastLeft, 0.3f);
    EXPECT_EQ (slot.lastRight, -0.2f);
}

TEST (EffectSlotMechanics, ParametricEqRunsAtFullGainAndNoneIsSilentTarget)
{
    Slot eq;
    // A mix of 1 out of 100 would settle near 0.01 if this type followed it; its gain goes to 1
    // instead.
    auto s = slotOf (14, 1.0f);
    for (int i = 0; i < 48000; ++i)
        eq.run (s, 0.1f, 0.1f);
    EXPECT_GT (eq.engine->mixGain, 0.999f);

    Slot none;
    auto n = slotOf (0, 100.0f);
    none.run (n, 0.4f, 0.5f);
    EXPECT_EQ (none.engine->mixGain, 0.0f);
    EXPECT_EQ (none.lastLeft, 0.4f);
    EXPECT_EQ (none.lastRight, 0.5f);
}

TEST (EffectSlotMechanics, ModeFromKnobRoundsTiesToEven)
{
    // The knob is scaled by 6 / 100 and limited to 0..6: 25 gives 1.5 and rounds to 2, 75 gives
    // 4.5 and rounds to 4, and 8.33 gives 0.4998, just below the first step.
    const std::pair<float, int> cases[] = {{0, 0},   {25, 2},  {74, 4},  {75, 4},    {76, 5},
                                           {100, 6}, {150, 6}, {-10, 0}, {8.33f, 0}, {8.34f, 1}};
    for (auto [knob, mode] : cases)
        EXPECT_EQ (EffectSlotEngine::modeFromKnob (knob), mode) << knob;
}

TEST (EffectSlotMechanics, DelayTimeFromSyncOrKnob)
{
    EffectSlotSettings s;
    s.type = 1;
    s.macro ('A') = 70.0f; // "1/4"
    s.tempoSync = 1;
    EXPECT_FLOAT_EQ (EffectSlotEngine::delayTimeSeconds (s, 120.0f), 0.5f);
    EXPECT_FLOAT_EQ (EffectSlotEngine::delayTimeSeconds (s, 0.0f), 60.0f); // bpm 0 counts as 1
    s.macro ('A') = 0.0f;                                                  // "1/16T"
    EXPECT_FLOAT_EQ (EffectSlotEngine::delayTimeSeconds (s, 120.0f), 0.5f / 6.0f);
    s.tempoSync = 0;
    EXPECT_FLOAT_EQ (EffectSlotEngine::delayTimeSeconds (s, 120.0f), 0.02f);
    s.macro ('A') = 100.0f;
    EXPECT_FLOAT_EQ (EffectSlotEngine::delayTimeSeconds (s, 120.0f), 1.0f);
    // These settings are not normalized, so the limit to 100 is applied by delayTimeSeconds
    // itself.
    s.macro ('A') = 250.0f;
    EXPECT_FLOAT_EQ (EffectSlotEngine::delayTimeSeconds (s, 120.0f), 1.0f);
}
