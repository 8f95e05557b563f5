/*
 * Builds the category lists from a fixed name order and the categories that presets carry: one for
 * filtering, with used categories only, and one for choosing, with every given name. Both put
 * unlisted categories last, sorted without regard to case.
 */
#include "ui/presets/PresetCategoryLists.h"

namespace kelvo
{
const juce::StringArray& presetCategoryNames ()
{
    static const juce::StringArray names{"EP",      "Pads",    "Bass",     "Keys",  "Lead",       "Bells",
                                         "Mallets", "Plucked", "Brass",    "Organ", "Percussion", "Metallic",
                                         "Digital", "FX",      "Sequence", "Arp",   "Matrix",     "Experimental"};
    return names;
}

juce::StringArray presetCategoryFilterList (const std::vector<PresetInfo>& presets, const juce::StringArray& names)
{
    juce::StringArray used;
    for (const auto& p : presets)
        if (p.category.isNotEmpty () && !used.contains (p.category))
            used.add (p.category);
    // Without any categorised preset the list is empty, lacking even "All".
    if (used.isEmpty ())
        return {};

    juce::StringArray result{"All"};
    for (const auto& name : names)
        if (used.contains (name))
            result.add (name);
    juce::StringArray rest;
    // Checking against result also keeps a preset category called "All" from appearing twice. Used
    // "Zed", "Bass" and "amb" give All, Bass, amb, Zed.
    for (const auto& category : used)
        if (!result.contains (category))
            rest.add (category);
    rest.sort (true);
    result.addArray (rest);
    return result;
}

juce::StringArray presetCategoryChoices (const std::vector<PresetInfo>& presets, const juce::StringArray& names)
{
    juce::StringArray result (names);
    juce::StringArray rest;
    for (const auto& p : presets)
        if (p.category.isNotEmpty () && !names.contains (p.category) && !rest.contains (p.category))
            rest.add (p.category);
    rest.sort (true);
    result.addArray (rest);
    return result;
}
} // namespace kelvo
