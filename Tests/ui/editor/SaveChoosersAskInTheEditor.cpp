// The two save choosers (RECORD's destination and the bank export) given the
// name of a file that is already there: the chooser itself asks nothing, no
// stock alert of the framework appears anywhere, and the question is the
// editor's own dialog, inside the editor, naming the file; Cancel keeps it.
// Run with a window manager (SaveChooserTestsUnderXvfb): the choosers are
// desktop windows.

#include "../presets/PresetBrowserTestSupport.h"

#include "ui/widgets/ChooserFolders.h"

#include <cstdlib>

namespace kelvo
{
namespace
{
using namespace kelvo::test;

// Adds the component itself if it has the type, then goes down through its children, so a parent
// comes before its parts. The pointers are borrowed: once the message loop runs again, a window
// may be gone and its pointer with it.
template <typename Type> void collectAll (juce::Component& c, std::vector<Type*>& found)
{
    if (auto* t = dynamic_cast<Type*> (&c))
        found.push_back (t);
    for (auto* child : c.getChildren ())
        collectAll (*child, found);
}

// Every component of the type, on the desktop or inside the editor.
template <typename Type> std::vector<Type*> everywhere (juce::Component& editor)
{
    // The editor can be a desktop window itself. It is left out of the loop and searched once
    // afterwards, so nothing in it is found twice.
    std::vector<Type*> found;
    auto& desktop = juce::Desktop::getInstance ();
    for (int i = 0; i < desktop.getNumComponents (); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c != &editor)
            collectAll (*c, found);
    collectAll (editor, found);
    return found;
}

// Alert windows that are not the editor's own dialogs.
std::vector<juce::AlertWindow*> stockAlerts (juce::Component& editor)
{
    std::vector<juce::AlertWindow*> stock;
    // The editor's dialogs are alert windows too, so the type alone doesn't tell them apart;
    // whatever is visible and not an EditorDialog counts as stock.
    for (auto* w : everywhere<juce::AlertWindow> (editor))
        if (dynamic_cast<EditorDialog*> (w) == nullptr && w->isVisible ())
            stock.push_back (w);
    return stock;
}

class SaveChoosersAskInTheEditor : public ::testing::Test
{
protected:
    void SetUp () override
    {
        // A skip in SetUp leaves out the test body, but GoogleTest still runs TearDown, which is
        // why that checks editor and processor for null.
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP () << "needs a display with a window manager (SaveChooserTestsUnderXvfb)";
        ASSERT_TRUE (ignoreXErrors ());
    }
    void TearDown () override
    {
        // The order matters: the editor leaves the desktop and is destroyed first, as it works on
        // the processor. The message loop then handles what is still queued, the recorder is
        // stopped, and the processor goes last.
        if (editor != nullptr && editor->isOnDesktop ())
            editor->removeFromDesktop ();
        editor.reset ();
        runMessageLoop (20);
        if (processor != nullptr)
            processor->liveExportRecorder.stop ();
        processor.reset ();
    }

    void open (bool standalone)
    {
        processor = makeProcessor (standalone);
        editor = openEditor (*processor);
        ASSERT_NE (editor, nullptr);
        editor->setSize (726, 527);
        showInAWindow (*editor);
    }

    // The open chooser, waited for.
    juce::FileChooserDialogBox* chooser ()
    {
        // Choosers open asynchronously, so this looks every 50 ms for up to three seconds and runs
        // the message loop in between; without that no window would appear. The result is null
        // when none has come, so a check that no chooser is open takes the full three seconds.
        for (int waited = 0; waited < 3000; waited += 50)
        {
            for (auto* box : everywhere<juce::FileChooserDialogBox> (*editor))
                if (box->isVisible ())
                    return box;
            runMessageLoop (50);
        }
        return nullptr;
    }

    // Presses the chooser's Save button on the name it proposes, which is
    // given the text beforehand so that it exists; returns that file.
    juce::File saveOverTheProposedName (juce::FileChooserDialogBox& box, const juce::String& earlier)
    {
        std::vector<juce::FileBrowserComponent*> browsers;
        collectAll (box, browsers);
        EXPECT_EQ (browsers.size (), 1u);
        // The function returns a value, so a fatal assertion, which returns nothing, can't be used
        // here. The empty file makes the caller's check of the name fail instead.
        if (browsers.empty ())
            return {};
        const auto proposed = browsers.front ()->getSelectedFile (0);
        // The file has to exist before Save is pressed, since the question depends on it. Its text
        // later tells whether it was overwritten.
        EXPECT_TRUE (proposed.replaceWithText (earlier));
        std::vector<juce::TextButton*> buttons;
        collectAll (box, buttons);
        juce::TextButton* save = nullptr;
        for (auto* b : buttons)
            if (b->getButtonText () == "Save")
                save = b;
        EXPECT_NE (save, nullptr);
        // triggerClick only posts the click. The message loop has to run for the button to act,
        // the chooser to close and the question to open.
        if (save != nullptr)
            save->triggerClick ();
        runMessageLoop (300);
        return proposed;
    }

    void expectTheEditorsQuestion (const juce::File& existing, const juce::String& replaceSentence)
    {
        EXPECT_TRUE (stockAlerts (*editor).empty ()) << "a stock alert of the framework";
        EXPECT_EQ (chooser (), nullptr) << "the chooser closed on Save";
        const auto dialogs = openDialogs (*editor);
        ASSERT_FALSE (dialogs.empty ()) << "no question asked";
        auto* dialog = dynamic_cast<EditorDialog*> (dialogs.back ());
        ASSERT_NE (dialog, nullptr);
        // A dialog whose parent is the overlay layer is part of the editor, not a desktop window
        // of its own.
        EXPECT_EQ (dialog->getParentComponent (), &editor->overlayLayer);
        EXPECT_EQ (dialog->getName (), "Replace file?");
        EXPECT_EQ (dialog->getMessageText (), existing.getFileName () + " already exists in " +
                                                  existing.getParentDirectory ().getFullPathName () + ". " +
                                                  replaceSentence);
        EXPECT_EQ (dialogButtons (*dialog).joinIntoString (","), "Replace,Cancel");
        // Answer 0 is Cancel here: the callers go on to check that the file still holds its
        // earlier text.
        answerDialog (*dialog, 0);
    }

    // Members are destroyed in reverse order, so the home folder is made before the processor and
    // editor and outlives both.
    FreshHome home;
    std::unique_ptr<FMProcessor> processor;
    std::unique_ptr<FMEditor> editor;
};

TEST_F (SaveChoosersAskInTheEditor, RecordOntoAnExistingTake)
{
    open (true);
    ASSERT_NE (editor->liveExportButton, nullptr);
    // The button is switched on without notifying anyone, and the chooser is then opened by a
    // direct call. The toggle starts as on, so finding it off at the end shows that Cancel reset
    // it.
    editor->liveExportButton->setToggleState (true, juce::dontSendNotification);
    editor->liveExportButton->chooseDestination ();
    auto* box = chooser ();
    ASSERT_NE (box, nullptr);
    const auto take = saveOverTheProposedName (*box, "an earlier take");
    ASSERT_EQ (take.getFileExtension (), ".wav");
    expectTheEditorsQuestion (take, "Recording will replace it.");
    EXPECT_EQ (take.loadFileAsString (), "an earlier take");
    EXPECT_FALSE (editor->liveExportButton->getToggleState ()) << "Cancel leaves RECORD idle";
    EXPECT_EQ (editor->toast, nullptr) << "no count-in";
    EXPECT_EQ (ChooserFolders::forThisUser ().startFolder (ChooserKind::recordings), take.getParentDirectory ());
}

TEST_F (SaveChoosersAskInTheEditor, ExportOntoAnExistingArchive)
{
    open (false);
    // The fresh id ties the saved preset to the bank selected for the export. The list is rebuilt
    // after saving and before the selection, so the editor knows the new preset.
    const juce::String bankId = juce::Uuid ().toDashedString ();
    ASSERT_TRUE (saveUserPresets (*processor, {{"One", "Pads", "Set", bankId}}));
    editor->rebuildPresetList ();
    editor->selectedBankId = bankId;
    editor->exportUserPresets (true);
    auto* box = chooser ();
    ASSERT_NE (box, nullptr);
    const auto archive = saveOverTheProposedName (*box, "an older backup");
    // The proposed name is taken from the bank, "Set", not from the preset "One" or its category.
    ASSERT_EQ (archive.getFileName (), "Set.zip");
    expectTheEditorsQuestion (archive, "Exporting will replace it.");
    EXPECT_EQ (archive.loadFileAsString (), "an older backup");
    EXPECT_EQ (editor->toast, nullptr) << "nothing exported";
    EXPECT_EQ (ChooserFolders::forThisUser ().startFolder (ChooserKind::presets), archive.getParentDirectory ());
}

// Where each chooser opens: the home folder at first, never the program's
// working folder, then the folder the last chooser of its kind was left in.
TEST_F (SaveChoosersAskInTheEditor, ChoosersOpenWhereTheLastOfTheirKindWasLeft)
{
    open (true);
    const auto rootOf = [this] (juce::FileChooserDialogBox& box)
    {
        std::vector<juce::FileBrowserComponent*> browsers;
        collectAll (box, browsers);
        // Without a browser this gives an empty File, which equals none of the expected folders,
        // so the check fails instead of crashing.
        return browsers.empty () ? juce::File () : browsers.front ()->getRoot ();
    };
    const auto closeChooser = [] (juce::FileChooserDialogBox& box)
    {
        // Ends the chooser as cancelled. The message loop then runs so that its closing is dealt
        // with before the next chooser opens, and chooser () can't find the old one.
        box.exitModalState (0);
        runMessageLoop (100);
    };

    editor->launchImportChooser ();
    auto* box = chooser ();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (rootOf (*box), home.home);
    closeChooser (*box);

    const auto banks = home.home.getChildFile ("banks"), takes = home.home.getChildFile ("takes");
    ASSERT_TRUE (banks.createDirectory ());
    ASSERT_TRUE (takes.createDirectory ());
    // The two files are never created, only their folders: what is remembered is the folder a file
    // lies in, so banks/Old.zip has to lead to banks.
    ChooserFolders::forThisUser ().remember (ChooserKind::presets, banks.getChildFile ("Old.zip"));
    ChooserFolders::forThisUser ().remember (ChooserKind::recordings, takes.getChildFile ("take.wav"));

    // The recordings folder was remembered last, yet the import has to open in banks, which shows
    // that the two kinds are kept apart.
    editor->launchImportChooser ();
    box = chooser ();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (rootOf (*box), banks);
    closeChooser (*box);

    editor->liveExportButton->setToggleState (true, juce::dontSendNotification);
    editor->liveExportButton->chooseDestination ();
    box = chooser ();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (rootOf (*box), takes) << "recordings keep their own folder";
    closeChooser (*box);
}
} // namespace
} // namespace kelvo
