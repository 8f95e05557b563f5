// Where the layout pass puts the Browse and Settings pages, the overlays and
// the performance keys strip, in design units; and the header's readouts.

#include "EditorTestSupport.h"

#include "presets/PresetFavourites.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

class EditorLayoutPlaces : public ::testing::Test
{
protected:
    std::unique_ptr<FMEditor> open (bool standalone, int w, int h)
    {
        processor = makeProcessor (standalone);
        auto editor = openEditor (*processor);
        if (editor != nullptr)
            editor->setSize (w, h);
        return editor;
    }

    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
};

TEST_F (EditorLayoutPlaces, BrowsePageStacksCardBanksCategoriesAndList)
{
    auto editor = open (false, 726, 513);
    ASSERT_NE (editor, nullptr);
    editor->navBar.browseButton->onClick ();
    // Page area from 81 + 4 (raised to the rows' bottom 79 - 75); the page
    // starts below the header: 4 + max(81, power bottom 64 + 18).
    EXPECT_TRUE (boundsAre (editor->browsePage.getBounds (), 0, 86, 726, 427));
    EXPECT_TRUE (editor->browsePage.isVisible ());
    EXPECT_FALSE (editor->instrumentViewport.isVisible ());
    // Inside: card 31, gap 6, the 22-unit bank row, the "ALL" bank chip
    // (20 + 6), the categories row 22, the three filter chips (20 + 6), then
    // the list.
    EXPECT_TRUE (boundsAre (editor->presetDetailCard->getBounds (), 14, 7, 698, 31));
    EXPECT_TRUE (boundsAre (editor->importBankButton->getBounds (), 690, 44, 22, 22));
    EXPECT_TRUE (boundsAre (editor->exportBankButton->getBounds (), 668, 44, 22, 22));
    EXPECT_TRUE (boundsAre (editor->banksTitle->getBounds (), 14, 44, 654, 22));
    EXPECT_TRUE (boundsAre (editor->categoriesTitle->getBounds (), 14, 92, 698, 22));
    EXPECT_TRUE (boundsAre (editor->browserViewport.getBounds (), 14, 140, 698, 406 - 133));
    EXPECT_EQ (editor->banksTitle->getText (), "BANKS");
    EXPECT_EQ (editor->importBankButton->getTooltip (), "Import user bank (ZIP) or preset (XML)");
    EXPECT_EQ (editor->exportBankButton->getTooltip (), "Export selected user bank (ZIP)");
}

TEST_F (EditorLayoutPlaces, SettingsPageOfThePlugInNamesTheHost)
{
    auto editor = open (false, 726, 513);
    ASSERT_NE (editor, nullptr);
    editor->header.settingsButton->onClick ();
    ASSERT_NE (editor->hostSettingsLabel, nullptr);
    EXPECT_EQ (editor->devicePanel, nullptr);
    // The bold centred label shows its text in capitals.
    EXPECT_EQ (editor->hostSettingsLabel->getText (),
               juce::String ("Audio/MIDI settings are managed by your host application.").toUpperCase ());
    // Left column min(520, max(320, 698 - 334)) = 364; the right one after 28.
    EXPECT_TRUE (boundsAre (editor->hostSettingsLabel->getBounds (), 392, 14, 320, 24));
    EXPECT_TRUE (boundsAre (editor->settingsViewport.getBounds (), 0, 85, 726, 428));
}

TEST_F (EditorLayoutPlaces, OverlaysStartBelowTheNavigationRows)
{
    auto editor = open (true, 726, 527);
    ASSERT_NE (editor, nullptr);
    // Rows end at 79: overlays from max(95, 85) to the page area's bottom.
    editor->toggleNoticesView ();
    EXPECT_TRUE (editor->noticesView.isVisible ());
    EXPECT_TRUE (boundsAre (editor->noticesView.getBounds (), 0, 95, 726, 432));
    EXPECT_TRUE (boundsAre (editor->backToSettingsButton->getBounds (), 14, 14, 180, 32));
    EXPECT_TRUE (boundsAre (editor->productTermsTab->getBounds (), 14, 60, 342, 32));
    EXPECT_TRUE (boundsAre (editor->libraryNoticesTab->getBounds (), 370, 60, 342, 32));
    EXPECT_TRUE (editor->productTermsTab->selected);
    editor->libraryNoticesTab->onClick ();
    EXPECT_TRUE (editor->libraryNoticesTab->selected);
    EXPECT_FALSE (editor->productTermsTab->selected);
    EXPECT_TRUE (editor->noticesText.getText ().containsIgnoreCase ("Open Font License"));
    editor->backToSettingsButton->onClick ();
    EXPECT_FALSE (editor->noticesView.isVisible ());

    editor->toggleShortcutList ();
    EXPECT_TRUE (boundsAre (editor->shortcutOverlay.getBounds (), 0, 95, 726, 432));
    // Heading row at 14, then rows 30 apart from 46.
    EXPECT_TRUE (boundsAre (editor->shortcutRows[0].textLabel->getBounds (), 14, 14, 698, 24));
    EXPECT_TRUE (boundsAre (editor->shortcutRows[1].keyLabel->getBounds (), 14, 46, 172, 26));
    EXPECT_TRUE (boundsAre (editor->shortcutRows[2].textLabel->getBounds (), 186, 76, 526, 26));
}

TEST_F (EditorLayoutPlaces, PerformanceKeysStripGrowsAndShrinksTheWindow)
{
    auto editor = open (true, 1089, 791);
    ASSERT_NE (editor, nullptr);
    ASSERT_FLOAT_EQ (editor->uiScale, 1.5f);

    editor->performanceKeys = std::make_unique<PerformanceKeysOverlay> (editor->accentColours.primary);
    editor->rootComponent.addAndMakeVisible (*editor->performanceKeys);
    editor->resized ();
    // round(110 x 1.5) = 165 more, and the proportions follow.
    EXPECT_EQ (editor->getHeight (), 791 + 165);
    EXPECT_DOUBLE_EQ (editor->getConstrainer ()->getFixedAspectRatio (), 1089.0 / 956.0);
    EXPECT_FLOAT_EQ (editor->uiScale, 1.5f);
    EXPECT_EQ (editor->rootComponent.getHeight (), 527) << "the design area leaves the strip out";

    editor->performanceKeys->setVisible (false);
    editor->resized ();
    EXPECT_EQ (editor->getHeight (), 791);
    editor->rootComponent.removeChildComponent (editor->performanceKeys.get ());
    editor->performanceKeys.reset ();
}

TEST_F (EditorLayoutPlaces, CpuReadoutKeepsOneDecimalBelowTen)
{
    const std::pair<float, const char*> cases[] = {{3.44f, "3.4%"}, {0.0f, "0.0%"}, {9.94f, "9.9%"},
                                                   {12.4f, "12%"},  {10.0f, "10%"}, {99.5f, "100%"}};
    for (const auto& [percent, text] : cases)
        EXPECT_EQ (HeaderBar::cpuReadoutText (percent), text) << percent;

    auto editor = open (true, 726, 527);
    ASSERT_NE (editor, nullptr);
    processor->cpuLoadPercent.store (3.44f);
    editor->timerCallback ();
    EXPECT_EQ (editor->header.cpuLabel->getText (), "3.4%");
}

TEST_F (EditorLayoutPlaces, FavouriteToggleFlipsTheCurrentLibraryPresetOnly)
{
    auto editor = open (false, 726, 513);
    ASSERT_NE (editor, nullptr);
    // An unsaved sound has no library entry: nothing changes.
    editor->presetDetailCard->onToggleFavourite ();
    EXPECT_EQ (editor->toast, nullptr);

    ASSERT_EQ (saveUserPreset (*processor, "Glass", "Pads", false, {}, "User", defaultUserBankId, {}),
               PresetSaveResult::presetSaved);
    const auto id = processor->getCurrentPreset ().presetId.get ();
    const auto bank = processor->getCurrentPreset ().bankId.get ();
    EXPECT_FALSE (isPresetFavourite (id, bank));
    editor->presetDetailCard->onToggleFavourite ();
    EXPECT_TRUE (isPresetFavourite (id, bank));
    editor->presetDetailCard->onToggleFavourite ();
    EXPECT_FALSE (isPresetFavourite (id, bank));
    EXPECT_FALSE (editor->libraryPresets.empty ()) << "the list is refreshed";
}

TEST_F (EditorLayoutPlaces, ScopeFeedFollowsTheRuleOnEveryTick)
{
    auto editor = open (true, 726, 527);
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (processor->scopeBuffer, nullptr);
    // Neither the full-window view nor the performance keys are shown, and
    // an editor without a window is not showing: the feed is off.
    processor->scopeBuffer->visualizationActive.store (true);
    editor->timerCallback ();
    EXPECT_FALSE (processor->scopeBuffer->visualizationActive.load ());
    editor->visualizationFullscreen = true;
    editor->visibilityChanged ();
    EXPECT_FALSE (processor->scopeBuffer->visualizationActive.load ()) << "hidden editors feed nothing";
    editor->visualizationFullscreen = false;
}
} // namespace
} // namespace kelvo
