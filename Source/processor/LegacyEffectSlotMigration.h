#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// Brings the effect slots of a preset file written by an earlier version to
// the current layouts (device numbering, knob positions, the Delay layout
// marker). Works on the preset file's XML: a root whose "PARAM" children carry
// "id" and "value". Each slot's settings are rebuilt from the file, normalised
// by the effect catalogue, and only the Device and knob values that the
// normaliser changed are written back, together with every knob of an
// occupied slot that the file leaves out, which takes the effect type's own
// default rather than the parameter's; slot types are never changed. Marks the
// root with effectRevision="2". Message thread; called for every preset loaded.
void migrateLegacyEffectSlots (juce::XmlElement& presetRoot);

// Sets the "value" of the first "PARAM" child with that "id", or appends one.
void setPresetParamValue (juce::XmlElement& presetRoot, const juce::String& parameterId, float value);
} // namespace kelvo
