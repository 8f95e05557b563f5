#pragma once

#include <juce_core/juce_core.h>

namespace kelvo
{
// The identity of the loaded preset, saved with the plug-in state.
struct CurrentPresetRecord
{
    juce::String name{"Init"};
    juce::String presetId;
    juce::String bankId;
    juce::String category;
    juce::String author;
    bool isFactory = false;
};
} // namespace kelvo
