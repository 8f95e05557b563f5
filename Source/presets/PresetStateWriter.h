#pragma once

#include "presets/PresetInstrumentIdentity.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kelvo
{
// Builds a preset from a private copy of the processor's combined state
// (changed in place: the per-user input settings and the output volume are
// removed, a preset never carries them) and writes it with the verified write.
// False when the state gives no document, an ID is not a valid UUID, or the
// write fails; the file that stood at the target is then unchanged.
bool writePresetFromState (const juce::File& target, juce::ValueTree& state, const PresetInstrumentIdentity& identity,
                           const juce::String& name, const juce::String& category, const juce::String& description,
                           float maximumCpuPercent, float maximumOutputDb, const juce::String& author,
                           const juce::String& bankTitle, const juce::String& bankId, const juce::String& presetId);

// The children a saved preset leaves out: the MIDI channel, the expression
// input settings and the output volume with its modulation.
void removePerUserParametersFromState (juce::ValueTree& state);
} // namespace kelvo
