// Which parameters a pinned group holds, and how a snapshot's values come
// back: only for pinned IDs that name a parameter and carry a value, in the
// snapshot's order, without gestures.

// The recorder's header needs the accent colours declared first.
#include "ui/widgets/ThemePalette.h"

#include "ui/performance/PerformanceTestSupport.h"
#include "ui/sounddesign/PinnedParameters.h"

namespace kelvo
{
namespace
{
using test::ParameterEvent;
using test::ParameterRecorder;
using test::plainValue;

TEST (PinnedParameters, TheGroupsFollowTheirIdsExactly)
{
    struct Case
    {
        const char* id;
        bool effects;   // pinned with the effects
        bool sequencer; // pinned with the sequencer
    };
    // Besides real members the table holds near misses: a different capital, a trailing X, a
    // shortened standaloneTempo. They show that matching is case-sensitive and that the fixed
    // names must match to their last letter.
    const Case cases[] = {
        {"effectsEnabled", true, false},
        {"effectSlot3Mix", true, false},
        {"effectSlot8Device", true, false},
        {"echoMix", true, false},
        {"phaserRate", true, false},
        {"flangerDepth", true, false},
        {"reverbSize", true, false},
        {"EffectSlot1Mix", false, false},
        {"effectsEnabledX", false, false},
        {"standaloneTempoBpm", false, true},
        {"arpOn", false, true},
        {"arpStep4Note", false, true},
        {"seqOn", false, true},
        {"seqStep31Enabled", false, true},
        {"virtualKeyboardUpperOctave", false, true},
        {"standaloneTempo", false, false},
        {"Arp", false, false},
        {"tone", false, false},
        {"op1Level", false, false},
        {"power", false, false},
    };
    FMProcessor processor;
    // All four combinations of the two switches run on one processor, so each group must follow
    // its own switch and nothing else. With only the effects pinned, arpOn has to be refused and
    // echoMix accepted.
    for (const bool effects : {false, true})
        for (const bool sequencer : {false, true})
        {
            processor.effectsPinned = effects;
            processor.sequencerPinned = sequencer;
            for (const auto& c : cases)
                EXPECT_EQ (isPinnedParameterId (processor, c.id), (effects && c.effects) || (sequencer && c.sequencer))
                    << c.id << " effects " << effects << " sequencer " << sequencer;
        }
}

juce::ValueTree snapshotOf (std::initializer_list<std::pair<const char*, double>> values)
{
    // Children keep the order of the list, which matters because the restore is expected to write
    // in snapshot order. The null arguments mean that no undo manager is involved.
    juce::ValueTree snapshot ("PARAMETERS");
    for (const auto& [id, value] : values)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", value, nullptr);
        snapshot.appendChild (child, nullptr);
    }
    return snapshot;
}

TEST (PinnedParameters, OnlyPinnedValuesComeBackWithoutGestures)
{
    FMProcessor processor;
    // Mixes two restorable effect values with an unpinned control, a sequencer value and IDs that
    // must not lead to a write.
    auto snapshot = snapshotOf ({{"tone", 12.0},
                                 {"effectSlot1Mix", 33.0},
                                 {"seqLength", 3.0},
                                 {"noSuchEffectSlot", 1.0},
                                 {"echoMix", 44.0},
                                 {"effectSlot9Mix", 5.0}});
    // A child with an ID but no value property: restoring it as 0 would change the slot's mix, so
    // it must be skipped.
    juce::ValueTree valueless ("PARAM");
    valueless.setProperty ("id", "effectSlot2Mix", nullptr);
    snapshot.appendChild (valueless, nullptr);

    processor.effectsPinned = false;
    processor.sequencerPinned = false;
    {
        // The scope ends this recorder before the second one starts, so each sees only its own
        // restore.
        ParameterRecorder recorder (processor);
        restorePinnedParameters (processor, snapshot);
        EXPECT_TRUE (recorder.events.empty ()) << "nothing pinned, nothing written";
    }

    processor.effectsPinned = true;
    // Taken before the restore as the reference for the child without a value.
    const float mix2 = plainValue (processor, "effectSlot2Mix");
    ParameterRecorder recorder (processor);
    restorePinnedParameters (processor, snapshot);
    const auto writes = recorder.valuesOnly ();
    ASSERT_EQ (writes.size (), 2u);
    EXPECT_EQ (writes[0].id, "effectSlot1Mix");
    EXPECT_EQ (writes[0].plain, 33.0f);
    EXPECT_EQ (writes[1].id, "echoMix");
    // Compared with 44 as the parameter's range stores it, which may differ slightly from 44
    // itself.
    EXPECT_NEAR (
        writes[1].plain,
        processor.getParameter ("echoMix")->convertFrom0to1 (processor.getParameter ("echoMix")->convertTo0to1 (44.0f)),
        1.0e-4f);
    // The full event list also holds gesture begins and ends, so equal sizes mean that there were
    // only value writes.
    EXPECT_EQ (recorder.events.size (), writes.size ()) << "no gestures";
    EXPECT_EQ (plainValue (processor, "effectSlot2Mix"), mix2) << "a child without a value is skipped";
    EXPECT_NE (plainValue (processor, "tone"), 12.0f);
    EXPECT_NE (plainValue (processor, "seqLength"), 3.0f);
}
} // namespace
} // namespace kelvo
