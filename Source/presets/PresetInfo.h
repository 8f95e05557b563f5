#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// One preset as the library lists it. A plain value type; a lookup that finds
// nothing hands back a default-constructed record (empty presetId).
struct PresetInfo
{
    juce::String name;
    juce::String category;
    juce::String description;
    juce::String engineLabel;
    juce::String author;
    juce::String bank;
    juce::String presetId;
    juce::String bankId;
    float maximumCpuPercent = -1.0f;  // -1 = not measured
    float maximumOutputDb = -1000.0f; // -1000 = not measured
    bool factory = false;
    bool featured = false;
    bool markedForDeletion = false;
    juce::String file;
};
} // namespace kelvo
