#pragma once

#include "presets/PresetInfo.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <vector>

namespace kelvo
{
// A user library file the listing cannot show, and why, in the player's words:
// "empty", "too large", "not well-formed", "same ID as ...".
struct UnreadablePresetFile
{
    juce::String file; // full path
    juce::String reason;
};

class PresetLibraryScanThread;

// The processor's copy of the listed library, shared by every editor it opens.
// Only the library listing reads and writes it. The key is the signature of
// both folders at the time of the listing; "loaded" is set by the first
// listing and never cleared.
struct PresetLibraryCache
{
    PresetLibraryCache ();
    ~PresetLibraryCache ();

    // What one file read as at the time of its size, last write and file
    // identity; a file whose stamp is unchanged is not read again.
    struct FileEntry
    {
        juce::int64 sizeInBytes = 0;
        juce::int64 lastWriteMilliseconds = 0;
        juce::uint64 fileIdentity = 0;
        bool isPreset = false;
        PresetInfo info;
        juce::String refusal; // why a user file is not listed
    };

    // Held through a whole walk of the folders (one listing at a time): the
    // file entries below.
    juce::CriticalSection lock;
    // By full path, one map per library, holding the files of the last walk.
    std::map<juce::String, FileEntry> factoryFiles, userFiles;
    // Where the file entries are kept between runs; none when empty. The
    // first listing starts from it, and a listing that changes the entries
    // writes it anew. Only under the lock above.
    juce::File listingFile;
    bool listingFileRead = false;
    juce::String listingFileText; // what the file holds, as last read or written

    // Held only to copy or replace the listing below, never through a walk,
    // so that asking for what is listed never waits for a scan.
    juce::CriticalSection listingLock;
    std::vector<PresetInfo> presets;
    std::vector<UnreadablePresetFile> unreadable;
    juce::String key;
    bool loaded = false;
    // Counts the listings that changed what is listed.
    juce::uint64 serial = 0;
    // The unreadable files the player has been told about.
    juce::String unreadableTold;

    // The listing's own thread; made on the first background scan.
    std::unique_ptr<PresetLibraryScanThread> scanThread;

    JUCE_DECLARE_NON_COPYABLE (PresetLibraryCache)
};
} // namespace kelvo
