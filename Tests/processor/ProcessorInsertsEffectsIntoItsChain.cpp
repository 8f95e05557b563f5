/*
 * Checks inserting into and removing from the processor's chain of eight effects, through the
 * parameters that hold it. Inserting takes the index of the slot to insert after, moves later
 * slots back and reports the new index; removing closes the gap. Slot indices count from 0,
 * whereas parameter names count from 1.
 */
#include <gtest/gtest.h>

#include "processor/EffectChainEditing.h"
#include "processor/FMProcessor.h"

using namespace kelvo;

namespace
{
struct NotificationCounter : juce::AudioProcessorListener
{
    int count = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++count; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

juce::MemoryBlock stateOf (FMProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}
} // namespace

TEST (ProcessorEffectChain, InsertIntoAnEmptyChainGivesSlotOne)
{
    FMProcessor p;
    // Starts at a value that is not the answer, so the check proves that the call wrote it.
    int newIndex = 7;
    // An index of -1 inserts ahead of the first slot.
    EXPECT_TRUE (p.insertEffect (-1, InstrumentEffectType::Delay, &newIndex));
    EXPECT_EQ (newIndex, 0);
    EXPECT_EQ (p.getEffectSlotType (0), InstrumentEffectType::Delay);
    EXPECT_EQ (p.getRawParameterValue ("effectSlot1MixModeOn")->load (), 1.0f);
    EXPECT_FLOAT_EQ (p.getRawParameterValue ("effectSlot1Mix")->load (), 30.0f);
    EXPECT_FLOAT_EQ (p.getRawParameterValue ("effectSlot1P")->load (), 100.0f);
    EXPECT_EQ (p.getEffectSlotType (1), InstrumentEffectType::None);
}

TEST (ProcessorEffectChain, FullChainOrTypeNoneIsRefusedWithoutAWrite)
{
    // Inserting after slot i - 1 appends, so the types 2 to 9 fill the chain in order and leave no
    // free slot.
    FMProcessor p;
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE (p.insertEffect (i - 1, (InstrumentEffectType)(i + 2), nullptr));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ ((int)p.getEffectSlotType (i), i + 2);

    NotificationCounter counter;
    p.addListener (&counter);
    // Slot parameters hidden from the host belong to a second, internal processor, so both are
    // listened to; a write to either would be counted.
    p.internalTree.processor.addListener (&counter);
    const auto before = stateOf (p);

    int newIndex = 3;
    EXPECT_FALSE (p.insertEffect (2, InstrumentEffectType::Reverb, &newIndex));
    EXPECT_EQ (newIndex, -1);

    FMProcessor empty;
    newIndex = 3;
    EXPECT_FALSE (empty.insertEffect (-1, InstrumentEffectType::None, &newIndex));
    EXPECT_EQ (newIndex, -1);
    EXPECT_EQ (empty.getEffectSlotType (0), InstrumentEffectType::None);

    EXPECT_EQ (counter.count, 0);
    EXPECT_EQ (stateOf (p), before);
    // The counter is destroyed before the processor, so it has to be taken off both lists first.
    p.removeListener (&counter);
    p.internalTree.processor.removeListener (&counter);
}

TEST (ProcessorEffectChain, RemoveAndInsertWorkOnTheRealSlotParameters)
{
    FMProcessor p;
    ASSERT_TRUE (p.insertEffect (-1, InstrumentEffectType::Chorus, nullptr));
    ASSERT_TRUE (p.insertEffect (0, InstrumentEffectType::Compressor, nullptr));
    // Marks the Compressor in the second slot with a device value. The mark moves to effectSlot3
    // when Reverb goes in front and back to effectSlot2 when Reverb is removed, where the vacated
    // third slot returns to 0.
    p.getParameter ("effectSlot2Device")
        ->setValueNotifyingHost (p.getParameter ("effectSlot2Device")->convertTo0to1 (3));
    int newIndex = -1;
    ASSERT_TRUE (p.insertEffect (-1, InstrumentEffectType::Reverb, &newIndex));
    EXPECT_EQ (newIndex, 0);
    EXPECT_EQ (p.getEffectSlotType (0), InstrumentEffectType::Reverb);
    EXPECT_EQ (p.getEffectSlotType (1), InstrumentEffectType::Chorus);
    EXPECT_EQ (p.getEffectSlotType (2), InstrumentEffectType::Compressor);
    EXPECT_EQ (p.getRawParameterValue ("effectSlot3Device")->load (), 3.0f); // travelled with its slot

    removeEffectFromChain (p, 0);
    EXPECT_EQ (p.getEffectSlotType (0), InstrumentEffectType::Chorus);
    EXPECT_EQ (p.getEffectSlotType (1), InstrumentEffectType::Compressor);
    EXPECT_EQ (p.getEffectSlotType (2), InstrumentEffectType::None);
    EXPECT_EQ (p.getRawParameterValue ("effectSlot2Device")->load (), 3.0f);
    EXPECT_EQ (p.getRawParameterValue ("effectSlot3Device")->load (), 0.0f);
}
