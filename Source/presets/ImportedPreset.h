#pragma once

#include "presets/PresetInstrumentIdentity.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelvo
{
// One preset read from an import source: checked, normalised and ready to be
// stored. The record owns its document; lists of records move it along.
struct ImportedPreset
{
    juce::String name;
    juce::String category; // "Uncategorized" when the document has none
    std::unique_ptr<juce::XmlElement> xml;
};

// Decides whether the parameter values of a preset suit the running
// instrument; a failed result carries the message for the user.
using PresetChoiceCheck = std::function<juce::Result (const juce::XmlElement&)>;

// Whether the running instrument knows a parameter ID.
using PresetParameterRecognition = std::function<bool (const juce::String& parameterId)>;

// What the documents of one import source share while it is read: the byte
// budget across all of them, the paths seen so far (so that one source cannot
// bring the same preset twice) and the output.
struct PresetImportContext
{
    juce::int64 bytesRead = 0;
    juce::int64 byteLimit = 0x4000000;
    juce::String expectedRootName;
    PresetInstrumentIdentity identity;
    PresetChoiceCheck choiceCheck; // optional
    juce::StringArray seenPaths;   // compared ignoring case
    PresetParameterRecognition recognises;
    std::vector<ImportedPreset> presets;
};
} // namespace kelvo
