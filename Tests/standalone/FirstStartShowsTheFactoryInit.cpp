// The program's first start, with no saved state: it plays the factory
// "Init", and the header and the browser both say so ("Init", KEYS,
// FACTORY). The factory bank lies beside the test program as beside the
// standalone, so the browser lists it by category.
#include "ShownStandaloneWindow.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "processor/FMProcessor.h"
#include "ui/presets/PresetCategoryLists.h"

#include <gtest/gtest.h>

using namespace juce;

namespace
{
class FirstStart : public kelvo::test::ShownStandaloneWindow
{
};
} // namespace

TEST_F (FirstStart, HeaderAndBrowserAgreeOnTheFactoryInit)
{
    auto* processor = dynamic_cast<kelvo::FMProcessor*> (window->getAudioProcessor ());
    ASSERT_NE (processor, nullptr);
    const auto& current = processor->getCurrentPreset ();
    EXPECT_EQ (current.presetId.get (), kelvo::factoryInitPresetId);
    EXPECT_EQ (current.bankId.get (), kelvo::factoryBankId);
    EXPECT_TRUE (current.isFactory.load ());

    auto* ed = editor ();
    ASSERT_NE (ed, nullptr);
    EXPECT_EQ (ed->header.presetNameLabel->getText (), "Init");
    EXPECT_EQ (ed->header.categoryLabel->getText (), "KEYS");

    // The library is listed on a thread of its own; Browse fills in when the listing ends.
    ed->navBar.browseButton->onClick ();
    for (int i = 0; i < 600 && (kelvo::isPresetLibraryScanRunning (processor->getPresetLibraryCache ()) ||
                                ed->presetListSections.empty ());
         ++i)
        MessageManager::getInstance ()->runDispatchLoopUntil (50);
    MessageManager::getInstance ()->runDispatchLoopUntil (200);
    ASSERT_NE (ed->presetDetailCard, nullptr);
    EXPECT_EQ (ed->presetDetailCard->nameLabel.getText (), "Init");
    EXPECT_EQ (ed->presetDetailCard->detailsLabel.getText (), "KEYS  /  FACTORY");

    // The whole bank, one section per category in the browser's order.
    StringArray headers;
    for (const auto& section : ed->presetListSections)
        headers.add (section.header->getText ());
    StringArray expected;
    for (const auto& category : kelvo::presetCategoryNames ())
        expected.add (category.toUpperCase ());
    EXPECT_EQ (headers.joinIntoString (","), expected.joinIntoString (","));
}
