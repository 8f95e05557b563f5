#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace juce
{
class RangedAudioParameter;
}

namespace kelvo
{
// Finds the running processor's parameter for an ID; none for an ID it does not know.
using PresetParameterLookup = std::function<juce::RangedAudioParameter*(const juce::String& parameterId)>;

// Values of choice-like parameters (choices, switches, types, devices,
// algorithms, curves) must lie on the parameter's grid inside its range; any
// value must be finite. Empty string = passed, else the message for the user.
juce::String checkPresetParameterChoices (const juce::XmlElement& preset, const PresetParameterLookup& lookup);
} // namespace kelvo
