// Importing bank archives and preset files through the "Import user bank?"
// dialog, exporting the selected bank or the current preset, the one chooser
// the editor keeps, and a bank carried from one home folder to another.

#include "PresetBrowserTestSupport.h"

#include "presets/PresetTransfer.h"

#include <map>
#include <unistd.h>

namespace kelvo
{
namespace
{
using namespace kelvo::test;


// The choosers that are open: JUCE's own dialog boxes, by title, on the
// desktop or inside the component that parents them.
void collectChoosers (juce::Component& c, juce::StringArray& titles)
{
    // A match does not end the walk: the children are searched whether or not the component is a
    // box itself. A box that exists but is hidden is not counted.
    if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (&c))
        if (box->isVisible ())
            titles.add (box->getName ());
    for (auto* child : c.getChildren ())
        collectChoosers (*child, titles);
}

// Gives the titles of the visible choosers, first from the desktop windows and then from inside
// the parent. The parent is left out of the desktop pass, so if it is a desktop window itself, a
// chooser inside it is still listed once and not twice. With a null parent only the desktop is
// searched.
juce::StringArray openChoosers (juce::Component* parent)
{
    juce::StringArray titles;
    auto& desktop = juce::Desktop::getInstance ();
    for (int i = 0; i < desktop.getNumComponents (); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c != parent)
            collectChoosers (*c, titles);
    if (parent != nullptr)
        collectChoosers (*parent, titles);
    return titles;
}

class EditorPresetDialogsImportAndExport : public ::testing::Test
{
protected:
    // The skip returns from this method, so without a display no folder is made and the processor
    // stays null. GoogleTest still calls TearDown after a skip, which is why TearDown must cope
    // with an editor that was never opened.
    void SetUp () override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display with a window manager (PresetDialogTestsUnderXvfb)";
        // createTempFile only picks an unused name; the folder itself is made here. It stands for
        // places outside the library, such as the user's own backup folder.
        outside.createDirectory ();
        processor = makeProcessor (false);
    }
    // The editor goes while its processor still exists. The loop then turns briefly so that work
    // posted during the deletion can run before the folder is removed.
    void TearDown () override
    {
        editor.reset ();
        runMessageLoop (20);
        outside.deleteRecursively ();
    }

    // Works on the processor the fixture holds at the time, so a test can replace the processor
    // and call this again. Tests prepare their banks and presets first, so that the list built
    // here already has them.
    void open ()
    {
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (726, 527);
        editor->rebuildPresetList ();
    }

    // With keep true the presets stay in the library, so a later import meets a bank it knows;
    // with keep false the import finds a new bank. bankId is an output: it receives the ID that
    // the archive carries.
    juce::File makeBankArchive (const juce::String& title, const std::vector<const char*>& names, bool keep,
                                juce::String& bankId)
    {
        return test::makeBankArchive (*processor, outside, title, names, keep, bankId);
    }

    // Takes the last entry of the open dialogs as the newest and gives null when none is open.
    // Tests fetch it again after each answer, because an answered dialog is finished with.
    juce::AlertWindow* newestDialog ()
    {
        const auto dialogs = openDialogs (*editor);
        return dialogs.empty () ? nullptr : dialogs.back ();
    }

    // An empty text stands for no toast. Tests that need to know that no toast was shown compare
    // the pointer with null instead.
    juce::String toastTitle () const { return editor->toast != nullptr ? editor->toast->title : juce::String (); }
    juce::String toastMessage () const { return editor->toast != nullptr ? editor->toast->message : juce::String (); }
    juce::String soundDump () { return processor->copyCombinedState ().toXmlString (); }

    // Reads the library through loadPresetLibrary rather than the editor's own list, so it reports
    // what an import stored and not what the browser happens to show.
    std::vector<PresetInfo> userPresetsOfBank (const juce::String& bankId)
    {
        std::vector<PresetInfo> found;
        for (const auto& p : loadPresetLibrary (*processor))
            if (!p.factory && p.bankId == bankId)
                found.push_back (p);
        return found;
    }

    // Members are destroyed in reverse order, so the editor goes before the processor and the home
    // folder goes last. Keep this order when adding members.
    FreshHome home;
    juce::File outside = juce::File::createTempFile ("transfer");
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};
} // namespace

TEST_F (EditorPresetDialogsImportAndExport, ANewBankIsImportedWithoutTouchingTheSound)
{
    juce::String bankId;
    const auto archive = makeBankArchive ("Trio", {"One", "Two", "Three"}, false, bankId);
    open ();
    // Both snapshots are taken after the editor has opened, so that anything opening might change
    // is not put down to the import.
    const auto before = libraryFiles ();
    const auto sound = soundDump ();

    // Cancel first: nothing changes.
    ASSERT_TRUE (importAndWait (*editor, archive));
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    // The answer 0 stands for Cancel; 1 and 2 stand for the first and second button of the list
    // that dialogButtons gives.
    answerDialog (*dialog, 0);
    EXPECT_EQ (libraryFiles (), before);
    EXPECT_TRUE (openDialogs (*editor).empty ());

    ASSERT_TRUE (importAndWait (*editor, archive));
    dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName (), "Import user bank?");
    EXPECT_EQ (dialogButtons (*dialog), juce::StringArray ({"Import", "Cancel"}));
    EXPECT_TRUE (dialog->getDescription ().startsWith ("Trio\n3 presets\n"));
    // The leading line break ties each match to the start of a line, so a name found in the middle
    // of other text would not pass.
    for (const auto* name : {"One", "Two", "Three"})
        EXPECT_TRUE (dialog->getDescription ().contains (juce::String ("\nPads / ") + name)) << name;
    EXPECT_FALSE (dialog->getDescription ().contains ("Existing bank"));

    answerDialog (*dialog, 1);
    EXPECT_EQ (userPresetsOfBank (bankId).size (), 3u);
    EXPECT_EQ (editor->selectedBankId, bankId);
    // The bank is titled Trio, but its button shows the title in capitals.
    EXPECT_EQ (buttonTexts (editor->bankButtons).contains ("TRIO"), true);
    EXPECT_EQ (toastTitle (), "Imported");
    EXPECT_EQ (toastMessage (), "3 user presets. Current sound unchanged.");
    EXPECT_EQ (soundDump (), sound);
    // Importing selects the new bank in the browser without loading a preset from it, so the
    // current preset is still the initial one.
    EXPECT_EQ (processor->getCurrentPreset ().name.get (), "Init");
}

TEST_F (EditorPresetDialogsImportAndExport, AKnownBankIsUpdatedInPlaceOrImportedAsACopy)
{
    juce::String bankId;
    const auto archive = makeBankArchive ("Trio", {"One", "Two", "Three"}, true, bankId);
    open ();
    // Taken before the local edit below, so the comparison after the update asks for the library
    // as it was before that edit, not merely as it was before the import.
    const auto original = libraryFiles ();
    const auto originals = userPresetsOfBank (bankId);
    ASSERT_EQ (originals.size (), 3u);

    // A local edit that the update is to replace.
    ASSERT_TRUE (rewritePresetAttribute (originals[0].file, "description", "edited here"));

    ASSERT_TRUE (importAndWait (*editor, archive));
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialogButtons (*dialog), juce::StringArray ({"Update bank", "Import separately", "Cancel"}));
    EXPECT_TRUE (dialog->getDescription ().endsWith ("\n\nExisting bank: 3 matching preset IDs. Update replaces those "
                                                 "presets, including local edits. Other presets remain."));
    answerDialog (*dialog, 1);
    EXPECT_EQ (toastTitle (), "Imported");
    EXPECT_EQ (libraryFiles (), original) << "the three files as the archive has them, in their places";

    // The same archive is offered a second time. The update kept the bank's ID, so the
    // three-button question comes up again and its second answer can be tried.
    ASSERT_TRUE (importAndWait (*editor, archive));
    dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    answerDialog (*dialog, 2);
    EXPECT_EQ (toastMessage (), "3 user presets. Current sound unchanged.");
    // The separate import selects the bank it made, which is how the test learns the new ID. New
    // bank and preset IDs are what let the copies stand beside the originals.
    const auto copyBank = editor->selectedBankId;
    EXPECT_NE (copyBank, bankId);
    const auto copies = userPresetsOfBank (copyBank);
    ASSERT_EQ (copies.size (), 3u);
    for (const auto& copy : copies)
    {
        EXPECT_EQ (copy.bank, "Trio (Copy)");
        for (const auto& o : originals)
            EXPECT_NE (copy.presetId, o.presetId);
    }
    EXPECT_EQ (userPresetsOfBank (bankId).size (), 3u) << "the first bank is left as it was";
    // Counts over all banks: 3 originals and 3 copies make 6. The two counts per bank would not
    // notice a preset that had landed in some third bank.
    int userPresets = 0;
    for (const auto& p : loadPresetLibrary (*processor))
        userPresets += p.factory ? 0 : 1;
    EXPECT_EQ (userPresets, 6);
}

TEST_F (EditorPresetDialogsImportAndExport, RefusedFilesEndInTheirToastWithNoDialogAndNothingChanged)
{
    juce::String bankId;
    const auto archive = makeBankArchive ("Keep", {"Kept"}, true, bankId);

    // A single preset file that claims the factory bank.
    PresetExportFiles files;
    // The export below is called with false, which means the current preset and not a bank, so a
    // saved user preset has to be current first. That is why the archive was made with keep true.
    processor->setCurrentPreset (userPresetsOfBank (bankId).front ());
    ASSERT_TRUE (kelvo::exportUserPresets (*processor, false, {}, files).ready);
    // A copy of a genuine export in which only the bank ID is changed, so the refusal must come
    // from the claimed ID and not from a malformed file.
    const auto factoryClaim = outside.getChildFile ("factory.xml");
    ASSERT_TRUE (files.getFile ().copyFileTo (factoryClaim));
    ASSERT_TRUE (rewritePresetAttribute (factoryClaim.getFullPathName (), "bankId", factoryBankId));

    const auto notAnArchive = outside.getChildFile ("broken.zip");
    ASSERT_TRUE (notAnArchive.replaceWithText ("this is no archive"));
    open ();
    const auto before = libraryFiles ();
    const auto sound = soundDump ();

    // Besides the factory claim, the cases are a path with no file, a folder given in place of a
    // file, and plain text under an archive's name.
    const struct
    {
        juce::File file;
        const char* title;
        const char* message; // nullptr: the reader's own text
    } cases[] = {
        {factoryClaim, "Import blocked", "Factory bank identities are protected."},
        {outside.getChildFile ("missing.zip"), "Import failed", "Could not read selected file."},
        {outside, "Import failed", "Could not read selected file."},
        {notAnArchive, "Import failed", nullptr},
    };
    for (const auto& c : cases)
    {
        // The second and third cases expect the same title and message. Without this reset the
        // third would pass on the toast left by the second.
        editor->toast.reset ();
        ASSERT_TRUE (importAndWait (*editor, c.file));
        for (auto* d : openDialogs (*editor))
            ADD_FAILURE () << c.file.getFileName () << ": dialog " << d->getName () << ": " << d->getDescription ();
        EXPECT_EQ (toastTitle (), c.title) << c.file.getFileName ();
        if (c.message != nullptr)
            EXPECT_EQ (toastMessage (), c.message);
        else
            EXPECT_TRUE (toastMessage ().isNotEmpty () && toastMessage () != "Could not read selected file.");
        EXPECT_EQ (libraryFiles (), before);
    }
    EXPECT_EQ (soundDump (), sound);

    // No file chosen: nothing at all.
    editor->toast.reset ();
    // An empty File is what a JUCE chooser returns when the user cancels it.
    ASSERT_TRUE (importAndWait (*editor, juce::File ()));
    EXPECT_EQ (editor->toast, nullptr);
    EXPECT_TRUE (openDialogs (*editor).empty ());
    // The archive lies in the folder that one case passed as the file to import, so this also
    // shows that the folder's content was left in place.
    EXPECT_TRUE (archive.existsAsFile ());
}

TEST_F (EditorPresetDialogsImportAndExport, ExportWritesFirstThenCopiesToTheChosenPlace)
{
    juce::String bankId;
    makeBankArchive ("Set", {"Alpha", "Beta"}, true, bankId);
    open ();

    // No bank selected: nothing happens.
    editor->selectedBankId = {};
    // The argument true exports the selected bank and false the current preset. With no bank
    // selected the call ends before it shows a toast or makes a chooser.
    editor->exportUserPresets (true);
    EXPECT_EQ (editor->toast, nullptr);
    EXPECT_EQ (editor->fileChooser, nullptr);

    // The current sound is no saved user preset.
    makeCurrentSoundUnsaved (*processor);
    editor->exportUserPresets (false);
    EXPECT_EQ (toastTitle (), "Export failed");
    EXPECT_EQ (toastMessage (), "No saved user presets to export.");
    EXPECT_EQ (editor->fileChooser, nullptr);

    // Clears the failure toast from the step above; otherwise the check below that a bank export
    // shows no toast yet would fail.
    editor->toast.reset ();
    editor->selectedBankId = bankId;
    editor->exportUserPresets (true);
    runMessageLoop (30);
    ASSERT_NE (editor->fileChooser, nullptr);
    EXPECT_EQ (openChoosers (editor.get ()), juce::StringArray ({"Export user presets"}));
    const auto written = editor->presetExportFiles.getFile ();
    EXPECT_EQ (written.getFileName (), "Set.zip");
    ASSERT_TRUE (written.existsAsFile ()) << "written before the user is asked";
    EXPECT_EQ (editor->toast, nullptr);

    // A cancelled chooser writes nothing.
    editor->exportUserPresetsTo (juce::File ());
    EXPECT_EQ (editor->toast, nullptr);
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "only the archive";

    // An existing file is asked about in the editor's own dialog; Cancel keeps it.
    const auto chosen = outside.getChildFile ("backup.zip");
    ASSERT_TRUE (chosen.replaceWithText ("an older backup"));
    editor->exportUserPresetsTo (chosen);
    // The cast gives null for a missing dialog and also for an alert window of another class, so
    // the assertion checks that this is the editor's own dialog.
    auto* ask = dynamic_cast<EditorDialog*> (newestDialog ());
    ASSERT_NE (ask, nullptr);
    EXPECT_EQ (ask->getName (), "Replace file?");
    EXPECT_TRUE (ask->getMessageText ().startsWith ("backup.zip already exists in " + outside.getFullPathName ()));
    EXPECT_EQ (dialogButtons (*ask).joinIntoString (","), "Replace,Cancel");
    answerDialog (*ask, 0);
    EXPECT_EQ (chosen.loadFileAsString (), "an older backup");
    EXPECT_EQ (editor->toast, nullptr);

    // Cancelling the question did not use up the export: the file written earlier is still there
    // and can be sent to the same place again.
    editor->exportUserPresetsTo (chosen);
    ask = dynamic_cast<EditorDialog*> (newestDialog ());
    ASSERT_NE (ask, nullptr);
    answerDialog (*ask, 1);
    EXPECT_EQ (toastTitle (), "Exported");
    EXPECT_EQ (toastMessage (), "backup.zip");
    juce::MemoryBlock a, b;
    written.loadFileAsData (a);
    chosen.loadFileAsData (b);
    EXPECT_EQ (a, b);

    // A place that cannot take the file: a folder stands where the file would go.
    const auto blocked = outside.getChildFile ("blocked");
    // Creating inside.txt also creates its parent folders, which makes Set.zip a folder. Having
    // something in it lets the listing show whether the failed export emptied or replaced it.
    ASSERT_TRUE (blocked.getChildFile ("Set.zip").getChildFile ("inside.txt").create ());
    // Lists the tree by relative path, here Set.zip and Set.zip/inside.txt, so a temporary file
    // left beside the target would show as well. Sorting removes any dependence on the order in
    // which the search finds the files.
    const auto listing = [&blocked]
    {
        juce::StringArray names;
        for (const auto& f : blocked.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (f.getRelativePathFrom (blocked));
        names.sort (false);
        return names;
    };
    const auto blockedBefore = listing ();
    editor->exportUserPresetsTo (blocked.getChildFile ("Set.zip"));
    EXPECT_EQ (toastTitle (), "Export failed");
    EXPECT_EQ (toastMessage (), "Could not write the selected file.");
    EXPECT_EQ (listing (), blockedBefore);

    // A read-only folder, where the account honours permissions.
    if (::geteuid () != 0)
    {
        const auto readOnly = outside.getChildFile ("read-only");
        ASSERT_TRUE (readOnly.createDirectory ());
        ASSERT_TRUE (readOnly.setReadOnly (true, false));
        editor->exportUserPresetsTo (readOnly.getChildFile ("Set.zip"));
        EXPECT_EQ (toastMessage (), "Could not write the selected file.");
        EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        // Write permission is given back so that TearDown meets no read-only folder when it
        // deletes the tree.
        readOnly.setReadOnly (false, false);
    }

    // The current user preset as a single file; the previous export is removed.
    processor->setCurrentPreset (userPresetsOfBank (bankId).front ());
    editor->exportUserPresets (false);
    EXPECT_FALSE (written.exists ()) << "the previous export goes when the next one starts";
    EXPECT_EQ (editor->presetExportFiles.getFile ().getFileName (),
               processor->getCurrentPreset ().name.get () + ".xml");
    EXPECT_EQ (openChoosers (editor.get ()), juce::StringArray ({"Export user presets"}));
}

TEST_F (EditorPresetDialogsImportAndExport, OneChooserAtATimeAndADialogDiesWithTheEditor)
{
    juce::String bankId;
    const auto archive = makeBankArchive ("Solo", {"Only"}, false, bankId);
    // Gives the export something to work on. Its bank gets a random ID, so the test finds that ID
    // again by looking up the preset.
    ASSERT_TRUE (saveUserPresets (*processor, {{"Mine", "Keys", "Own", juce::Uuid ().toDashedString ()}}));
    open ();
    editor->selectedBankId = libraryPresetNamed (*processor, "Mine").bankId;

    editor->exportUserPresets (true);
    runMessageLoop (30);
    EXPECT_EQ (openChoosers (editor.get ()), juce::StringArray ({"Export user presets"}));
    // Both choosers live in the editor's single fileChooser pointer, so launching the import
    // replaces the export chooser. Resetting that pointer further down closes whichever one is
    // open.
    editor->launchImportChooser ();
    runMessageLoop (30);
    EXPECT_EQ (openChoosers (editor.get ()), juce::StringArray ({"Import user bank (ZIP) or preset (XML)"}))
        << "the export chooser was deleted";
    editor->fileChooser.reset ();
    runMessageLoop (30);
    EXPECT_TRUE (openChoosers (editor.get ()).isEmpty ());

    const auto before = libraryFiles ();
    ASSERT_TRUE (importAndWait (*editor, archive));
    ASSERT_NE (newestDialog (), nullptr);
    // A SafePointer turns null when its component is deleted, so it can be asked after the editor
    // has gone, when a plain pointer could not.
    juce::Component::SafePointer<juce::Component> dialog (newestDialog ());
    editor.reset ();
    runMessageLoop (50);
    EXPECT_EQ (dialog.getComponent (), nullptr) << "deleted with the editor";
    EXPECT_EQ (libraryFiles (), before) << "its callback did not import";
}

TEST_F (EditorPresetDialogsImportAndExport, ABankCarriedToAnotherHomeLoadsTheSameSound)
{
    const auto carried = outside.getChildFile ("carried.zip");
    juce::String relativePath, presetId, bankId;
    // Plain copies kept outside both homes' objects, because the first editor and processor are
    // destroyed before these values are compared.
    std::map<juce::String, float> soundAtHome;

    // Stores normalised values, from 0 to 1, under their parameter IDs, so two processors can be
    // compared without relying on the order of their parameters.
    const auto dump = [] (FMProcessor& p)
    {
        std::map<juce::String, float> values;
        for (auto* parameter : p.getParameters ())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID ()] = ranged->getValue ();
        return values;
    };
    // Relies on the preset list and the row buttons running in parallel: button i loads preset i.
    // It calls the click handler directly and returns false when no row has the name.
    const auto loadFromBrowser = [] (FMEditor& e, const juce::String& name)
    {
        for (size_t i = 0; i < e.libraryPresets.size (); ++i)
            if (e.libraryPresets[i].name == name)
            {
                e.presetRowButtons[i]->onClick ();
                return true;
            }
        return false;
    };

    // Home A: a new bank with one preset, exported.
    processor->getParameter ("filterCutoff")->setValueNotifyingHost (0.3f);
    processor->getParameter ("drive")->setValueNotifyingHost (0.7f);
    ASSERT_TRUE (saveUserPresets (*processor, {{"Warm Pad", "Pads", "My Bank", juce::Uuid ().toDashedString ()}}));
    const auto saved = libraryPresetNamed (*processor, "Warm Pad");
    relativePath = juce::File (saved.file).getRelativePathFrom (userPresetFolder ());
    presetId = saved.presetId;
    bankId = saved.bankId;
    open ();
    editor->selectedBankId = bankId;
    editor->exportUserPresets (true);
    // The file does not exist yet, so no question about replacing it comes up and the export
    // finishes within this call.
    editor->exportUserPresetsTo (carried);
    ASSERT_EQ (toastTitle (), "Exported");
    // The reference sound is read after loading the preset back, not from the values set by hand.
    // Both sides of the later comparison have then gone through a preset file.
    makeCurrentSoundUnsaved (*processor);
    ASSERT_TRUE (loadFromBrowser (*editor, "Warm Pad"));
    soundAtHome = dump (*processor);
    editor.reset ();
    processor.reset ();

    // Home B: another user on another machine.
    FreshHome second;
    processor = makeProcessor (false);
    open ();
    ASSERT_TRUE (libraryFiles ().empty ());
    ASSERT_TRUE (importAndWait (*editor, carried));
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    // This home has never held the bank, so the dialog offers a plain import and no update.
    EXPECT_EQ (dialogButtons (*dialog), juce::StringArray ({"Import", "Cancel"}));
    answerDialog (*dialog, 1);

    const auto arrived = libraryPresetNamed (*processor, "Warm Pad");
    EXPECT_EQ (juce::File (arrived.file).getRelativePathFrom (userPresetFolder ()), relativePath);
    EXPECT_EQ (arrived.presetId, presetId);
    EXPECT_EQ (arrived.bankId, bankId);
    EXPECT_EQ (editor->selectedBankId, bankId);
    EXPECT_TRUE (buttonTexts (editor->bankButtons).contains ("MY BANK"));

    ASSERT_TRUE (loadFromBrowser (*editor, "Warm Pad"));
    const auto soundHere = dump (*processor);
    // Equal sizes come first because the lookup with at below throws when an ID is missing.
    ASSERT_EQ (soundHere.size (), soundAtHome.size ());
    int compared = 0;
    for (const auto& [id, value] : soundAtHome)
    {
        // The output level and the MIDI channel belong to the player, not to the sound.
        if (id == "volumeDb" || id == "midiChannel")
            continue;
        EXPECT_FLOAT_EQ (soundHere.at (id), value) << id;
        ++compared;
    }
    // Guards against a loop that passes because it compared next to nothing.
    EXPECT_GT (compared, 100);
    // Two equal dumps could still both be wrong, so one value is also checked against the number
    // set at the start.
    EXPECT_NEAR (soundHere.at ("drive"), 0.7f, 1e-6);

    // The second home is a local and goes at the end of this body, before TearDown runs. The
    // editor and processor are therefore deleted here, while their home still exists.
    editor.reset ();
    processor.reset ();
}
} // namespace kelvo
