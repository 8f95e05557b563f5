// The editor reads the preset library and import files on threads of their
// own: Browse shows what is ready while the library is listed, user files the
// listing cannot show are told once with their reasons, and a large import
// leaves the message thread running, shows its progress and can be cancelled
// with the library untouched.

#include "PresetBrowserTestSupport.h"

#include "presets/PresetImportReader.h"
#include "presets/PresetValidation.h"
#include "ui/widgets/EditorDialog.h"

#include <atomic>
#include <cstdlib>
#include <map>

namespace kelvo
{
namespace
{
using namespace kelvo::test;


// Holds a thread that calls it until the test lets it go, or until that
// thread is asked to stop; tells the test where it stands.
struct Gate
{
    juce::WaitableEvent reached{true}, open{true};
    void hold ()
    {
        reached.signal ();
        while (!open.wait (5))
            if (juce::Thread::currentThreadShouldExit ())
                return;
    }
};

class EditorPresetLibraryWork : public ::testing::Test
{
protected:
    void SetUp () override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display";
        outside.createDirectory ();
        processor = makeProcessor (false);
    }
    void TearDown () override
    {
        editor.reset ();
        setPresetFileParseObserver ({});
        PresetImportReader::setEntryObserver ({});
        runMessageLoop (20);
        outside.deleteRecursively ();
    }

    EditorDialog* newestDialog ()
    {
        const auto dialogs = openDialogs (*editor);
        return dialogs.empty () ? nullptr : dynamic_cast<EditorDialog*> (dialogs.back ());
    }

    bool runUntil (const std::function<bool ()>& done, int milliseconds = 30000)
    {
        for (int waited = 0; waited < milliseconds && !done (); waited += 5)
            runMessageLoop (5);
        return done ();
    }

    FreshHome home;
    juce::File outside = juce::File::createTempFile ("offthread");
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};
} // namespace

TEST_F (EditorPresetLibraryWork, BrowseShowsWhatIsReadyWhileTheLibraryIsListed)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"Held Back", "Pads"}, {"Other", "Bass"}}));
    const juce::File heldFile (libraryPresetNamed (*processor, "Held Back").file);

    // A fresh processor without a kept listing reads every file; the listing
    // stops at one of them.
    ASSERT_TRUE (settingsFile ("Kelvo Vorrel-library-listing.xml").deleteFile ());
    processor = makeProcessor (false);
    Gate gate;
    setPresetFileParseObserver (
        [&gate, heldFile] (const juce::File& file)
        {
            if (file == heldFile && juce::Thread::getCurrentThread () != nullptr)
                gate.hold ();
        });
    useFMEditorForEveryProcessor ();
    writeSettingsFileAtomically (HelpTutorialView::helpSeenFile (), "1");
    editor.reset (dynamic_cast<FMEditor*> (processor->createEditor ()));
    ASSERT_NE (editor, nullptr);
    editor->setSize (726, 527);
    ASSERT_TRUE (gate.reached.wait (30000)) << "the editor lists its library from the start";

    // Browse answers at once with what is ready; the held file is not listed yet.
    editor->navBar.browseButton->onClick ();
    EXPECT_TRUE (editor->browsePage.isVisible ());
    EXPECT_FALSE (listedNames (*editor).contains ("Held Back"));
    EXPECT_TRUE (isPresetLibraryScanRunning (processor->getPresetLibraryCache ()));

    gate.open.signal ();
    ASSERT_TRUE (runUntil ([this] { return listedNames (*editor).size () == 2; }));
    EXPECT_TRUE (listedNames (*editor).contains ("Held Back"));
    EXPECT_TRUE (listedNames (*editor).contains ("Other"));
    EXPECT_FALSE (editor->presetListingWatch.isWatching ()) << "the watch ends with the listing";
}

TEST_F (EditorPresetLibraryWork, UnreadableUserPresetsAreToldOnceWithTheirReasons)
{
    ASSERT_TRUE (saveUserPresets (*processor, {{"Fine", "Pads"}}));
    const juce::File fine (libraryPresetNamed (*processor, "Fine").file);
    const auto folder = fine.getParentDirectory ();
    const auto text = fine.loadFileAsString ();
    folder.getChildFile ("cut.xml").replaceWithText (text.substring (0, text.length () / 2));
    ASSERT_TRUE (folder.getChildFile ("empty.xml").create ());
    juce::MemoryBlock large ((size_t)maximumPresetFileBytes + 10, true);
    folder.getChildFile ("large.xml").replaceWithData (large.getData (), large.getSize ());
    // A copy under another file name: the same IDs as "Fine", listed after it.
    ASSERT_TRUE (fine.copyFileTo (folder.getChildFile ("zz-copy.xml")));
    const auto before = libraryFiles ();

    editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    editor->setSize (726, 527);
    editor->toast.reset ();
    editor->navBar.browseButton->onClick ();
    EXPECT_EQ (listedNames (*editor), juce::StringArray ({"Fine"}));

    ASSERT_NE (editor->toast, nullptr);
    EXPECT_EQ (editor->toast->title, "Presets not shown");
    EXPECT_TRUE (editor->toast->message.startsWith ("4 user preset files could not be read")) << editor->toast->message;

    // The toast leads to the list: each file with its reason.
    ASSERT_TRUE (editor->toast->onClick != nullptr);
    editor->toast->onClick ();
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName (), "Presets not shown");
    const auto bankFolder = folder.getFileName ();
    for (const auto& [name, reason] : std::map<juce::String, juce::String>{{"cut.xml", "not well-formed"},
                                                                         {"empty.xml", "empty"},
                                                                         {"large.xml", "too large"},
                                                                         {"zz-copy.xml", "same ID as \"Fine\""}})
        EXPECT_TRUE (dialog->getMessageText ().contains (bankFolder + "/" + name + ": " + reason))
            << name << " in " << dialog->getMessageText ();
    answerDialog (*dialog, 0);

    // Told once: the next listing of the same files says nothing.
    editor->toast.reset ();
    editor->refreshPresetList ();
    EXPECT_EQ (editor->toast, nullptr);
    EXPECT_EQ (libraryFiles (), before) << "nothing is moved or changed";
}

TEST_F (EditorPresetLibraryWork, ALargeImportShowsProgressKeepsTheEditorRunningAndCancelsCleanly)
{
    juce::StringArray names;
    for (int i = 1; i <= 200; ++i)
        names.add ("Big " + juce::String (i));
    std::vector<const char*> pointers;
    for (const auto& n : names)
        pointers.push_back (n.toRawUTF8 ());
    juce::String bankId;
    const auto archive = makeBankArchive (*processor, outside, "Big Bank", pointers, false, bankId);
    editor = openEditor (*processor);
    ASSERT_NE (editor, nullptr);
    editor->setSize (726, 527);
    const auto before = libraryFiles ();

    // The read stops halfway through the archive until the test lets it go.
    Gate gate;
    std::atomic<int> total{0};
    PresetImportReader::setEntryObserver (
        [&gate, &total] (int done, int entries)
        {
            total.store (entries);
            if (done == 100)
                gate.hold ();
        });
    editor->importPresetFile (archive);
    EXPECT_EQ (newestDialog (), nullptr) << "no dialog before the read has gone on for a while";

    // While the read is held, the message thread keeps turning: the watch
    // ticks, the progress dialog comes up and shows how far the read is.
    const int ticksBefore = editor->presetImportWatch.ticks ();
    ASSERT_TRUE (runUntil ([&] { return gate.reached.wait (0); }));
    ASSERT_TRUE (runUntil (
        [this] { return newestDialog () != nullptr && newestDialog ()->getNoteText ().startsWith ("100 of"); }));
    auto* progress = newestDialog ();
    EXPECT_EQ (progress->getName (), "Reading import");
    EXPECT_EQ (progress->getNoteText (), "100 of " + juce::String (total.load ()) + " files read");
    EXPECT_EQ (dialogButtons (*progress), juce::StringArray ({"Cancel"}));
    EXPECT_GE (editor->presetImportWatch.ticks () - ticksBefore, 5) << "the editor is not frozen while it reads";
    EXPECT_FALSE (progress->getNoteArea ().isEmpty ());

    // Cancel: the read ends, no import dialog follows, nothing was written.
    answerDialog (*progress, presetImportCancelled);
    ASSERT_TRUE (runUntil ([this] { return editor->presetImportRead == nullptr; }));
    runMessageLoop (100);
    EXPECT_TRUE (openDialogs (*editor).empty ());
    ASSERT_NE (editor->toast, nullptr);
    EXPECT_EQ (editor->toast->title, "Import cancelled");
    EXPECT_EQ (libraryFiles (), before) << "the library is byte-identical";

    // Let go, the same archive reads to the end and asks as before.
    PresetImportReader::setEntryObserver ({});
    ASSERT_TRUE (importAndWait (*editor, archive));
    auto* dialog = newestDialog ();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName (), "Import user bank?");
    EXPECT_TRUE (dialog->getMessageText ().contains ("\nPads / Big 200")) << "every preset is listed";
    answerDialog (*dialog, 0);
    EXPECT_EQ (libraryFiles (), before);
}
} // namespace kelvo
