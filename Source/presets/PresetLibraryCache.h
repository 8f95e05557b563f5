#pragma once

#include "presets/PresetInfo.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace kelvo
{
// The processor's copy of the listed library, shared by every editor it opens.
// Only the library listing reads and writes it, under its lock. The key is the
// signature of both folders at the time of the listing; "loaded" is set by the
// first listing and never cleared.
struct PresetLibraryCache
{
    juce::CriticalSection lock;
    std::vector<PresetInfo> presets;
    juce::String key;
    bool loaded = false;
};
} // namespace kelvo
