// The header's preset actions over a small user library: stepping with its
// 120 ms spacing and wrap, category steps, the random library preset and
// renaming through the name label.

#include "EditorTestSupport.h"

#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Each test starts with an open editor over five saved user presets while the current sound is one
// outside that library. The tests press the header's buttons or call the editor's step function,
// then compare the processor's current preset with the rows copied from the editor's list. Those
// rows give the expected order, so no test depends on how the library sorts the five names.
class EditorHeaderPresets : public ::testing::Test
{
protected:
    void SetUp () override
    {
        processor = makeProcessor (false);
        // Five user presets in four categories, saved as a user would.
        const std::pair<const char*, const char*> presets[] = {
            {"Alpha", "Pads"}, {"Bravo", "Bass"}, {"Charlie", "Pads"}, {"Delta", "Lead"}, {"Echo", "Keys"}};
        for (const auto& [name, category] : presets)
            ASSERT_EQ (saveUserPreset (*processor, name, category, false, {}, "User", defaultUserBankId, {}),
                       PresetSaveResult::presetSaved);
        // Must come after the saves and before the editor opens, so that the tests start from a
        // sound outside the list rather than from a saved preset.
        resetToInit ();
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->rebuildPresetList ();
        rows = editor->libraryPresets;
        // A fatal failure here keeps the test body from running, which matters because the tests
        // index up to rows[4] unchecked.
        ASSERT_EQ (rows.size (), 5u);
    }

    // An unsaved sound: not in any list.
    void resetToInit ()
    {
        PresetInfo init;
        init.name = "Init";
        processor->setCurrentPreset (init);
    }

    juce::String currentName () const { return processor->getCurrentPreset ().name.get (); }
    juce::String currentCategory () const { return processor->getCurrentPreset ().category.get (); }

    // Members are destroyed in reverse order: the editor goes before the processor it refers to,
    // and both go before the home folder.
    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
    std::vector<PresetInfo> rows;
};

TEST_F (EditorHeaderPresets, StepsWaitFor120MillisecondsAndCollapse)
{
    // Times are passed in by hand, so the spacing is checked without waiting on a real clock.
    const juce::uint32 t0 = 100000;
    editor->header.nextPresetButton->onClick ();
    editor->stepPreset (t0);
    EXPECT_EQ (editor->presetLoadSerial, 1);
    // Not in the list counts as row 0, so "next" loads row 1.
    EXPECT_EQ (currentName (), rows[1].name);
    EXPECT_FALSE (editor->presetLoadPending);
    EXPECT_FALSE (processor->presetFadeRequested.load ());

    // Three presses within 100 ms and the timer's ticks between them.
    const juce::uint32 presses[] = {t0 + 10, t0 + 40, t0 + 90};
    // Ticks fall at t0 + 33 and t0 + 66 between the presses, then at 99 and 119. The wait runs
    // from the load at t0, not from the last press: the step comes at t0 + 120, though the press
    // at t0 + 90 is only 30 ms old.
    juce::uint32 tick = t0 + 33;
    for (auto press : presses)
    {
        for (; tick < press; tick += 33)
            editor->stepPreset (tick);
        editor->header.nextPresetButton->onClick ();
    }
    editor->stepPreset (t0 + 99);
    editor->stepPreset (t0 + 119);
    EXPECT_EQ (editor->presetLoadSerial, 1) << "no step before 120 ms";
    editor->stepPreset (t0 + 120);
    EXPECT_EQ (editor->presetLoadSerial, 2) << "one step for the three presses";
    EXPECT_EQ (currentName (), rows[2].name);
    // 180 ms after the last load the spacing no longer holds anything back, so an unchanged serial
    // shows that the presses left no step queued.
    editor->stepPreset (t0 + 300);
    EXPECT_EQ (editor->presetLoadSerial, 2) << "nothing waits any more";
}

TEST_F (EditorHeaderPresets, StepsWrapAndStartFromTheListWhenTheSoundIsNotInIt)
{
    juce::uint32 now = 1000;
    auto step = [&] (int direction)
    {
        editor->pendingPresetStep = direction;
        // 200 ms is more than the 120 ms spacing, so each call loads at once.
        now += 200;
        editor->stepPreset (now);
    };
    // The unsaved sound counts as row 0, and one step back from there wraps to row 4.
    step (-1);
    EXPECT_EQ (currentName (), rows[4].name) << "previous from outside the list is the last row";
    step (1);
    EXPECT_EQ (currentName (), rows[0].name) << "next from the last row wraps to the first";
    step (-1);
    EXPECT_EQ (currentName (), rows[4].name);
    EXPECT_EQ (editor->header.presetNameLabel->getText (), rows[4].name);
    EXPECT_EQ (editor->header.categoryLabel->getText (), rows[4].category.toUpperCase ());
}

TEST_F (EditorHeaderPresets, CategoryStepsWrapAndNeverChooseAll)
{
    juce::String firstPads;
    for (const auto& row : rows)
        if (row.category == "Pads")
        {
            firstPads = row.name;
            break;
        }

    // Categories in the fixed order: Pads, Bass, Keys, Lead. The unsaved
    // sound has no category, which counts as the first.
    auto* next = editor->header.nextCategoryButton.get ();
    auto* previous = editor->header.previousCategoryButton.get ();
    ASSERT_NE (next, nullptr);
    ASSERT_NE (previous, nullptr);
    // Each case continues from the category the one before it reached: four steps forward return
    // to Pads, then the first step back wraps to Lead. No timer tick is needed between the clicks.
    const std::pair<PresetActionButton*, const char*> cases[] = {
        {next, "Bass"},     {next, "Keys"},     {next, "Lead"},     {next, "Pads"},
        {previous, "Lead"}, {previous, "Keys"}, {previous, "Bass"}, {previous, "Pads"}};
    for (const auto& [button, expected] : cases)
    {
        button->onClick ();
        EXPECT_EQ (currentCategory (), expected);
        if (currentCategory () == "Pads")
            EXPECT_EQ (currentName (), firstPads) << "the first preset of the category in library order";
    }
}

TEST_F (EditorHeaderPresets, RandomLibraryPresetNeverRepeatsTheCurrentOne)
{
    ASSERT_NE (editor->header.randomLibraryButton, nullptr);
    juce::String previous = currentName ();
    // With five presets, an even draw that allowed repeats would get through 40 presses only about
    // once in 6000 runs.
    for (int i = 0; i < 40; ++i)
    {
        editor->header.randomLibraryButton->onClick ();
        const auto now = currentName ();
        EXPECT_NE (now, previous);
        EXPECT_GE (editor->header.randomLibraryButton->face, 1);
        EXPECT_LE (editor->header.randomLibraryButton->face, 6);
        previous = now;
    }
    EXPECT_TRUE (editor->header.randomLibraryButton->stacked);
}

TEST_F (EditorHeaderPresets, RenamingSavesAUserPresetWithoutTheCategoryPrefix)
{
    processor->setCurrentPreset (rows[0]);
    editor->updatePresetNameLabels ();
    auto& label = *editor->header.presetNameLabel;
    EXPECT_TRUE (label.isEditableOnDoubleClick ()) << "the name is editable on the Main page";
    EXPECT_FALSE (label.isEditableOnSingleClick ());

    // The synchronous notification runs the rename before setText returns, so the checks can
    // follow directly. The outer spaces and the "Pads - " prefix are dropped.
    label.setText ("  Pads - Warm Glass ", juce::sendNotificationSync);
    EXPECT_EQ (currentName (), "Warm Glass");
    EXPECT_EQ (processor->getCurrentPreset ().bankId.get (), juce::String (defaultUserBankId));
    EXPECT_EQ (label.getText (), "Warm Glass");
    auto library = loadPresetLibrary (*processor);
    // Five presets from the setup plus one: renaming adds a preset and leaves the one it started
    // from in place.
    EXPECT_EQ (library.size (), 6u);
    const auto found =
        std::find_if (library.begin (), library.end (), [] (const PresetInfo& p) { return p.name == "Warm Glass"; });
    ASSERT_NE (found, library.end ());
    EXPECT_EQ (found->bankId, juce::String (defaultUserBankId));
    EXPECT_FALSE (found->factory);
    EXPECT_EQ (found->category, rows[0].category) << "saved in the current category";

    // The same name, or nothing at all, saves nothing and puts the name back.
    label.setText ("Warm Glass", juce::sendNotificationSync);
    label.setText ("   ", juce::sendNotificationSync);
    EXPECT_EQ (loadPresetLibrary (*processor).size (), 6u);
    EXPECT_EQ (label.getText (), "Warm Glass");

    // Only the Main page edits the name.
    editor->navBar.browseButton->onClick ();
    EXPECT_FALSE (label.isEditableOnDoubleClick ());
}
} // namespace
} // namespace kelvo
