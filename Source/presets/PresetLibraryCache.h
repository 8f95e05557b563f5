#pragma once

#include "presets/PresetInfo.h"

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace kelvo
{
// The processor's copy of the listed library, shared by every editor it opens.
// Only the library listing reads and writes it, under its lock. The key is the
// signature of both folders at the time of the listing; "loaded" is set by the
// first listing and never cleared.
struct PresetLibraryCache
{
    // What one file read as at the time of its size, last write and file
    // identity; a file whose stamp is unchanged is not read again.
    struct FileEntry
    {
        juce::int64 sizeInBytes = 0;
        juce::int64 lastWriteMilliseconds = 0;
        juce::uint64 fileIdentity = 0;
        bool isPreset = false;
        PresetInfo info;
    };

    juce::CriticalSection lock;
    std::vector<PresetInfo> presets;
    juce::String key;
    bool loaded = false;
    // By full path, one map per library, holding the files of the last walk.
    std::map<juce::String, FileEntry> factoryFiles, userFiles;
};
} // namespace kelvo
