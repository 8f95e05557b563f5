// The preset browser's category filter: "All", then the categories in their
// fixed display order, then any other category the presets use, sorted.

#include "ui/presets/PresetCategoryLists.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
std::vector<PresetInfo> presetsIn (std::initializer_list<const char*> categories)
{
    std::vector<PresetInfo> presets;
    for (auto* c : categories)
    {
        PresetInfo p;
        p.category = c;
        presets.push_back (p);
    }
    return presets;
}

TEST (PresetCategoryFilterList, AllThenFixedOrderThenTheRestSorted)
{
    struct Case
    {
        std::initializer_list<const char*> categories;
        const char* expected;
    };
    const Case cases[] = {
        {{}, ""},
        {{"", ""}, ""},
        {{"Lead", "Pads", "Lead"}, "All,Pads,Lead"},
        {{"zeta", "Bass", "Alpha", "EP"}, "All,EP,Bass,Alpha,zeta"},
        {{"pads"}, "All,pads"}, // names compare exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ (presetCategoryFilterList (presetsIn (c.categories), presetCategoryNames ()).joinIntoString (","),
                   c.expected);
    EXPECT_EQ (presetCategoryNames ().size (), 18);
    EXPECT_EQ (presetCategoryNames ()[0], "EP");
    EXPECT_EQ (presetCategoryNames ()[17], "Experimental");
}
} // namespace
} // namespace kelvo
