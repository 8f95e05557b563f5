#pragma once

// Turns the instrument's parameters into a new, complete random sound: a
// sound family picked at random shapes the operators, routing, envelopes,
// filter and LFO; sequence sounds get a factory pattern; a few controls get
// expression sources; one or two insert effects get their defaults and a
// factory preset; the sound gets a fresh name. Every value is written by ID
// with a change gesture, apart from the sequencer pattern and the effect
// writers, which write without one. The caller holds the processor's state
// lock and looks after the current-preset record and the interface.
// Message thread only.

#include <juce_core/juce_core.h>

namespace kelvo
{
template <typename Traits> class CommonSynthProcessor;
struct FMSynthTraits;

struct RandomSoundResult
{
    juce::String name;
    juce::String category;
};

// The two effects an "FX" sound chooses between.
const juce::StringArray& randomFxEffectNames ();

// Every draw comes from the given source, in a fixed order, so a seeded
// source and the same recent names give the same sound and name.
RandomSoundResult generateRandomSound (CommonSynthProcessor<FMSynthTraits>& processor, juce::Random& random);
} // namespace kelvo
