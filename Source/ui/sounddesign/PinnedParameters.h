#pragma once

// Putting back the parameter groups the user has pinned after a new sound
// has been written: with effects pinned the effects switch, the insert slots
// and the built-in effects; with the sequencer pinned the tempo and every
// arpeggiator, sequencer and on-screen keyboard setting. Message thread.

#include <juce_data_structures/juce_data_structures.h>

namespace kelvo
{
template <typename Traits> class CommonSynthProcessor;
struct FMSynthTraits;

// Whether the parameter of that ID belongs to a group pinned on the processor.
bool isPinnedParameterId (const CommonSynthProcessor<FMSynthTraits>& processor, const juce::String& id);

// Writes back, without gestures and in the snapshot's order, the value of
// every snapshot child ("id", "value") that belongs to a pinned group and
// names a parameter. Nothing happens when no group is pinned.
void restorePinnedParameters (CommonSynthProcessor<FMSynthTraits>& processor, const juce::ValueTree& snapshot);
} // namespace kelvo
