#pragma once

// The part of a random sound that only two- and six-operator voices need: a
// random algorithm written as a custom routing with randomised depths and,
// for six operators, each operator's ratio, level, envelope and keyboard
// settings. Writes with change gestures. Message thread.

#include <juce_core/juce_core.h>

namespace kelvo
{
template <typename Traits> class CommonSynthProcessor;
struct FMSynthTraits;
struct RandomSoundArchetype;
struct RandomSoundTraits;

// Writes nothing for an operator count other than 2 or 6.
void writeRandomOperatorVoice (CommonSynthProcessor<FMSynthTraits>& processor, juce::Random& random, int operatorCount,
                               const RandomSoundArchetype& archetype, const RandomSoundTraits& traits);
} // namespace kelvo
