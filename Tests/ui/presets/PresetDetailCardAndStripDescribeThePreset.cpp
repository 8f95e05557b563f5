// The Browse page's card and the header's measurement strip.

#include "ui/presets/PresetDetailCard.h"

#include <gtest/gtest.h>

namespace kelvo
{
namespace
{
// Checks what the card and the strip show, enable and lay out, by creating them without a window
// and reading their child components directly. The card tests call setPreset and then read labels,
// buttons and bounds. The strip tests pass stored maxima to setPresetMeasurements, or change a
// maximum by hand, and read back the numbers or the formatted text. The colours built here only
// serve the card's constructor, since no test compares a colour. Only the callback test has to run
// the message loop.
AccentColours accent ()
{
    return AccentColours (juce::Colour (0xff349aba), juce::Colour (0xff1f5c70), juce::Colour (0xff223a45));
}

// Rows fill this by position, and the five bools carry no names there, so a field added or moved
// here must change in the same place in each row.
struct CardCase
{
    const char* what;
    const char* bank;
    bool factory, hasPreset;
    const char* details;
    bool editAndDeleteVisible, exportEnabled, favouriteEnabled;
};

TEST (PresetDetailCardDescribesThePreset, EachKindOfPresetShowsItsButtons)
{
    // The details line is the upper-cased category and bank, with USER or FACTORY in place of an
    // empty bank. Without a preset the category is dropped too, and only UNSAVED is left.
    const CardCase cases[] = {
        {"user preset", "My Bank", false, true, "PADS  /  MY BANK", true, true, true},
        {"user preset without bank title", "", false, true, "PADS  /  USER", true, true, true},
        {"factory preset", "Factory Bank", true, true, "PADS  /  FACTORY BANK", false, false, true},
        {"factory preset without bank title", "", true, true, "PADS  /  FACTORY", false, false, true},
        {"unsaved sound", "", false, false, "UNSAVED", false, false, false},
    };
    for (const auto& c : cases)
    {
        PresetDetailCard card (accent ());
        card.setBounds (0, 0, 600, 31);
        // The 1 is the favourite flag. It is the same in each case, so the toggle state below is
        // on even for the unsaved sound, whose favourite button is disabled.
        card.setPreset ("Warm", "Pads", c.bank, c.factory, 1, c.hasPreset);
        EXPECT_EQ (card.nameLabel.getText (), "Warm") << c.what;
        EXPECT_EQ (card.detailsLabel.getText (), c.details) << c.what;
        EXPECT_EQ (card.editButton.isVisible (), c.editAndDeleteVisible) << c.what;
        EXPECT_EQ (card.deleteButton.isVisible (), c.editAndDeleteVisible) << c.what;
        EXPECT_EQ (card.exportButton.isEnabled (), c.exportEnabled) << c.what;
        EXPECT_EQ (card.favouriteButton.isEnabled (), c.favouriteEnabled) << c.what;
        EXPECT_TRUE (card.favouriteButton.getToggleState ()) << c.what;
    }
}

TEST (PresetDetailCardDescribesThePreset, ButtonsSitRightToLeftAndTheNameShrinksFirst)
{
    PresetDetailCard card (accent ());
    card.setBounds (0, 0, 600, 31);
    card.setPreset ("Warm", "Pads", "User", false, 0, true);
    // Five buttons of 20 at the right end of the 576-wide inner area, centred
    // in the 19-high inner area: (19 - 15) / 2 + 6.
    const int left = 576 - 100;
    // left is 476, so export starts at 488, and save, four cells of 20 further on, at 568.
    EXPECT_EQ (card.exportButton.getBounds (), juce::Rectangle<int> (12 + left, 8, 15, 15));
    EXPECT_EQ (card.saveButton.getBounds (), juce::Rectangle<int> (12 + left + 80, 8, 15, 15));
    // Measured with the label's own font, so the expected width holds whichever typeface the
    // platform supplies.
    const int nameWidth = (int)std::ceil (card.nameLabel.getFont ().getStringWidthFloat ("Warm")) + 12;
    EXPECT_EQ (card.nameLabel.getBounds (), juce::Rectangle<int> (12, 6, nameWidth, 19));
    EXPECT_EQ (card.detailsLabel.getX (), 12 + nameWidth + 8);

    // Narrow: the name gets at most what is left less 150, the buttons keep their place.
    card.setSize (200, 31);
    // 176 - 100 leaves 76 beside the buttons; less 150 that is -74, which has to end as width 0.
    EXPECT_EQ (card.nameLabel.getWidth (), 0);
    EXPECT_EQ (card.saveButton.getX (), 12 + (176 - 100) + 80);

    // A factory preset has three buttons.
    card.setSize (600, 31);
    card.setPreset ("Warm", "Pads", "Factory", true, 0, true);
    // Three cells take 60, so export moves to 528 while save stays at 568: the row gets shorter
    // from its left end.
    EXPECT_EQ (card.exportButton.getX (), 12 + 576 - 60);
    EXPECT_EQ (card.saveButton.getX (), 12 + 576 - 60 + 40);
}

TEST (PresetDetailCardDescribesThePreset, ButtonsRunTheirCallbacks)
{
    PresetDetailCard card (accent ());
    juce::StringArray ran;
    card.onExport = [&] { ran.add ("export"); };
    card.onToggleFavourite = [&] { ran.add ("favourite"); };
    card.onEdit = [&] { ran.add ("edit"); };
    card.onDelete = [&] { ran.add ("delete"); };
    card.onSaveAs = [&] (bool) { ran.add ("save"); };
    card.setPreset ("A", "Pads", "User", false, 0, true);
    // triggerClick posts a message instead of calling onClick at once, so nothing has run until
    // the dispatch loop below. The user preset set above is what makes all five buttons available.
    for (auto* b : std::initializer_list<juce::Button*>{&card.exportButton, &card.favouriteButton, &card.editButton,
                                                        &card.deleteButton, &card.saveButton})
        b->triggerClick ();
    juce::MessageManager::getInstance ()->runDispatchLoopUntil (20);
    EXPECT_EQ (ran, juce::StringArray ({"export", "favourite", "edit", "delete", "save"}));
    EXPECT_EQ (card.saveButton.getTooltip (), "Save As...");
    EXPECT_EQ (card.deleteButton.getTooltip (), "Delete preset...");
}

TEST (PresetMeasurementStripReadsOut, ANewStripReadsZeroAndNoSignal)
{
    PresetMeasurementStrip strip;
    EXPECT_EQ (strip.cpuNowLabel.getText (), "CPU 0.0%");
    EXPECT_EQ (strip.cpuMaxLabel.getText (), "MAX 0.0%");
    EXPECT_EQ (strip.levelNowLabel.getText (), "-INF dB");
    EXPECT_EQ (strip.levelMaxLabel.getText (), "MAX -INF dB");
}

TEST (PresetMeasurementStripReadsOut, StoredMaximaArriveOncePerPreset)
{
    PresetMeasurementStrip strip;
    strip.setPresetMeasurements ("p1", "b1", 12.34f, -6.26f);
    EXPECT_EQ (strip.cpuMaxLabel.getText (), "MAX 12.3%");
    EXPECT_EQ (strip.levelMaxLabel.getText (), "MAX -6.3 dB");

    // Measured meanwhile, then the same preset again: kept.
    strip.cpuMax = 20.0f;
    // The preset and bank keys are unchanged, so the stored 12.34 must not replace the 20 set
    // above.
    strip.setPresetMeasurements ("p1", "b1", 12.34f, -6.26f);
    EXPECT_FLOAT_EQ (strip.cpuMax, 20.0f);

    // Another preset, with a stored -1: never below 0.
    strip.setPresetMeasurements ("p2", "b1", -1.0f, -1000.0f);
    EXPECT_EQ (strip.cpuMaxLabel.getText (), "MAX 0.0%");
    EXPECT_EQ (strip.levelMaxLabel.getText (), "MAX -INF dB");

    // An unsaved sound resets each time, even with the same empty key.
    strip.cpuMax = 5.0f;
    strip.setPresetMeasurements ({}, {}, -1.0f, -1000.0f);
    strip.setPresetMeasurements ({}, {}, -1.0f, -1000.0f);
    EXPECT_FLOAT_EQ (strip.cpuMax, 0.0f);

    strip.levelMax = -3.0f;
    // Calling onClick directly runs the reset at once, so no message loop is needed here.
    strip.levelResetButton.onClick ();
    EXPECT_EQ (strip.levelMaxLabel.getText (), "MAX -INF dB");
    EXPECT_EQ (PresetMeasurementStrip::formatLevelText (std::nanf ("")), "-INF dB");
}

TEST (PresetMeasurementStripReadsOut, LayoutGivesEachLabelAQuarterOfTheRest)
{
    PresetMeasurementStrip strip;
    strip.setBounds (0, 0, 350, 14);
    // The 62 is two reset buttons of 26 and five gaps of 2, which leaves 288 for four labels.
    const int w = (350 - 62) / 4; // 72
    EXPECT_EQ (strip.cpuResetButton.getBounds (), juce::Rectangle<int> (0, 1, 26, 12));
    EXPECT_EQ (strip.cpuNowLabel.getBounds (), juce::Rectangle<int> (28, 0, w, 14));
    EXPECT_EQ (strip.levelResetButton.getX (), 28 + w + 2 + w + 2);
    // 28 + 148 + 28 + 74 = 278, and 72 more ends exactly at the strip's right edge, 350.
    EXPECT_EQ (strip.levelMaxLabel.getX (), 28 + 2 * (w + 2) + 28 + w + 2);
}
} // namespace
} // namespace kelvo
