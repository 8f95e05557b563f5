#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// One preset as the library lists it. A plain value type: lists of presets are
// vectors of records owned by whoever asked for them. A lookup that finds
// nothing returns a default record (empty presetId).
struct PresetInfo
{
    juce::String name;
    juce::String category;
    juce::String description;
    juce::String engineLabel; // "OP 2 - UNISON 7", "OP 4" or "OP 6"; empty for files without FM parameters
    juce::String author;
    juce::String bank;
    juce::String presetId;
    juce::String bankId;
    float maximumCpuPercent = -1.0f;  // -1: not measured
    float maximumOutputDb = -1000.0f; // -1000: not measured
    bool factory = false;
    bool featured = false;
    bool markedForDeletion = false;
    juce::String file; // full path of the preset file
};
} // namespace kelvo
