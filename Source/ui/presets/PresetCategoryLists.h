#pragma once

#include "presets/PresetInfo.h"

#include <vector>

namespace kelvo
{
// The 18 preset categories in display order.
const juce::StringArray& presetCategoryNames ();

// "All", then the entries of names that occur among the presets' categories,
// then the other occurring categories sorted ignoring case; empty when no
// preset has a category.
juce::StringArray presetCategoryFilterList (const std::vector<PresetInfo>& presets, const juce::StringArray& names);

// Every entry of names, then the other categories the presets use, sorted
// ignoring case; what the save and edit forms offer.
juce::StringArray presetCategoryChoices (const std::vector<PresetInfo>& presets, const juce::StringArray& names);
} // namespace kelvo
