// The browser's filter: bank, favourites, user and categories by AND,
// categories among themselves by OR.

#include "ui/presets/PresetBrowserFilter.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
PresetInfo preset (const char* name, const char* category, const char* bankId, bool factory, bool favourite = false,
                   bool marked = false)
{
    PresetInfo p;
    p.name = name;
    p.category = category;
    p.bankId = bankId;
    p.factory = factory;
    p.markedForDeletion = marked;
    // The filter learns about favourites from a predicate passed to accepts, so the flag is parked
    // in the description, where the test's isFavourite lambda reads it back.
    p.description = favourite ? "fav" : "";
    return p;
}

TEST (PresetBrowserFilterCombinesChips, EachSelectionListsWhatTheRulesAccept)
{
    // "Gone" is a user favourite in Pads, so it would match several cases below; as it is marked
    // for deletion, no expected list holds it.
    const std::vector<PresetInfo> library = {
        preset ("FactoryPad", "Pads", "factory", true, true), preset ("FactoryBass", "Bass", "factory", true),
        preset ("UserPadFav", "Pads", "user", false, true),   preset ("UserBass", "Bass", "user", false),
        preset ("UserLead", "Lead", "user", false, true),     preset ("Gone", "Pads", "user", false, true, true)};
    const juce::StringArray categories{"All", "Pads", "Bass", "Lead"};
    const auto isFavourite = [] (const PresetInfo& p) { return p.description == "fav"; };

    struct Case
    {
        const char* bank;
        juce::StringArray selection;
        juce::StringArray expected;
    };
    // An empty bank id leaves the bank open. With Favourite and Pads, UserLead drops out although
    // it is a favourite, because its category is Lead. The factory bank with User lists nothing,
    // as both its presets are factory ones.
    const Case cases[] = {
        {"", {}, {"FactoryPad", "FactoryBass", "UserPadFav", "UserBass", "UserLead"}},
        {"", {"Favourite", "User"}, {"UserPadFav", "UserLead"}},
        {"", {"Pads", "Lead"}, {"FactoryPad", "UserPadFav", "UserLead"}},
        {"", {"Favourite", "Pads"}, {"FactoryPad", "UserPadFav"}},
        {"factory", {"User"}, {}},
        {"factory", {}, {"FactoryPad", "FactoryBass"}},
        {"user", {"Bass"}, {"UserBass"}},
        // A name that is no category of the list filters nothing by category.
        {"", {"Keys"}, {"FactoryPad", "FactoryBass", "UserPadFav", "UserBass", "UserLead"}},
    };
    for (const auto& c : cases)
    {
        const PresetBrowserFilter filter (c.bank, c.selection, categories);
        juce::StringArray listed;
        for (const auto& p : library)
            if (filter.accepts (p, isFavourite))
                listed.add (p.name);
        // The comparison is order-sensitive, so each expected list must name its presets in the
        // order of library.
        EXPECT_EQ (listed, c.expected) << c.bank << " / " << c.selection.joinIntoString (",");
    }
}

TEST (PresetBrowserFilterCombinesChips, FavouritesAreAskedOnlyWhileTheChipIsOn)
{
    int asked = 0;
    const auto counting = [&asked] (const PresetInfo&)
    {
        ++asked;
        return true;
    };
    const auto p = preset ("A", "Pads", "user", false);
    PresetBrowserFilter ({}, {"Pads"}, {"All", "Pads"}).accepts (p, counting);
    EXPECT_EQ (asked, 0);
    // The count is still 0 here and the preset passes every other condition, so 1 afterwards means
    // the predicate ran exactly once for this call.
    PresetBrowserFilter ({}, {"Favourite"}, {"All", "Pads"}).accepts (p, counting);
    EXPECT_EQ (asked, 1);
}
} // namespace
} // namespace kelvo
