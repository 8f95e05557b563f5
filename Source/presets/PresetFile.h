#pragma once

#include "presets/PresetInfo.h"
#include "presets/PresetInstrumentIdentity.h"

#include <juce_core/juce_core.h>

namespace kelvo
{
// Puts the children in ascending order of "id" by code point (a stable sort;
// a child without "id" counts as having an empty one).
void sortParamChildrenById (juce::XmlElement& preset);

// Checks the document, rewrites every "value" in its normal text form (the
// value narrowed to float) and sorts the children. False when the document is
// refused.
bool normalizePresetValues (juce::XmlElement& preset);

// The one way a preset file reaches the disk: normalised, written to a
// temporary file beside the target, read back through the loader, compared,
// and only then moved over the target. Any failure leaves the old file as it was.
bool writePresetFileVerified (const juce::File& target, juce::XmlElement& preset);

// Reads a file into a library record. False for any file the loader refuses,
// with an invalid preset or bank ID, or without a usable PARAM; the record is
// then undefined. Never changes the file.
bool readPresetInfo (const juce::File& file, PresetInfo& info, bool factory);
} // namespace kelvo
