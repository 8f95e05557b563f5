#pragma once

#include "presets/PresetInfo.h"

#include <functional>

namespace kelvo
{
// Which presets the browser lists for a bank choice and a chip selection:
// the bank, "Favourite", "User" and the categories combine by AND, several
// categories by OR. An empty bank ID means every bank.
struct PresetBrowserFilter
{
    // The selection as the browser keeps it, cleaned against the category
    // filter list.
    PresetBrowserFilter (const juce::String& bankId, const juce::StringArray& selection,
                         const juce::StringArray& categories);

    // isFavourite is asked only while "Favourite" is on.
    bool accepts (const PresetInfo& preset, const std::function<bool (const PresetInfo&)>& isFavourite) const;

    juce::String bankId;
    juce::StringArray selection;
    bool favouritesOnly = false;
    bool userOnly = false;
    bool byCategory = false;
};
} // namespace kelvo
