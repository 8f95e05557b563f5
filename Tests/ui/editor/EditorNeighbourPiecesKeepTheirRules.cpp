// The few rules of neighbouring pieces that the editor shell already relies
// on: the category filter list, the visualization unit and the device
// panel's extra rows.

#include "ui/presets/PresetCategoryLists.h"
#include "ui/sounddesign/SoundDesignComponents.h"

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

TEST (VisualizationUnitSize, StepsOfTheLengthWithinTheirLimits)
{
    // n = round(length / (7 x scale)) within 62..110, then round(n x scale).
    EXPECT_EQ (visualizationUnitSize (700.0f, 1.0f), 100);
    EXPECT_EQ (visualizationUnitSize (100.0f, 1.0f), 62);
    EXPECT_EQ (visualizationUnitSize (7000.0f, 1.0f), 110);
    EXPECT_EQ (visualizationUnitSize (1400.0f, 2.0f), 200);
    EXPECT_EQ (visualizationUnitSize (700.0f, 1.5f), 101); // n = 67, 100.5 rounds up
}

} // namespace
} // namespace kelvo
