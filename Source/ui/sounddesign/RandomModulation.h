#pragma once

// How a random sound clears and hands out expression sources. A control X
// has the modulation family X + "Mode" + "On", the source flags, "Invert" and
// "Min"; the operations take the mode ID (X + "Mode"). Every write is made
// with a change gesture; IDs the processor lacks are skipped. Message thread.

#include <juce_core/juce_core.h>

namespace kelvo
{
template <typename Traits> class CommonSynthProcessor;
struct FMSynthTraits;

// Modulation on, every source flag and Invert off, floor 0.
void resetModulationAssignment (CommonSynthProcessor<FMSynthTraits>& processor, const juce::String& modeId);

// Switches on one source ("At", "Slide", "Wheel" or "Lfo") of the control
// whose mode ID is given. A control below 30 % of its range gets nothing; a
// control above gets the floor min(0.4 x v, v x amount / 100) with v its
// position in percent (0 for a negative amount); a missing control gets the
// amount itself as floor. Other source flags stay as they are.
void assignRandomModulation (CommonSynthProcessor<FMSynthTraits>& processor, const juce::String& modeId,
                             const juce::String& source, float amount);

// The new sound's modulation: clears the global and four-operator controls,
// then draws vibrato and a few sources. routing[n][m] is how much operator
// n + 1 modulates operator m + 1 in the four-operator matrix just written.
void assignRandomSoundModulation (CommonSynthProcessor<FMSynthTraits>& processor, juce::Random& random,
                                  const float (&routing)[4][4]);
} // namespace kelvo
