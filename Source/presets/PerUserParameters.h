#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace kelvo
{
// The parameters that belong to the user's set-up rather than to a sound: the
// MIDI channel and the seven expression-input parameters. Presets never carry
// them, and loading a preset keeps the user's values.
const std::array<const char*, 7>& perUserExpressionParameterIds ();

// Strip the per-user settings from a parameter tree before it becomes a preset.
void removeMidiChannelFromState (juce::ValueTree& state);
void removeExpressionInputFromState (juce::ValueTree& state);
} // namespace kelvo
