// The visualization settings menu: its sections, item IDs and ticks, and
// what a chosen item changes in the settings.

#include "ui/editor/VisualizationSettingsMenu.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvo
{
namespace
{
// Builds the settings menu from known settings, flattens it into plain rows and compares these
// with a written-out list, then feeds item IDs back into the settings. The first test covers
// settings to menu, the second covers menu result to settings. The two directions meet in the item
// IDs, so an ID changed on one side alone breaks one of the tests.
struct Shown
{
    bool header;
    int id;
    juce::String text;
    bool ticked;
};

std::vector<Shown> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Shown> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next ();)
    {
        // The iterator gives access to the menu's own item, so the fields needed later are copied
        // into a row that does not depend on the menu.
        const auto& item = it.getItem ();
        items.push_back ({item.isSectionHeader, item.itemID, item.text, item.isTicked});
        // Headers are exempt from the enabled check; a disabled choice fails here in whichever
        // test reads the menu.
        EXPECT_TRUE (item.isSectionHeader || item.isEnabled) << item.text;
    }
    return items;
}

TEST (VisualizationSettingsMenu, SectionsItemsAndTicksFollowTheSettings)
{
    VisualizationSettings settings;
    settings.maxResolution = 1440;
    settings.frameRate = 60;
    settings.showVirtualKeys = true;

    // A first value of 0 marks a section header. Resolution IDs are the line count itself, while
    // frame rates are offset by 10000, so 60 FPS is 10060 and cannot collide with a resolution.
    const std::vector<std::pair<int, const char*>> expected{
        {0, "Max resolution"}, {720, "720p"},     {1080, "1080p"},    {1440, "1440p"},       {2160, "4K UHD (2160p)"},
        {0, "Frame rate"},     {10015, "15 FPS"}, {10030, "30 FPS"}, {10060, "60 FPS"},     {0, "Keyboard"},
        {20300, "Virtual keys"}};
    const auto items = itemsOf (makeVisualizationSettingsMenu (settings, true));
    // Stops the test on a size mismatch, since the loop indexes both lists with the same i.
    ASSERT_EQ (items.size (), expected.size ());
    for (size_t i = 0; i < items.size (); ++i)
    {
        EXPECT_EQ (items[i].header, expected[i].first == 0) << i;
        // A header's ID is not compared, because the 0 in the table is only this test's marker.
        if (!items[i].header)
            EXPECT_EQ (items[i].id, expected[i].first) << i;
        EXPECT_EQ (items[i].text, expected[i].second) << i;
        // One tick per section, matching the 1440, 60 and true set above.
        const bool shouldTick = items[i].id == 1440 || items[i].id == 10060 || items[i].id == 20300;
        EXPECT_EQ (items[i].ticked, shouldTick) << items[i].text;
    }

    // Without the performance keys there is no keyboard section.
    const auto withoutKeys = itemsOf (makeVisualizationSettingsMenu (settings, false));
    // Two rows go: the "Keyboard" header and its single item.
    ASSERT_EQ (withoutKeys.size (), expected.size () - 2);
    for (const auto& item : withoutKeys)
    {
        EXPECT_NE (item.text, "Keyboard");
        EXPECT_NE (item.id, 20300);
    }
}

TEST (VisualizationSettingsMenu, AChosenItemChangesOnlyItsOwnSetting)
{
    VisualizationSettings start;
    start.maxResolution = 1080;
    start.frameRate = 30;
    start.showVirtualKeys = false;
    start.scene = 3;

    struct Case
    {
        int result;
        bool applied;
        int resolution, rate;
        bool keys;
    };
    // Each row names the full state expected afterwards, so a result that also touched a
    // neighbouring setting fails. For 10060 the rate goes from 30 to 60 while the resolution stays
    // 1080. Results 0 and -1 match no item and must return false with nothing changed.
    const Case cases[] = {{10060, true, 1080, 60, false}, {10015, true, 1080, 15, false},
                          {2160, true, 2160, 30, false},  {720, true, 720, 30, false},
                          {20300, true, 1080, 30, true},  {0, false, 1080, 30, false},
                          {-1, false, 1080, 30, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.result);
        // A fresh copy per case keeps one result from carrying over into the next.
        auto s = start;
        EXPECT_EQ (applyVisualizationMenuResult (s, c.result), c.applied);
        EXPECT_EQ (s.maxResolution, c.resolution);
        EXPECT_EQ (s.frameRate, c.rate);
        EXPECT_EQ (s.showVirtualKeys, c.keys);
        EXPECT_EQ (s.scene, 3);
    }
    // The keys item flips back.
    auto s = start;
    // Starting from false, two applications go to true and back to false, which a plain "set to
    // true" would not do.
    applyVisualizationMenuResult (s, virtualKeysMenuId);
    applyVisualizationMenuResult (s, virtualKeysMenuId);
    EXPECT_FALSE (s.showVirtualKeys);
}
} // namespace
} // namespace kelvo
