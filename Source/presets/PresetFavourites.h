#pragma once

#include "presets/PresetInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo
{
// The user's favourite presets of either library, by preset ID and bank ID,
// kept outside both libraries in one small per-user XML file, so that marking
// a factory preset never writes into the factory library. Every call reads
// the file afresh; message thread only.
//
// A file that is there but does not read cleanly (refused by the checks of
// all outside XML) is never written: the list
// starts empty and is held in memory for as long as the program runs, or
// until the file changes on disk, and the damaged file stays as it is.

// application data / "Kelvo Audio" / "Preset Favourites" / "Kelvo Vorrel.xml";
// an empty file when the application-data folder is unknown.
juce::File favouritesFile ();

// The favourites file's document element, or none when the file is missing,
// larger than 2 MiB, refused by the checks of all outside XML
// (parseOutsideXml) or has a root other than "PRESET_FAVOURITES" (letter case ignored).
std::unique_ptr<juce::XmlElement> readFavouritesDocument (const juce::File& file);

bool isPresetFavourite (const juce::String& presetId, const juce::String& bankId);

// Marks or clears a preset; false when either ID is empty or the file cannot
// be written (the previous file then stays as it was). With a damaged file
// the mark goes to the list held in memory.
bool setPresetFavourite (const juce::String& presetId, const juce::String& bankId, bool favourite);

// True once for a damaged favourites file, the first time it is asked after
// the file was found damaged: the caller tells the player.
bool takeDamagedFavouritesNotice ();

// Entries from before preset IDs named a preset by name, category and factory
// flag; each that matches exactly one preset of the library gets its IDs.
void migrateLegacyFavourites (const std::vector<PresetInfo>& library);
} // namespace kelvo
