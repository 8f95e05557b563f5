#pragma once

#include "presets/PresetInfo.h"
#include "presets/PresetInstrumentIdentity.h"
#include "presets/PresetLibraryCache.h"
#include "presets/PresetNames.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace kelvo
{
class PresetHost;

// The two preset libraries on disk: the read-only factory library shipped
// with the program, and the user library, one file per preset at
// bank ID / preset ID + ".xml". Every write stays inside the user library.

enum class PresetSaveResult
{
    presetSaved = 0,     // written, read back, and the record filled
    factoryConflict = 1, // the factory bank, or a factory preset's bank, ID or name
    alreadyExists = 2,   // the preset ID exists in that user bank; not confirmed
    nameTaken = 3,       // a user preset in some bank has this name; not confirmed
    saveFailed = 4       // invalid input, nothing to replace, path refused, write failed
};

// "Presets" inside "Contents/Resources" of the nearest enclosing ".vst3"
// bundle (the module's folder and up to three parents), else "Presets" beside
// the module file.
juce::File factoryPresetFolderForModule (const juce::File& moduleFile);
// The factory library of the running program or plug-in. Never created.
juce::File factoryPresetFolder ();

// application data / "Kelvo Vorrel" / "Presets", created when missing. An
// empty file when the application-data folder is unknown: the user library
// is then unavailable, and nothing is created.
juce::File userPresetFolder ();

// Every "*.xml" file below the folder (letter case of the extension ignored),
// at any depth, without following links, sorted by full path. Empty for a
// missing or empty folder.
juce::Array<juce::File> findPresetFilesBelow (const juce::File& folder);

// The presets of one library, in the order of findPresetFilesBelow. Files that
// do not read as presets are left out; a user library file that calls itself
// a factory preset too. Every record's factory flag is the scan's.
std::vector<PresetInfo> scanPresetFolder (const juce::File& folder, bool factory);
// The same through the cache's entries: the folder is walked and every file's
// stamp read, but only new or changed files are parsed. Takes the cache's lock.
std::vector<PresetInfo> scanPresetFolder (PresetLibraryCache& cache, const juce::File& folder, bool factory);

// One line per preset file: path "|" size "|" last write in ms "|" file
// identity. Any added, removed or rewritten file changes it.
juce::String presetFolderSignature (const juce::File& folder);

// Factory presets first, then user presets, each pair of preset ID and bank
// ID once (the first file in that order that has it); rescans only when
// either folder's signature changed since the cached listing. The user files
// left out are kept in the cache with their reasons. While the very first
// listing runs, the cache lists the factory presets once they are read.
// With a listing file, the first listing trusts each kept entry whose file's
// size, last write and identity all still match, and reads the rest; a
// listing file that is missing, damaged, too large or of another version is
// ignored. The file is written (atomically) whenever the entries change.
std::vector<PresetInfo> loadPresetLibrary (PresetLibraryCache& cache, const juce::File& factoryFolder,
                                           const juce::File& userFolder);
std::vector<PresetInfo> loadPresetLibrary (PresetHost& processor);

// What the library lists now, never waiting for a listing that runs: the
// presets, the user library files left out and why, whether any listing has
// been made, and the count of listings that changed it.
struct PresetLibraryListing
{
    std::vector<PresetInfo> presets;
    std::vector<UnreadablePresetFile> unreadable;
    bool loaded = false;
    juce::uint64 serial = 0;
};
PresetLibraryListing readyPresetLibrary (PresetLibraryCache& cache);
juce::uint64 presetLibrarySerial (PresetLibraryCache& cache);

// Lists both libraries on the cache's own thread, as loadPresetLibrary does.
// Asked while a listing runs, it lists once more when that one ends, so that
// changes made meanwhile are seen. The thread ends with the cache.
void startPresetLibraryScan (PresetLibraryCache& cache, const juce::File& factoryFolder,
                             const juce::File& userFolder);
// A listing asked for has not ended yet. The message thread's own calls.
bool isPresetLibraryScanRunning (const PresetLibraryCache& cache);

// The target lies below the root, and neither the root, the target nor any
// folder between them is a link. Paths compare by the system's rule.
bool isSafePresetPath (const juce::File& root, const juce::File& target);

// A fresh scan of the user library: the first preset with both IDs, or an
// empty record.
// With a cache, the scan re-reads only files that changed since its listing.
PresetInfo findUserPreset (const juce::File& userFolder, const juce::String& presetId, const juce::String& bankId,
                           PresetLibraryCache* cache = nullptr);

// Saves a new user preset (empty preset ID) or replaces an existing one of
// the same bank. The state is the caller's private copy; it is changed.
PresetSaveResult saveUserPresetToLibrary (const juce::File& userFolder, const juce::File& factoryFolder,
                                          juce::ValueTree& state, const PresetInstrumentIdentity& identity,
                                          const juce::String& name, const juce::String& category,
                                          const juce::String& description, const juce::String& bankTitle,
                                          const juce::String& bankId, const juce::String& presetId, bool confirmed,
                                          PresetInfo& saved, PresetLibraryCache* cache = nullptr);

// Saves the processor's current sound and, when saved, makes it the current preset.
PresetSaveResult saveUserPreset (PresetHost& processor, const juce::String& name,
                                 const juce::String& category, bool confirmed, const juce::String& description,
                                 const juce::String& bankTitle, const juce::String& bankId,
                                 const juce::String& presetId);

// Renames or recategorises a user preset in its own file. False, with the
// file unchanged, on any failure.
bool updateUserPreset (const juce::File& userFolder, const PresetInstrumentIdentity& identity,
                       const juce::String& presetId, const juce::String& bankId, const juce::String& newName,
                       const juce::String& newCategory, PresetInfo& updated, PresetLibraryCache* cache = nullptr);

// The record names the processor's current preset: same IDs, same factory flag.
bool isCurrentPreset (PresetHost& processor, const PresetInfo& preset);
} // namespace kelvo
