// The save-as overlay, the answers to each save result, renaming through the
// header, and the edit and delete dialogs, with what each leaves on disk.

#include "PresetBrowserTestSupport.h"

#include "presets/PresetFavourites.h"
#include "presets/PresetValidation.h"
#include "ui/presets/PresetSaveAsOverlay.h"

#include <chrono>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Types into a text field as a user would: its change handler runs.
void typeInto (juce::TextEditor& field, const juce::String& text)
{
    field.setText (text, true);
    // A JUCE text editor posts its change message instead of calling the handler at once, so the
    // captions and errors are up to date only after the loop has turned.
    runMessageLoop (10);
}

// The tests act through the editor's controls or by calling its methods, then compare three
// things: the dialog or toast shown, the processor's current preset and the library on disk.
// Answers to dialogs use 1 for the first button and 0 for the last one.
class EditorPresetDialogs : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // The dialogs are desktop windows until the editor takes them in.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display with a window manager (PresetDialogTestsUnderXvfb)";
        processor = makeProcessor (false);
    }

    // Presets that a test needs in the browser are saved before this call, so that the list built
    // at its end already has them.
    void open ()
    {
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (726, 527);
        editor->rebuildPresetList ();
    }

    // Makes the named library preset the current one, as a load would.
    void makeCurrent (const juce::String& name)
    {
        const auto p = libraryPresetNamed (*processor, name);
        // A name that the library does not have shows as an empty ID. Stopping here keeps such an
        // entry from becoming the current preset.
        ASSERT_TRUE (p.presetId.isNotEmpty ()) << name;
        processor->setCurrentPreset (p);
        editor->rebuildPresetList ();
    }

    // Looks only among the layer's children. A form that has left the layer counts as closed, even
    // while its deletion is still to come.
    PresetSaveAsOverlay* overlay ()
    {
        for (auto* child : editor->overlayLayer.getChildren ())
            if (auto* o = dynamic_cast<PresetSaveAsOverlay*> (child))
                return o;
        return nullptr;
    }

    // Gives null when no dialog is open, which some tests expect as the sign that a save went
    // through without a question.
    juce::AlertWindow* newestDialog ()
    {
        const auto dialogs = openDialogs (*editor);
        return dialogs.empty () ? nullptr : dialogs.back ();
    }

    juce::String toastTitle () const { return editor->toast != nullptr ? editor->toast->title : juce::String (); }
    juce::String toastMessage () const { return editor->toast != nullptr ? editor->toast->message : juce::String (); }

    // The comparison is exact, so two spellings that differ in case count as two names. Presets of
    // all banks are counted, factory ones included.
    int presetsNamed (const juce::String& name)
    {
        int n = 0;
        for (const auto& p : loadPresetLibrary (*processor))
            n += p.name == name ? 1 : 0;
        return n;
    }

    // The fixture has no TearDown, so this order does the cleaning up: members are destroyed from
    // the last to the first, the editor before its processor and the home folder at the end.
    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

TEST_F (EditorPresetDialogs, SaveAsOverlayCountsValidatesAndCancels)
{
    // No bank is given here, and the preset lands in the bank titled User, which the form then
    // offers as the current one.
    ASSERT_TRUE (saveUserPresets (*processor, {{"Start", "Pads"}}));
    open ();
    makeCurrent ("Start");
    editor->presetDetailCard->saveButton.triggerClick ();
    runMessageLoop (20);
    auto* form = overlay ();
    ASSERT_NE (form, nullptr);
    EXPECT_EQ (form->getBounds (), editor->overlayLayer.getLocalBounds ());
    EXPECT_EQ (form->title.getText (), "SAVE PRESET AS");
    EXPECT_EQ (form->categoryBox.getText (), "Pads") << "the current category";
    EXPECT_EQ (form->bankBox.getText (), "User") << "the current bank";

    // Six letters, a space and five letters make the 12 in the caption. The next text has 8
    // characters, but without its two leading spaces the count is 6.
    typeInto (form->nameEditor, "Twelve Chars");
    EXPECT_EQ (form->nameCaption.getText (), "NAME  12/64");
    typeInto (form->nameEditor, "  Padded");
    EXPECT_EQ (form->nameCaption.getText (), "NAME  6/64") << "the trimmed name counts";

    // The synchronous notification runs the form's change handler before the next line, so the new
    // bank field can be checked at once. The name is still valid at this point, so the error shown
    // is the bank's.
    form->bankBox.setSelectedId (form->newBankItemId (), juce::sendNotificationSync);
    EXPECT_TRUE (form->newBankEditor.isVisible ());
    EXPECT_EQ (form->bankCaption.getText (), "BANK  0/40");
    EXPECT_EQ (form->errorLabel.getText (), "Bank: Enter a name.");
    EXPECT_FALSE (form->saveButton->isEnabled ());
    // Calls the save step directly, since a disabled button would not pass a click on. The form
    // has to refuse by its own check.
    form->finish (true);
    EXPECT_EQ (overlay (), form) << "SAVE does nothing while the form is invalid";

    typeInto (form->nameEditor, "");
    EXPECT_EQ (form->errorLabel.getText (), "Name: Enter a name.") << "name errors come first";

    // A click on the backdrop while a menu is open leaves the form open.
    form->bankBox.showPopup ();
    runMessageLoop (20);
    // Whether the menu really opens depends on the window system, so the click is tried only when
    // it did. The point 2, 2 lies in the form's corner, on the backdrop.
    if (form->bankBox.isPopupActive ())
    {
        form->mouseDown (juce::MouseEvent (juce::Desktop::getInstance ().getMainMouseSource (), {2.0f, 2.0f}, {}, 1.0f,
                                           0.0f, 0.0f, 0.0f, 0.0f, form, form, juce::Time::getCurrentTime (),
                                           {2.0f, 2.0f}, juce::Time::getCurrentTime (), 1, false));
        EXPECT_EQ (overlay (), form);
        juce::PopupMenu::dismissAllActiveMenus ();
        runMessageLoop (20);
    }
    form->bankBox.hidePopup ();

    // Escape cancels: the form leaves at once and is deleted on a later turn.
    juce::Component::SafePointer<PresetSaveAsOverlay> watch (form);
    EXPECT_TRUE (form->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (overlay (), nullptr);
    runMessageLoop (20);
    EXPECT_EQ (watch.getComponent (), nullptr);
    EXPECT_EQ (presetsNamed ("Padded"), 0);

    // Escape while typing in the name cancels as well.
    editor->showSaveAsOverlay (false);
    form = overlay ();
    ASSERT_NE (form, nullptr);
    // The key goes to the text field here and not to the form. A JUCE text editor reports Escape
    // through a posted message, so the loop must turn before the form is gone.
    EXPECT_TRUE (form->nameEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    runMessageLoop (20);
    EXPECT_EQ (overlay (), nullptr);

    // A click on the backdrop cancels as well.
    editor->showSaveAsOverlay (false);
    form = overlay ();
    ASSERT_NE (form, nullptr);
    // The same click as before, now with no menu open, closes the form within the call.
    form->mouseDown (juce::MouseEvent (juce::Desktop::getInstance ().getMainMouseSource (), {2.0f, 2.0f}, {}, 1.0f,
                                       0.0f, 0.0f, 0.0f, 0.0f, form, form, juce::Time::getCurrentTime (), {2.0f, 2.0f},
                                       juce::Time::getCurrentTime (), 1, false));
    EXPECT_EQ (overlay (), nullptr);
}

TEST_F (EditorPresetDialogs, AnOverlayStillOpenIsDeletedWithTheEditor)
{
    open ();
    editor->showSaveAsOverlay (false);
    juce::Component::SafePointer<PresetSaveAsOverlay> watch (overlay ());
    ASSERT_NE (watch.getComponent (), nullptr);
    editor.reset ();
    // Gives a deletion that was put off to a later turn the chance to happen before the check.
    runMessageLoop (20);
    EXPECT_EQ (watch.getComponent (), nullptr);
}

TEST_F (EditorPresetDialogs, SaveThroughTheOverlayIntoANewBank)
{
    open ();
    // With no saved preset as the current one, this save cannot become a replacement and takes the
    // path for a new preset.
    makeCurrentSoundUnsaved (*processor);
    editor->showSaveAsOverlay (false);
    auto* form = overlay ();
    ASSERT_NE (form, nullptr);
    typeInto (form->nameEditor, "Fresh");
    form->categoryBox.setText ("Bass", juce::sendNotificationSync);
    // Choosing this entry makes the form take the bank's title from the extra field. The save
    // button is enabled once both that title and the preset name are valid.
    form->bankBox.setSelectedId (form->newBankItemId (), juce::sendNotificationSync);
    typeInto (form->newBankEditor, "My Bank");
    ASSERT_TRUE (form->saveButton->isEnabled ());
    form->saveButton->triggerClick ();
    runMessageLoop (30);

    EXPECT_EQ (overlay (), nullptr);
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Fresh");
    EXPECT_EQ (editor->presetDetailCard->detailsLabel.getText (), "BASS  /  MY BANK");
    EXPECT_EQ (editor->toast, nullptr) << "a save is silent";
    EXPECT_NE (buttonWithText (editor->bankButtons, "MY BANK"), nullptr);
}

// The player's own preset, edited and saved under its name in its bank, is
// offered for replacing; Replace puts the new sound into the same file.
TEST_F (EditorPresetDialogs, SavingYourOwnPresetUnderItsNameReplacesIt)
{
    auto* cutoff = processor->getParameter ("filterCutoff");
    ASSERT_NE (cutoff, nullptr);
    // The parameter takes normalised values, so the plain 30 is converted first. Both presets
    // below are saved with this cutoff, which the end of the test relies on.
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (30.0f));
    const juce::String bank = "0d1f6a52-3c4b-4e6f-9a1b-2c3d4e5f6a7b";
    ASSERT_TRUE (saveUserPresets (*processor, {{"Mine", "Pads", "My Bank", bank}, {"Other", "Bass"}}));
    open ();
    makeCurrent ("Mine");
    const auto before = libraryPresetNamed (*processor, "Mine");
    // Marked before the save so that the test can tell whether replacing the file keeps the mark,
    // which is held under the preset and bank IDs.
    ASSERT_TRUE (setPresetFavourite (before.presetId, before.bankId, true));
    const auto plainCutoff = [&] { return cutoff->convertFrom0to1 (cutoff->getValue ()); };
    const float edited = 72.0f;
    // The edit comes after the preset has become current, so the sound differs from the saved file
    // while the current preset is still Mine.
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (edited));

    // Changes nothing but the category: the name and bank are checked to come filled in from the
    // current preset, which is the condition for being asked to replace. The question is left open
    // for the caller to answer.
    const auto saveKeepingNameAndBank = [&] (const juce::String& category)
    {
        editor->presetDetailCard->saveButton.triggerClick ();
        runMessageLoop (20);
        auto* form = overlay ();
        EXPECT_NE (form, nullptr);
        if (form == nullptr)
            return;
        EXPECT_EQ (form->nameEditor.getText (), "Mine");
        EXPECT_EQ (form->bankBox.getText (), "My Bank");
        form->categoryBox.setText (category, juce::sendNotificationSync);
        form->saveButton->triggerClick ();
        runMessageLoop (30);
    };

    // Cancel leaves the file as it was.
    saveKeepingNameAndBank ("Pads");
    auto* ask = newestDialog ();
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->getName (), "Replace Preset?");
    EXPECT_EQ (ask->getDescription (), "Update this saved user preset with the current sound and metadata?");
    EXPECT_EQ (dialogButtons (*ask).joinIntoString (","), "Replace,Cancel");
    const auto untouched = juce::File (before.file).loadFileAsString ();
    answerDialog (*ask, 0);
    EXPECT_EQ (juce::File (before.file).loadFileAsString (), untouched);

    // Replace takes the new metadata too.
    saveKeepingNameAndBank ("Bass");
    ask = newestDialog ();
    ASSERT_NE (ask, nullptr);
    ASSERT_EQ (ask->getName (), "Replace Preset?");
    answerDialog (*ask, 1);
    EXPECT_EQ (presetsNamed ("Mine"), 1) << "no copy";
    const auto after = libraryPresetNamed (*processor, "Mine");
    // The same path and the same IDs show that the file was rewritten in place. A delete followed
    // by a new save would give other IDs and lose the favourite.
    EXPECT_EQ (after.file, before.file);
    EXPECT_EQ (after.presetId, before.presetId);
    EXPECT_EQ (after.bankId, bank);
    EXPECT_EQ (after.category, "Bass");
    EXPECT_TRUE (isPresetFavourite (after.presetId, after.bankId)) << "the favourite mark stays";
    EXPECT_EQ (processor->getCurrentPreset ().presetId.get (), before.presetId);

    // Another sound in between, then the replaced preset again: the edit is back.
    editor->startPresetLoad (libraryPresetNamed (*processor, "Other"));
    // Shows that the edited 72 has left the processor. Without this step the last check would find
    // the value that was still set and prove nothing about the file.
    ASSERT_NEAR (plainCutoff (), 30.0f, 0.1f) << "the other preset's cutoff";
    editor->startPresetLoad (libraryPresetNamed (*processor, "Mine"));
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Mine");
    EXPECT_NEAR (plainCutoff (), edited, 0.05f) << "the edit came back with the preset";
}

// Only the same name in the same bank of a saved user preset asks to replace;
// every other save from the overlay is a new preset, as before.
TEST_F (EditorPresetDialogs, OtherSavesOfAUserPresetMakeANewOne)
{
    const juce::String bank = "0d1f6a52-3c4b-4e6f-9a1b-2c3d4e5f6a7b";
    // Both presets share one bank ID, so the third case can type the name of a neighbour in the
    // same bank.
    ASSERT_TRUE (saveUserPresets (*processor, {{"Mine", "Pads", "My Bank", bank}, {"Twin", "Pads", "My Bank", bank}}));
    open ();

    struct Case
    {
        const char* current;
        const char* typedName;
        const char* bankTitle; // the bank chosen in the form
        const char* dialog;    // the question asked; empty: saved at once as a new preset
    };
    // The second case shows that a name counts as taken across banks. The third shows that a
    // matching name and bank are not enough for Replace: the match has to be the current preset
    // itself.
    const Case cases[] = {
        {"Mine", "Mine Again", "My Bank", ""},          // a new name in the same bank
        {"Mine", "Mine", "User", "Duplicate Name?"},    // the same name in another bank
        {"Twin", "Mine", "My Bank", "Duplicate Name?"}, // another preset's name
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.current) + " saved as " + c.typedName + " in " + c.bankTitle);
        makeCurrent (c.current);
        const auto original = libraryPresetNamed (*processor, c.current);
        const auto originalText = juce::File (original.file).loadFileAsString ();
        // Counted anew for each case, because a preset saved by one case stays in the library for
        // the next.
        const auto countBefore = presetsNamed (c.typedName);

        editor->showSaveAsOverlay (false);
        auto* form = overlay ();
        ASSERT_NE (form, nullptr);
        typeInto (form->nameEditor, c.typedName);
        // The item IDs are not known to the test, so the bank is found by its title. If no item
        // matches, the assertion below stops the case.
        for (int i = 0; i < form->bankBox.getNumItems (); ++i)
            if (form->bankBox.getItemText (i) == c.bankTitle)
                form->bankBox.setSelectedId (form->bankBox.getItemId (i), juce::sendNotificationSync);
        ASSERT_EQ (form->bankBox.getText (), c.bankTitle);
        form->finish (true);
        runMessageLoop (30);

        auto* ask = newestDialog ();
        if (juce::String (c.dialog).isEmpty ())
        {
            EXPECT_EQ (ask, nullptr);
            EXPECT_EQ (presetsNamed (c.typedName), countBefore + 1);
            // A different ID shows that a second preset was made and the current one was not
            // renamed.
            EXPECT_NE (libraryPresetNamed (*processor, c.typedName).presetId, original.presetId);
        }
        else
        {
            ASSERT_NE (ask, nullptr);
            EXPECT_EQ (ask->getName (), c.dialog);
            // Cancelling leaves the library as it was, so the next case starts from the same
            // presets.
            answerDialog (*ask, 0);
            EXPECT_EQ (presetsNamed (c.typedName), countBefore);
        }
        EXPECT_EQ (juce::File (original.file).loadFileAsString (), originalText) << "the preset itself is untouched";
    }
}

TEST_F (EditorPresetDialogs, EachRefusedSaveGivesItsAnswer)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"Taken", "Pads"}}));
    open ();

    // The factory bank is reserved.
    editor->saveCurrentSoundAsUserPreset ("Mine", "Pads", false, {}, "Factory", factoryBankId, {});
    EXPECT_EQ (toastTitle (), "Can't Save");
    EXPECT_EQ (toastMessage (),
               "Factory preset names and banks are reserved. Choose a different name and a user bank.");

    // A user name already used: asked, and "Create Copy" writes a second file.
    editor->saveCurrentSoundAsUserPreset ("taken ", "Pads", false, {}, "User", defaultUserBankId, {});
    auto* ask = newestDialog ();
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->getName (), "Duplicate Name?");
    EXPECT_EQ (ask->getDescription (),
               "A user preset already has this name. Create a separate preset with the same name?");
    EXPECT_EQ (dialogButtons (*ask).joinIntoString (","), "Create Copy,Cancel");
    answerDialog (*ask, 0);
    // Adds up both spellings because presetsNamed is exact. A copy written under the typed name
    // would make the sum 2.
    EXPECT_EQ (presetsNamed ("Taken") + presetsNamed ("taken"), 1) << "Cancel writes nothing";

    editor->saveCurrentSoundAsUserPreset ("Taken", "Pads", false, {}, "User", defaultUserBankId, {});
    ask = newestDialog ();
    ASSERT_NE (ask, nullptr);
    answerDialog (*ask, 1);
    EXPECT_EQ (presetsNamed ("Taken"), 2);

    // A bank folder that cannot be made: the write fails.
    const juce::String blockedBank = "3f2a1b4c-5d6e-4f70-8a9b-0c1d2e3f4a5b";
    // A bank's folder is named after its ID, so a plain file under that name stops the folder from
    // being made. This produces a write error without relying on permissions.
    ASSERT_TRUE (userPresetFolder ().getChildFile (blockedBank).replaceWithText ("not a folder"));
    editor->saveCurrentSoundAsUserPreset ("Blocked", "Pads", false, {}, "Blocked", blockedBank, {});
    auto* failed = newestDialog ();
    ASSERT_NE (failed, nullptr);
    EXPECT_EQ (failed->getName (), "Save Failed");
    EXPECT_EQ (failed->getDescription (),
               "The preset file could not be written. The previous preset was left unchanged.");
    EXPECT_EQ (dialogButtons (*failed).joinIntoString (","), "OK");
    // With OK as the only button, the answer is 0.
    answerDialog (*failed, 0);
    EXPECT_EQ (presetsNamed ("Blocked"), 0);
}

TEST_F (EditorPresetDialogs, RenamingThroughTheHeaderAnswersAsTheSaveDoes)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"Taken", "Pads"}, {"Current", "Bass"}}));
    open ();
    makeCurrent ("Current");
    auto& label = *editor->header.presetNameLabel;

    // The notification runs the rename before setText returns, so the dialog can be looked for
    // straight away.
    label.setText ("Taken", juce::sendNotificationSync);
    auto* ask = newestDialog ();
    ASSERT_NE (ask, nullptr) << "a taken name is asked about";
    EXPECT_EQ (ask->getName (), "Duplicate Name?");
    answerDialog (*ask, 0);

    // A slash is not accepted in a name. The header answers this with the same dialog as a failed
    // write, and the current preset keeps its name.
    label.setText ("Bad/Name", juce::sendNotificationSync);
    auto* failed = newestDialog ();
    ASSERT_NE (failed, nullptr);
    EXPECT_EQ (failed->getName (), "Save Failed");
    answerDialog (*failed, 0);
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Current");

    label.setText ("Renamed", juce::sendNotificationSync);
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Renamed");
    EXPECT_EQ (editor->toast, nullptr) << "success stays silent";
}

TEST_F (EditorPresetDialogs, DeleteAsksRemovesTheFileAndTheFavourite)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"X", "Pads", "My Bank", "0d1f6a52-3c4b-4e6f-9a1b-2c3d4e5f6a7b"}}));
    open ();
    makeCurrent ("X");
    // Copied before the delete, because the path and both IDs are needed afterwards, when the
    // library no longer has the preset.
    const auto x = libraryPresetNamed (*processor, "X");
    ASSERT_TRUE (setPresetFavourite (x.presetId, x.bankId, true));

    editor->presetDetailCard->deleteButton.triggerClick ();
    runMessageLoop (20);
    auto* ask = newestDialog ();
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->getName (), "Delete Preset?");
    EXPECT_EQ (ask->getDescription (), "Delete your preset \"X\" from Pads?") << "the category, not the bank";
    EXPECT_EQ (dialogButtons (*ask).joinIntoString (","), "Delete,Cancel");
    EXPECT_TRUE (editor->overlayLayer.getLocalBounds ().contains (ask->getBounds ())) << "inside the editor";
    answerDialog (*ask, 1);

    EXPECT_FALSE (juce::File (x.file).exists ());
    // The mark is looked up with the same pair of IDs that set it, so deleting the file has to
    // clear the mark as well.
    EXPECT_FALSE (isPresetFavourite (x.presetId, x.bankId));
    EXPECT_EQ (toastTitle (), "Preset deleted");
    EXPECT_EQ (toastMessage (), "X - Pads");
    // The card no longer treats the current sound as a saved preset, although the processor still
    // has its name.
    EXPECT_EQ (editor->presetDetailCard->detailsLabel.getText (), "UNSAVED");
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "X") << "the sound keeps playing";
}

TEST_F (EditorPresetDialogs, DeleteOfAMissingOrUncheckedPresetFailsAndTouchesNothing)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"Gone", "Pads"}, {"Keep", "Bass"}}));
    open ();
    makeCurrent ("Gone");
    // The file goes behind the editor's back, after the preset has become current, so the editor
    // still offers to delete it.
    ASSERT_TRUE (juce::File (libraryPresetNamed (*processor, "Gone").file).deleteFile ());
    editor->confirmDeleteCurrentPreset ();
    answerDialog (*newestDialog (), 1);
    EXPECT_EQ (toastTitle (), "Preset delete failed");
    EXPECT_EQ (toastMessage (), "Could not delete \"Gone\" from Pads.");

    // A current preset whose IDs came unchecked from a state blob.
    makeCurrent ("Keep");
    // Only the IDs are replaced; the name and the file path still belong to the real preset. The
    // delete has to fail all the same, so a correct path does not make up for IDs of the wrong
    // form.
    PresetInfo hostile = libraryPresetNamed (*processor, "Keep");
    hostile.presetId = "../x";
    hostile.bankId = "../x";
    processor->setCurrentPreset (hostile);

    // Decoys where a path built from the IDs would point.
    const auto user = userPresetFolder ();
    // The first path is what joining bank ID, preset ID and extension gives: ../x, then ../x.xml.
    // The others are where the name x.xml would lie in the preset folder and in its parent.
    const juce::File decoys[] = {user.getChildFile ("../x/../x.xml"), user.getChildFile ("x.xml"),
                                 user.getParentDirectory ().getChildFile ("x.xml")};
    for (const auto& d : decoys)
        ASSERT_TRUE (d.replaceWithText ("<PARAMETERS/>"));
    // Covers the whole home, because the decoys reach beyond the preset folder. Each entry joins
    // path and size, so a file that was added, removed or rewritten to another length changes the
    // list.
    juce::StringArray before;
    for (const auto& f : home.home.findChildFiles (juce::File::findFiles, true))
        before.add (f.getFullPathName () + "|" + juce::String (f.getSize ()));

    editor->confirmDeleteCurrentPreset ();
    answerDialog (*newestDialog (), 1);
    EXPECT_EQ (toastTitle (), "Preset delete failed");
    juce::StringArray after;
    for (const auto& f : home.home.findChildFiles (juce::File::findFiles, true))
        after.add (f.getFullPathName () + "|" + juce::String (f.getSize ()));
    EXPECT_EQ (after, before) << "nothing deleted, nothing written";
}

TEST_F (EditorPresetDialogs, EditRewritesTheSameFileOrDoesNothing)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"X", "Pads"}}));
    open ();
    makeCurrent ("X");
    // Kept from before both edits, since the path and ID are compared after the preset has its new
    // name.
    const auto before = libraryPresetNamed (*processor, "X");

    // A cleared name: nothing, no toast.
    editor->presetDetailCard->editButton.triggerClick ();
    runMessageLoop (20);
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName (), "Edit Preset");
    ASSERT_NE (dialog->getTextEditor ("name"), nullptr);
    EXPECT_EQ (dialog->getTextEditor ("name")->getText (), "X");
    ASSERT_NE (dialog->getComboBoxComponent ("category"), nullptr);
    EXPECT_EQ (dialog->getComboBoxComponent ("category")->getText (), "Pads");
    // Three spaces trim to nothing, so this counts as an empty name. The dialog is then accepted,
    // not cancelled, to show that the edit itself does nothing.
    dialog->getTextEditor ("name")->setText ("   ");
    answerDialog (*dialog, 1);
    EXPECT_EQ (editor->toast, nullptr);
    EXPECT_EQ (libraryPresetNamed (*processor, "X").file, before.file);

    editor->showEditPresetDialog ();
    dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Y");
    answerDialog (*dialog, 1);
    EXPECT_EQ (toastTitle (), "Preset updated");
    EXPECT_EQ (toastMessage (), "Pads / Y");
    const auto after = libraryPresetNamed (*processor, "Y");
    // Editing changes the name stored in the file but does not move the file to a path made from
    // the new name.
    EXPECT_EQ (after.file, before.file) << "the same file keeps its name and folder";
    EXPECT_EQ (after.presetId, before.presetId);
    EXPECT_EQ (presetsNamed ("X"), 0);
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Y");
    EXPECT_EQ (editor->presetDetailCard->nameLabel.getText (), "Y");
}

TEST_F (EditorPresetDialogs, SavingRenamingAndEditingParseOnlyTheWrittenFile)
{
    // The strings have a vector of their own that is complete before the first c_str is taken. The
    // pointers handed on below then stay valid until the presets are saved.
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back ("Library " + std::to_string (i));
    std::vector<SavedPreset> many;
    for (const auto& n : names)
        many.push_back ({n.c_str (), many.size () % 2 == 0 ? "Pads" : "Bass"});
    ASSERT_TRUE (saveUserPresets (*processor, many));
    open ();
    makeCurrentSoundUnsaved (*processor);
    // Reads the library before the observer is set, so the first parse of the 50 files is not
    // counted against the save.
    editor->rebuildPresetList ();

    juce::Array<juce::File> parsed;
    setPresetFileParseObserver ([&parsed] (const juce::File& f) { parsed.add (f); });
    // Every file parsed is the written one or its temporary sibling.
    const auto onlyTheWritten = [&parsed] (const juce::String& writtenPath)
    {
        const juce::File written (writtenPath);
        for (const auto& f : parsed)
            if (f != written && !(f.getParentDirectory () == written.getParentDirectory () &&
                                  f.getFileName ().startsWith (written.getFileNameWithoutExtension ())))
                return ::testing::AssertionFailure () << "parsed " << f.getFullPathName ();
        return parsed.isEmpty () ? ::testing::AssertionFailure () << "nothing parsed" : ::testing::AssertionSuccess ();
    };

    // A save through the overlay.
    editor->showSaveAsOverlay (false);
    auto* form = overlay ();
    ASSERT_NE (form, nullptr);
    typeInto (form->nameEditor, "Timed");
    const auto start = std::chrono::steady_clock::now ();
    form->finish (true);
    // The time is printed for information and not checked. What the test relies on is the list of
    // parsed files, which does not vary with the speed of the machine.
    const auto took = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now () - start).count ();
    std::printf ("one save through the overlay with 50 presets: %.1f ms\n", took);
    // The lookup comes before the check, so any file it parsed would be in the list as well.
    // Finding the new preset must therefore not read the other 50 again.
    const auto saved = libraryPresetNamed (*processor, "Timed");
    EXPECT_TRUE (onlyTheWritten (saved.file));

    parsed.clear ();
    editor->rebuildPresetList ();
    EXPECT_TRUE (parsed.isEmpty ()) << "a rebuild after the save parses nothing";

    // A rename through the header.
    parsed.clear ();
    editor->header.presetNameLabel->setText ("Renamed Copy", juce::sendNotificationSync);
    const auto renamed = libraryPresetNamed (*processor, "Renamed Copy");
    ASSERT_TRUE (renamed.presetId.isNotEmpty ());
    EXPECT_TRUE (onlyTheWritten (renamed.file));

    // An edit.
    parsed.clear ();
    editor->showEditPresetDialog ();
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Edited");
    answerDialog (*dialog, 1);
    EXPECT_EQ (toastTitle (), "Preset updated");
    // The path found after the rename still applies, because an edit keeps the file where it is.
    EXPECT_TRUE (onlyTheWritten (renamed.file));

    parsed.clear ();
    editor->rebuildPresetList ();
    EXPECT_TRUE (parsed.isEmpty ());
    // The observer refers to the local list, so it is taken out before that list goes out of
    // scope.
    setPresetFileParseObserver (nullptr);
}
} // namespace
} // namespace kelvo
