#pragma once

#include "presets/ImportedPreset.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace kelvo
{
// Writes one preset document to a file; writePresetFileVerified in the program.
using PresetFileWriter = std::function<bool (const juce::File& target, juce::XmlElement& preset)>;

// Puts the staged copy in the place of the user library folder. It leaves
// either the complete old library or the complete new one in place, and
// answers false, with the old library as it was, when it cannot.
using PresetFolderReplacer = std::function<bool (const juce::File& userFolder, const juce::File& staged)>;

// Brings imported presets into the user library, all of them or none: every
// check runs before anything is written, every write goes to a staged copy of
// the library beside it, and only the replacer's commit touches the library.
// With updateExisting, presets of the same bank and preset ID are replaced and
// the whole bank takes the imported bank title; without it such a preset is a
// collision. The documents of the list are changed (stamped as user presets).
juce::String importUserPresetLibrary (std::vector<ImportedPreset>& presets, const juce::File& userFolder,
                                      const juce::File& factoryFolder, bool updateExisting,
                                      const PresetFileWriter& writeFile, const PresetFolderReplacer& replaceFolder);

// The replacer of the program: an exchange of the two folders where the
// system allows it, else renames that put the old library back on failure.
bool replaceUserPresetLibraryFolder (const juce::File& userFolder, const juce::File& staged);
} // namespace kelvo
