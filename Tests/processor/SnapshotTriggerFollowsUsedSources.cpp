/*
 * Checks when a moved modulation source makes a new snapshot due. Each test primes a trigger with
 * the sources in use and a set of start values, then asks about values a small step away, with or
 * without a sounding voice. A positive answer also stores the new values, so the order of the
 * questions put to one trigger matters.
 */
#include <gtest/gtest.h>

#include "engine/ModulationAssignment.h"
#include "processor/SnapshotTrigger.h"

using namespace kelvo;

namespace
{
constexpr float lfoStart = 0.2f;
constexpr float swellStart = 0.5f;
// Just above and just below the smallest movement that counts (0.00001).
constexpr float moved = 0.00002f;
// Half the threshold, yet far above the float spacing near 0.2, so the sum does differ from the
// start value and only the threshold rejects it.
constexpr float still = 0.000005f;

SnapshotTrigger triggerUsing (std::uint32_t sourceBits)
{
    SnapshotTrigger trigger;
    trigger.noteSourcesUsed (sourceBits);
    trigger.remember (lfoStart, {0.1f, 0.2f, 0.3f, 0.4f}, swellStart);
    return trigger;
}
} // namespace

TEST (SnapshotTrigger, AModulationSourceCountsOnlyWhenUsedAndFollowed)
{
    struct Case
    {
        const char* name;
        std::uint32_t used;
        float lfoStep, swellStep;
        bool anyVoice;
        // Decides only while no voice sounds: a used source then counts if an effect follows it.
        std::uint32_t effectBits;
        bool due;
    };
    const Case cases[] = {
        {"LFO used, voice sounds, moved", lfoBit, moved, 0.0f, true, 0, true},
        {"LFO used, voice sounds, within the threshold", lfoBit, still, 0.0f, true, 0, false},
        {"LFO used, silent, no effect follows it", lfoBit, moved, 0.0f, false, 0, false},
        {"LFO used, silent, an effect follows it", lfoBit, moved, 0.0f, false, lfoBit, true},
        {"LFO not used", swellBit, moved, 0.0f, true, lfoBit, false},
        {"swell used, voice sounds, moved", swellBit, 0.0f, -moved, true, 0, true},
        {"swell used, silent, an effect follows the LFO only", swellBit, 0.0f, moved, false, lfoBit, false},
        {"swell used, silent, an effect follows it", swellBit, 0.0f, moved, false, swellBit, true},
    };
    for (const auto& c : cases)
    {
        // A fresh trigger for each case, because a due answer would change the remembered values.
        auto trigger = triggerUsing (c.used);
        EXPECT_EQ (trigger.isSnapshotDue (lfoStart + c.lfoStep, swellStart + c.swellStep,
                                          trigger.rememberedControllers (), c.anyVoice, c.effectBits),
                   c.due)
            << c.name;
    }
}

TEST (SnapshotTrigger, ControllersAreMeasuredOnlyWhenUsedAndFollowed)
{
    EXPECT_FALSE (triggerUsing (lfoBit).followsControllers (true, wheelBit));
    EXPECT_FALSE (triggerUsing (wheelBit).followsControllers (false, lfoBit));
    EXPECT_TRUE (triggerUsing (wheelBit).followsControllers (true, 0));
    // The effect's bit differs from the used one and the answer is still yes: the controllers are
    // followed as a group.
    EXPECT_TRUE (triggerUsing (pressureBit).followsControllers (false, expressionBit));

    // A measured level that moved makes a snapshot due.
    auto trigger = triggerUsing (slideBit);
    auto levels = trigger.rememberedControllers ();
    levels[3] += moved;
    EXPECT_TRUE (trigger.isSnapshotDue (lfoStart, swellStart, levels, true, 0));
}

TEST (SnapshotTrigger, ASnapshotTakesTheValuesAndAForceLastsForOneStep)
{
    auto trigger = triggerUsing (lfoBit);
    ASSERT_TRUE (trigger.isSnapshotDue (lfoStart + moved, swellStart, trigger.rememberedControllers (), true, 0));
    // The moved value is now the remembered one.
    EXPECT_FALSE (trigger.isSnapshotDue (lfoStart + moved, swellStart, trigger.rememberedControllers (), true, 0));

    trigger.force ();
    // Nothing moved and no voice sounds, so only the force can make this due; the same question
    // again shows it is spent.
    EXPECT_TRUE (trigger.isSnapshotDue (lfoStart + moved, swellStart, trigger.rememberedControllers (), false, 0));
    EXPECT_FALSE (trigger.isSnapshotDue (lfoStart + moved, swellStart, trigger.rememberedControllers (), false, 0));
}
