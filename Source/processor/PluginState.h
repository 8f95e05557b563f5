#pragma once

#include "presets/CurrentPresetRecord.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kelvo
{
// The instrument's saved state: both parameter trees as one "PARAMETERS" tree
// (the host-visible parameters, then the internal ones), and the plug-in blob
// that wraps it in JUCE's binary XML form with the loaded preset's identity as
// root attributes. The processor's copyCombinedState / restoreCombinedState /
// getStateInformation / setStateInformation are thin wrappers over these.

// "kelvovorrelPresetName": the first of the preset-identity root attributes;
// the next three are it followed by "Category", "IsFactory" and "Author".
juce::String presetAttributeKey ();

// A deep copy of the main tree's state with a copy of every child of the
// internal tree's state appended, both flushed and copied under their locks.
juce::ValueTree copyCombinedState (juce::AudioProcessorValueTreeState& mainTree,
                                   juce::AudioProcessorValueTreeState& internalTree);

// The tree's current state with the loaded values merged in: a parameter the
// loaded state does not mention returns to its default (sequencer lane
// parameters excepted, they keep their value); a loaded value replaces the
// current one when its ID names a parameter of this tree and it is a finite
// number. A value that is not a finite number counts as absent, so the
// parameter keeps its current value.
juce::ValueTree mergeLoadedState (const juce::ValueTree& loaded, juce::AudioProcessorValueTreeState& tree);

// Replaces both trees' states from a combined state (the caller raises its
// smoother reset first).
void restoreCombinedState (const juce::ValueTree& state, juce::AudioProcessorValueTreeState& mainTree,
                           juce::AudioProcessorValueTreeState& internalTree);

// Whether a value read from a state or preset is a finite number: a number, or
// a text that is a plain decimal number (optional sign, digits, point,
// exponent) whose value is finite, also in single precision, and whose
// exponent stays inside the double range. "nan", "inf", "1e2147483648" and
// other text are not.
bool isFiniteNumberValue (const juce::var& value);

// Writes the blob: "VC2!", the text length, the combined state as one-line
// UTF-8 XML with the six identity attributes on its root, a closing zero.
// Nothing is written when the tree is invalid.
void writeStateBlob (const juce::ValueTree& combinedState, const CurrentPresetRecord& preset,
                     juce::MemoryBlock& destData);

// Reads a blob. Returns false, changing nothing, unless it parses as XML whose
// root has the given type; otherwise updates the preset identity from the root
// attributes and hands back the state tree.
bool readStateBlob (const void* data, int sizeInBytes, const juce::Identifier& stateType, CurrentPresetRecord& preset,
                    juce::ValueTree& state);
} // namespace kelvo
