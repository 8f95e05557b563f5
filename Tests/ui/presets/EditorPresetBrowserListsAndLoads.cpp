// The Browse page over a user library: chips, sections, the bank and chip
// filters, the bank export switch, and a row click loading its preset behind
// the fade.

#include "PresetBrowserTestSupport.h"

#include "presets/PresetFavourites.h"
#include "presets/PresetValidation.h"
#include "ui/presets/PresetCategoryLists.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Gives the filter test a second bank. It is passed to saveUserPresets with the bank name and
// later compared with the editor's selectedBankId, so both places must use this same string.
const juce::String otherBankId = "0d1f6a52-3c4b-4e6f-9a1b-2c3d4e5f6a7b";

// Fixture for the Browse page tests. Each test that needs the page prepares its presets and
// favourites first and calls open() afterwards, so the editor finds them in place when the page
// opens.
class EditorPresetBrowser : public ::testing::Test
{
protected:
    void SetUp () override { processor = makeProcessor (false); }

    // The ASSERT macros need a void function and leave only this function, not the test that
    // called it.
    void open ()
    {
        makeCurrentSoundUnsaved (*processor);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        // The size is fixed because the scroll test depends on how much of the list the view can
        // show.
        editor->setSize (726, 527);
        editor->navBar.browseButton->onClick ();
    }

    // Runs the chip's handler directly, so the list can be checked on the next line without
    // running the message loop. Only filterButtons is searched; bank chips are clicked through
    // bankButtons.
    void click (const juce::String& chip)
    {
        auto* b = buttonWithText (editor->filterButtons, chip);
        ASSERT_NE (b, nullptr) << chip;
        b->onClick ();
    }

    // Members are destroyed in reverse order: the editor goes before the processor it was opened
    // on, and the home outlives both.
    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

TEST_F (EditorPresetBrowser, CategoryChipsFollowTheNamesThenTheOthersIgnoringCase)
{
    // "Pads" matches a category name exactly, while "pads" differs in case and so counts as a
    // category of its own. "All" collides with the chip that clears the filters.
    ASSERT_TRUE (saveUserPresets (
        *processor,
        {{"Z1", "zeta"}, {"P1", "Pads"}, {"A1", "alpha"}, {"P2", "pads"}, {"Hidden", "Pads"}, {"Called All", "All"}}));
    // A preset without a category is listed nowhere.
    ASSERT_TRUE (rewritePresetAttribute (libraryPresetNamed (*processor, "Hidden").file, "category", ""));
    open ();

    // Three fixed chips come first, then PADS from the names, then alpha, pads and zeta sorted.
    // Chip text is in capitals, so "Pads" and "pads" both read PADS. The category "All" adds no
    // second ALL chip.
    EXPECT_EQ (buttonTexts (editor->filterButtons),
               juce::StringArray ({"ALL", "FAVOURITE", "USER", "PADS", "ALPHA", "PADS", "ZETA"}))
        << buttonTexts (editor->filterButtons).joinIntoString (",");
    // Sections: Pads among the names, then alpha, pads, zeta sorted ignoring case; "All" gets none.
    juce::StringArray headers;
    for (const auto& s : editor->presetListSections)
        headers.add (s.header->getText ());
    EXPECT_EQ (headers.joinIntoString (","), "PADS,ALPHA,PADS,ZETA");
    // One preset per section, in section order. "Hidden" and "Called All" are both absent although
    // six presets were saved.
    EXPECT_EQ (listedNames (*editor).joinIntoString (","),
               juce::StringArray ({"P1", "A1", "P2", "Z1"}).joinIntoString (","));
}

TEST_F (EditorPresetBrowser, ChoicesListTheNamesThenOtherCategoriesSorted)
{
    std::vector<PresetInfo> presets (4);
    presets[0].category = "zeta";
    presets[1].category = "Pads";
    presets[2].category = "Alpha";
    presets[3].category = "zeta";
    const auto choices = presetCategoryChoices (presets, presetCategoryNames ());
    // The 18 names fill indices 0 to 17. "Pads" is already among them and "zeta" is counted once,
    // so only Alpha and zeta are added: 18 + 2 = 20.
    ASSERT_EQ (choices.size (), 20);
    EXPECT_EQ (choices[0], "EP");
    EXPECT_EQ (choices[17], "Experimental");
    EXPECT_EQ (choices[18], "Alpha");
    EXPECT_EQ (choices[19], "zeta");
    EXPECT_FALSE (choices.contains ("All"));
}

TEST_F (EditorPresetBrowser, ALibraryWithoutCategoriesIsOneFlatList)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"One", "Pads"}, {"Two", "Bass"}}));
    // Blanking every category is what matters here: where other presets have one, as in the chip
    // test, a preset without a category is left out, but here both stay listed.
    for (const auto* name : {"One", "Two"})
        ASSERT_TRUE (rewritePresetAttribute (libraryPresetNamed (*processor, name).file, "category", ""));
    open ();
    EXPECT_EQ (buttonTexts (editor->filterButtons), juce::StringArray ({"ALL", "FAVOURITE", "USER"}));
    EXPECT_TRUE (editor->presetListSections.empty ());
    EXPECT_EQ (listedNames (*editor).joinIntoString (","), inLibraryOrder (*processor, {"One", "Two"}));
}

TEST_F (EditorPresetBrowser, FiltersCombineGroupsByAndAndCategoriesByOr)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"Pad Fav", "Pads"},
                                               {"Pad Plain", "Pads"},
                                               {"Bass Fav", "Bass"},
                                               {"Lead One", "Lead"},
                                               {"Other Pad", "Pads", "Other", otherBankId}}));
    for (const auto* name : {"Pad Fav", "Bass Fav"})
    {
        // A favourite is keyed by preset id and bank id together, so both are read back from the
        // library after saving.
        const auto p = libraryPresetNamed (*processor, name);
        ASSERT_TRUE (setPresetFavourite (p.presetId, p.bankId, true));
    }
    open ();

    click ("FAVOURITE");
    click ("USER");
    EXPECT_EQ (listedNames (*editor).joinIntoString (","),
               juce::StringArray ({"Pad Fav", "Bass Fav"}).joinIntoString (","));

    click ("PADS");
    EXPECT_EQ (listedNames (*editor).joinIntoString (","), juce::StringArray ({"Pad Fav"}).joinIntoString (","))
        << "favourite AND user AND Pads";

    // A second click on a chip switches it off, so these two clicks leave PADS alone and LEAD is
    // then added to it.
    click ("FAVOURITE");
    click ("USER");
    click ("LEAD");
    EXPECT_EQ (listedNames (*editor).joinIntoString (","),
               inLibraryOrder (*processor, {"Pad Fav", "Pad Plain", "Other Pad"}) + ",Lead One")
        << "Pads OR Lead";

    // A bank, then "All": the chips clear, the bank stays.
    auto* other = buttonWithText (editor->bankButtons, "OTHER");
    ASSERT_NE (other, nullptr);
    // The bank narrows the result of the chips: of the four presets in Pads or Lead, only "Other
    // Pad" is in this bank.
    other->onClick ();
    EXPECT_EQ (listedNames (*editor).joinIntoString (","), juce::StringArray ({"Other Pad"}).joinIntoString (","));
    EXPECT_TRUE (editor->exportBankButton->isEnabled ()) << "a user bank is selected";
    click ("ALL");
    EXPECT_TRUE (editor->selectedPresetFilters.isEmpty ());
    EXPECT_EQ (editor->selectedBankId, otherBankId);
    EXPECT_TRUE (buttonWithText (editor->filterButtons, "ALL")->selected);
    EXPECT_TRUE (buttonWithText (editor->bankButtons, "OTHER")->selected);

    // The bank row has an ALL of its own. The one among the filter chips left the bank selected,
    // so this click is needed to clear it.
    buttonWithText (editor->bankButtons, "ALL")->onClick ();
    EXPECT_TRUE (editor->selectedBankId.isEmpty ());
    EXPECT_FALSE (editor->exportBankButton->isEnabled ()) << "All banks is no user bank";
}

TEST_F (EditorPresetBrowser, ARowClickLoadsTheFileMergedWithTheDefaultsAndSelectsTheRow)
{
    auto* cutoff = processor->getParameter ("filterCutoff");
    ASSERT_NE (cutoff, nullptr);
    // The host call takes a normalised value, so 37 is converted from the parameter's own range
    // first.
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (37.0f));
    ASSERT_TRUE (saveUserPresets (*processor, {{"Dark", "Pads"}, {"Other", "Bass"}}));
    // The file leaves out the cutoff: the load must take its default, not keep 37.
    auto dark = libraryPresetNamed (*processor, "Dark");
    {
        auto xml = juce::XmlDocument::parse (juce::File (dark.file));
        ASSERT_NE (xml, nullptr);
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "filterCutoff")
            {
                // The element is deleted here, so the loop must end at once; stepping on would
                // read the deleted element.
                xml->removeChildElement (param, true);
                break;
            }
        ASSERT_TRUE (xml->writeTo (juce::File (dark.file)));
    }
    open ();

    PresetActionButton* row = nullptr;
    // Rows and presets run in parallel: button i belongs to libraryPresets[i].
    for (size_t i = 0; i < editor->libraryPresets.size (); ++i)
        if (editor->libraryPresets[i].name == "Dark")
            row = editor->presetRowButtons[i].get ();
    ASSERT_NE (row, nullptr);
    EXPECT_FALSE (row->selected);
    row->onClick ();

    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Dark") << "no block yet: applied at once";
    EXPECT_FALSE (processor->presetFadeRequested.load ());
    EXPECT_NEAR (cutoff->getValue (), cutoff->getDefaultValue (), 1.0e-6f) << "missing from the file: the default";
    const auto file = juce::XmlDocument::parse (juce::File (dark.file));
    for (auto* param : file->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = param->getStringAttribute ("id");
        auto* p = processor->getParameter (id);
        // Volume and MIDI channel are not compared with the file, nor are ids the processor does
        // not have. The cutoff is no longer in the file, which is why it is checked separately
        // above.
        if (p == nullptr || id == "volumeDb" || id == "midiChannel")
            continue;
        // The file holds values in the parameter's own range while getValue is normalised, so it
        // is converted back before comparing.
        EXPECT_NEAR (p->convertFrom0to1 (p->getValue ()), (float)param->getDoubleAttribute ("value"), 1.0e-3f) << id;
    }

    // The row is looked up afresh instead of through the earlier pointer, so the check also holds
    // if the load rebuilt the list.
    const auto selected = std::find_if (editor->presetRowButtons.begin (), editor->presetRowButtons.end (),
                                        [] (const auto& b) { return b->selected; });
    ASSERT_NE (selected, editor->presetRowButtons.end ());
    EXPECT_EQ ((*selected)->text, "Dark");
    EXPECT_EQ (editor->presetDetailCard->detailsLabel.getText (), "PADS  /  USER");
}

TEST_F (EditorPresetBrowser, OfTwoRequestsInARowOnlyTheSecondIsApplied)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"First", "Pads"}, {"Second", "Bass"}}));
    open ();
    const auto first = libraryPresetNamed (*processor, "First");
    const auto second = libraryPresetNamed (*processor, "Second");

    // The audio thread is running and has not faded out yet.
    processor->blockStartTime.store (juce::Time::getHighResolutionTicks ());
    processor->setRateAndBufferSizeDetails (48000.0, 512);

    juce::StringArray parsed;
    // The observer holds a reference to the local list, so it must be removed before the test
    // ends.
    setPresetFileParseObserver ([&parsed] (const juce::File& f) { parsed.add (f.getFullPathName ()); });
    editor->startPresetLoad (first);
    editor->startPresetLoad (second);
    EXPECT_TRUE (processor->presetFadeRequested.load ());
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Init") << "waiting for the fade";

    // The test plays the audio thread's part by reporting the fade as done; the message loop then
    // lets the editor carry out the waiting load.
    processor->presetFadeComplete.store (true);
    runMessageLoop (60);
    setPresetFileParseObserver (nullptr);

    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Second");
    EXPECT_FALSE (parsed.contains (first.file)) << "the stale request read nothing";
    EXPECT_FALSE (processor->presetFadeRequested.load ());
    EXPECT_FALSE (editor->presetLoadPending);
}

TEST_F (EditorPresetBrowser, ClosingTheEditorDuringTheFadeReleasesItAndAppliesNothing)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"Never", "Pads"}}));
    open ();
    // Without a recent block the load would be applied at once, as in the row click test, and
    // there would be no fade to interrupt.
    processor->blockStartTime.store (juce::Time::getHighResolutionTicks ());
    processor->setRateAndBufferSizeDetails (48000.0, 512);

    editor->startPresetLoad (libraryPresetNamed (*processor, "Never"));
    EXPECT_TRUE (processor->presetFadeRequested.load ());
    editor.reset ();
    EXPECT_FALSE (processor->presetFadeRequested.load ()) << "the output returns";

    // The fade's end arrives after the editor has gone. Running the loop gives any callback left
    // behind the chance to show itself by changing the preset.
    processor->presetFadeComplete.store (true);
    runMessageLoop (60);
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Init");
}

TEST_F (EditorPresetBrowser, RefreshKeepsTheScrollPositionAndLoadScrollsToTheCurrentRow)
{
    std::vector<SavedPreset> many;
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i)
        names.push_back ("Preset " + std::to_string (100 + i));
    // Pointers are taken only once names is complete, since growing the vector could move its
    // strings and leave earlier pointers dangling.
    for (const auto& n : names)
        many.push_back ({n.c_str (), "Pads"});
    ASSERT_TRUE (saveUserPresets (*processor, many));
    open ();
    // If everything fitted, the view could not move to 40 and the checks below would prove
    // nothing.
    ASSERT_GT (editor->browserContent.getHeight (), editor->browserViewport.getViewHeight ()) << "the list scrolls";

    editor->browserViewport.setViewPosition (0, 40);
    editor->refreshPresetList ();
    EXPECT_EQ (editor->browserViewport.getViewPositionY (), 40);

    // The last row is out of view; loading it scrolls it into view.
    editor->browserViewport.setViewPosition (0, 0);
    editor->presetRowButtons.back ()->onClick ();
    auto& row = *editor->presetRowButtons.back ();
    ASSERT_TRUE (row.selected);
    const int top = editor->browserViewport.getViewPositionY ();
    // The view moves just far enough for the row's bottom edge to meet its own. With a row bottom
    // at 2000 and a view 400 high, the top would be 1600.
    EXPECT_EQ (top, row.getBottom () - editor->browserViewport.getViewHeight ());
}
} // namespace
} // namespace kelvo
