/*
 * Reduces the chip selection to three flags once, at construction, which accepts then reads for
 * each preset; the flags don't follow later changes to selection.
 */
#include "ui/presets/PresetBrowserFilter.h"

namespace kelvo
{
PresetBrowserFilter::PresetBrowserFilter (const juce::String& bank, const juce::StringArray& chosen,
                                          const juce::StringArray& categories)
    : bankId (bank), selection (chosen)
{
    favouritesOnly = selection.contains ("Favourite");
    userOnly = selection.contains ("User");
    // "All" can stand in the category list too; without this exception, choosing it would admit
    // only presets whose category is "All".
    for (const auto& entry : selection)
        byCategory = byCategory || (entry != "All" && categories.contains (entry));
}

bool PresetBrowserFilter::accepts (const PresetInfo& p,
                                   const std::function<bool (const PresetInfo&)>& isFavourite) const
{
    return !p.markedForDeletion && (bankId.isEmpty () || bankId == p.bankId) &&
           (!favouritesOnly || (isFavourite && isFavourite (p))) && (!userOnly || !p.factory) &&
           (!byCategory || selection.contains (p.category));
}
} // namespace kelvo
